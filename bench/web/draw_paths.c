/* draw_paths.c -- the drawing paths of the benchmarks, timed by the program
 * itself, for the web build's figure of WebAssembly against native: the same
 * source built both ways (bench/web/web_figures.sh runs it natively and under
 * node, headless).  Prints one line a path, "NAME NS" with the median of five
 * rounds of nanoseconds per operation, then exits. */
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
static void refreshes(int i) {
    select_color(i & 3);
    fill_box(0, 0, 640, 240);
    refresh_screen();
}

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
    run("refresh_screen", refreshes, 300);
    return 0;
}
