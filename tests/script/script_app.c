/* script_app.c -- a whole program for the script player's tests; argv[1] says
 * how it behaves:
 *   regions    attaches a button region (10, 10, 40 x 40, code 65537) before its
 *              first wait, then prints every code until Escape
 *   on-key     waits for a key first, then attaches that region and goes on as
 *              regions
 *   poller     as regions, but polls wait_key(0) without ever blocking
 *   reader     reads every code until Escape; prints their count and a hash
 *   late N     busy for N tenths of a second, then takes what is queued with
 *              wait_key(0) and prints the count
 *   picture    a white screen with a black box at (10, 20) sized 30 x 5, then
 *              reads codes until Escape
 *   blink N    draws noise (slow to compress, so a snap takes a while) and
 *              waits a tenth of a second, N times, then returns
 *   timed      waits with wait_key_ms(100) until Escape, printing after each wait
 *              the clock, what it returned and whether Left is held
 *   ticks N    waits wait_key_ms(1000) N times, then prints the clock and returns */
#include <vur.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void white_screen(void) {
    init_graphics();
    select_color(0);
    clear_target();
    select_color(3);
}

static void print_codes_until_escape(int poll) {
    for (;;) {
        int code = wait_key(poll ? 0 : -1);
        if (code == -1) continue;
        printf("code=%d\n", code);
        fflush(stdout);
        if (code == 27) return;
    }
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "";
    int n = argc > 2 ? atoi(argv[2]) : 0;
    white_screen();
    if (strcmp(mode, "on-key") == 0) printf("first=%d\n", wait_key(-1));
    if (strcmp(mode, "regions") == 0 || strcmp(mode, "on-key") == 0 || strcmp(mode, "poller") == 0) {
        attach_region(NULL, new_region(10, 10, 40, 40, 65537));
        print_codes_until_escape(strcmp(mode, "poller") == 0);
    } else if (strcmp(mode, "reader") == 0) {
        unsigned long count = 0, hash = 2166136261u;
        for (int code; (code = wait_key(-1)) != 27; ++count) hash = ((hash ^ (unsigned)code) * 16777619u) & 0xffffffffu;
        printf("count=%lu hash=%08lx\n", count, hash);
    } else if (strcmp(mode, "late") == 0) {
        double end = now() + n / 10.0;
        while (now() < end) {}
        int count = 0;
        while (wait_key(0) > 0) ++count;
        printf("count=%d\n", count);
    } else if (strcmp(mode, "picture") == 0) {
        fill_box(10, 20, 30, 5);
        while (wait_key(-1) != 27) {}
    } else if (strcmp(mode, "timed") == 0) {
        for (int code = 0; code != 27;) {
            code = wait_key_ms(100);
            printf("t=%lld code=%d held=%d\n", (long long)clock_ms(), code, key_is_down(KEY_LEFT));
        }
    } else if (strcmp(mode, "ticks") == 0) {
        for (int i = 0; i < n; ++i) wait_key_ms(1000);
        printf("t=%lld\n", (long long)clock_ms());
    } else if (strcmp(mode, "blink") == 0) {
        unsigned seed = 1;
        for (int i = 0; i < n; ++i) {
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 640; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    plot_color(x, y, (int)(seed >> 16) & 3);
                }
            wait_key(1);
        }
    }
    fflush(stdout);
    return 0;
}
