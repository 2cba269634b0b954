/* gtk_frames.c -- a program that redraws the whole screen every frame, for the
 * GTK frame-rate figure (bench/gtk_frame_rate.sh): each frame fills the screen in
 * a new grey, writes a line of text over it, shows it, takes a waiting key and
 * sleeps until the next sixtieth of a second.  It ends after the number of
 * seconds given (default 5) and prints the frames it drew a second. */
#include <vur.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double seconds_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
    const double length = argc > 1 ? atof(argv[1]) : 5.0;
    const double start = seconds_now();
    long frames = 0;
    init_graphics();
    set_font(24, 0);
    while (seconds_now() - start < length) {
        select_color((int)(frames & 3));
        fill_box(0, 0, 640, 240);
        select_color((int)((frames + 2) & 3));
        draw_string(8, 100, "The whole screen, every frame");
        refresh_screen();
        if (wait_key(0) == 27) break;
        ++frames;
        const double due = start + frames / 60.0;
        struct timespec until = {(time_t)due, (long)((due - (double)(time_t)due) * 1e9)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL);
    }
    printf("frames_per_second %.1f\n", frames / (seconds_now() - start));
    fflush(stdout);
    return 0;
}
