/* draw_paths.c -- the drawing paths of the benchmarks, timed by the program
 * itself, for the web build's figure of WebAssembly against native: the same
 * source built both ways (bench/web/web_figures.sh runs it natively and under
 * node, headless).  Prints one line a path, "NAME NS" with the median of five
 * rounds of nanoseconds per operation (for the refresh, the median of single
 * refreshes), then exits. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <vur.h>

static double now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

static raster *stamp;

static void fill_boxes(int i) { select_color(i & 3), fill_box(i % 500, i % 200, 100, 30); }
static void lines(int i) { draw_line(i % 640, 0, 639 - i % 640, 239); }
static void strings(int i) {
    select_color(3 - (i & 1));
    draw_string(i % 300, i % 200, "FONT \x82\xD3\x82\xA8\x82\xF1\x82\xC6 \x83\x74\x83\x48\x83\x93\x83\x67");
}
static void blits(int i) { blit(NULL, i % 600, i % 200, stamp, 0, 0, 32, 32, BLIT_TRANSPARENT | 0); }

static int compare(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static void run(const char *name, void (*path)(int), int count) {
    double rounds[5];
    for (int r = 0; r < 5; ++r) {
        double start = now_ns();
        for (int i = 0; i < count; ++i) path(i);
        rounds[r] = (now_ns() - start) / count;
    }
    qsort(rounds, 5, sizeof rounds[0], compare);
    printf("%s %.1f\n", name, rounds[2]);
    fflush(stdout);
}

/* A full screen filled and refreshed, each refresh timed alone: the median of
 * 2000.  The window thread copies a refresh into the window under the host
 * lock, which the next refresh needs too, so a refresh that meets that copy
 * waits for it.  Timed as one, a few hundred refreshes back to back measured
 * how many of them met a copy (1 to 10 us a refresh natively, from run to run,
 * as the window thread ran within them or not); the median of single
 * refreshes is a refresh that no copy holds up, in both builds.  The clock's
 * own cost is taken out of each time. */
static void run_refreshes(const char *name, int count) {
    const double clock_start = now_ns();
    for (int i = 0; i < 100; ++i) now_ns();
    const double clock_read = (now_ns() - clock_start) / 101;
    double *times = malloc(sizeof(double) * count);
    if (!times) return;
    for (int i = 0; i < count; ++i) {
        const double start = now_ns();
        select_color(i & 3);
        fill_box(0, 0, 640, 240);
        refresh_screen();
        times[i] = now_ns() - start - clock_read;
    }
    qsort(times, count, sizeof times[0], compare);
    printf("%s %.1f\n", name, times[count / 2]);
    fflush(stdout);
    free(times);
}

int main(void) {
    init_graphics();
    stamp = create_raster(32, 32, NULL);
    push_target(stamp);
    select_color(2);
    fill_box(4, 4, 24, 24);
    pop_target();
    set_font(16, 0);
    run("fill_box", fill_boxes, 20000);
    run("draw_line", lines, 20000);
    run("draw_string", strings, 5000);
    run("blit", blits, 20000);
    run_refreshes("refresh_screen", 2000);
    return 0;
}
