/* key_latency_driver.c -- a key's way from the X server to a program, for two
 * programs at once: each runs on an X server of its own (DISPLAY_A, DISPLAY_B)
 * with the write end of a pipe in $VUR_BENCH_KEY_FD.  Once both have written
 * the byte that says their window is up, the pointer is put over each window
 * (with no window manager the key focus follows the pointer), and the keys
 * alternate between the two: an XTest press of 'a', timed until the program
 * writes a byte for it into its pipe, then the release.  So both figures are
 * measured over the same moments of a busy machine.  Prints, for A and for B,
 * the median and the quartiles in microseconds, the first 20 keys of each left
 * out as warm-up.  For bench/gtk_key_latency.sh.
 * Usage: key_latency_driver KEYS DISPLAY_A PROGRAM_A DISPLAY_B PROGRAM_B */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { warm_up = 20 };

struct subject {
    const char *display_name, *program;
    Display *display;
    pid_t child;
    int answer; /* the pipe's read end */
    double *took;
};

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static int compare(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

/* One byte from fd within the milliseconds given; 0 when none came. */
static int read_byte(int fd, int ms) {
    struct pollfd p = {fd, POLLIN, 0};
    char b;
    return poll(&p, 1, ms) == 1 && read(fd, &b, 1) == 1;
}

static int start(struct subject *s) {
    int answer[2];
    if (pipe(answer) != 0) return 0;
    s->child = fork();
    if (s->child == 0) {
        close(answer[0]);
        char fd[16];
        snprintf(fd, sizeof fd, "%d", answer[1]);
        setenv("VUR_BENCH_KEY_FD", fd, 1);
        setenv("DISPLAY", s->display_name, 1);
        execlp(s->program, s->program, (char *)NULL);
        _exit(127);
    }
    close(answer[1]);
    s->answer = answer[0];
    s->display = XOpenDisplay(s->display_name);
    return s->child > 0 && s->display != NULL;
}

/* One key to the subject, timed; 0 when it gave no answer. */
static int key(struct subject *s, KeyCode code, double *took) {
    const double t0 = now_us();
    XTestFakeKeyEvent(s->display, code, True, 0);
    XFlush(s->display);
    if (!read_byte(s->answer, 5000)) return 0;
    *took = now_us() - t0;
    XTestFakeKeyEvent(s->display, code, False, 0);
    XSync(s->display, False);
    return 1;
}

static void report(const char *name, double *took, int keys) {
    const int n = keys - warm_up;
    qsort(took + warm_up, (size_t)n, sizeof *took, compare);
    printf("%s median_us %.1f quartiles_us %.1f %.1f\n", name, took[warm_up + n / 2], took[warm_up + n / 4],
           took[warm_up + 3 * n / 4]);
}

int main(int argc, char **argv) {
    if (argc != 6 || atoi(argv[1]) <= warm_up) {
        fprintf(stderr, "usage: key_latency_driver KEYS DISPLAY_A PROGRAM_A DISPLAY_B PROGRAM_B\n");
        return 2;
    }
    const int keys = atoi(argv[1]);
    struct subject s[2] = {{argv[2], argv[3], NULL, 0, -1, NULL}, {argv[4], argv[5], NULL, 0, -1, NULL}};
    int status = 1;
    for (int i = 0; i < 2; ++i) {
        s[i].took = calloc((size_t)keys, sizeof(double));
        if (!s[i].took || !start(&s[i]) || !read_byte(s[i].answer, 20000)) {
            fprintf(stderr, "key_latency_driver: %s did not start\n", s[i].program);
            goto end;
        }
    }
    usleep(300000); /* the windows mapped and drawn */
    KeyCode code[2];
    for (int i = 0; i < 2; ++i) {
        XWarpPointer(s[i].display, None, DefaultRootWindow(s[i].display), 0, 0, 0, 0, 120, 120);
        XSync(s[i].display, False);
        code[i] = XKeysymToKeycode(s[i].display, XK_a);
    }
    usleep(100000);
    for (int k = 0; k < keys; ++k)
        for (int i = 0; i < 2; ++i) {
            if (!key(&s[i], code[i], &s[i].took[k])) {
                fprintf(stderr, "key_latency_driver: no answer from %s to key %d\n", s[i].program, k);
                goto end;
            }
            usleep(2000);
        }
    report("A", s[0].took, keys);
    report("B", s[1].took, keys);
    status = 0;
end:
    for (int i = 0; i < 2; ++i) {
        if (s[i].child > 0) {
            kill(s[i].child, SIGTERM);
            waitpid(s[i].child, NULL, 0);
        }
        if (s[i].display) XCloseDisplay(s[i].display);
        free(s[i].took);
    }
    return status;
}
