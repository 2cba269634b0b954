/* x_put_floor.c -- the least an X server can do to show a whole zoomed screen
 * every frame, for bench/gtk_frame_rate.sh to compare the library's window with:
 * a bare Xlib client with a window of 2560 x 960 (the screen at zoom 4) that
 * writes a new grey into every pixel of a shared-memory image and puts it onto
 * the window with XShmPutImage, 60 times a second, waiting for the server to
 * finish each one.  Without MIT-SHM it puts the image through the socket.  It
 * ends after the number of seconds given (default 5) and prints the frames it
 * showed a second. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { WIDTH = 2560, HEIGHT = 960 };

static double seconds_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

/* A shared-memory image, or null (then the caller falls back to the socket).
 * The segment is marked for removal as soon as the server has attached it, so
 * that it goes away with the two processes whatever happens. */
static XImage *shared_image(Display *display, Visual *visual, int depth, XShmSegmentInfo *info) {
    if (!XShmQueryExtension(display)) return NULL;
    XImage *image = XShmCreateImage(display, visual, (unsigned)depth, ZPixmap, NULL, info, WIDTH, HEIGHT);
    if (!image) return NULL;
    info->shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * HEIGHT, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        XDestroyImage(image);
        return NULL;
    }
    info->shmaddr = image->data = shmat(info->shmid, NULL, 0);
    info->readOnly = True;
    int attached = image->data != (char *)-1 && XShmAttach(display, info);
    XSync(display, False);
    shmctl(info->shmid, IPC_RMID, NULL);
    if (!attached) {
        if (image->data != (char *)-1) shmdt(image->data);
        image->data = NULL;
        XDestroyImage(image);
        return NULL;
    }
    return image;
}

int main(int argc, char **argv) {
    const double length = argc > 1 ? atof(argv[1]) : 5.0;
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fputs("x_put_floor: no display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual *visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, WIDTH, HEIGHT, 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    for (XEvent event;;) { /* drawing before the first expose may go nowhere */
        XNextEvent(display, &event);
        if (event.type == Expose) break;
    }
    GC gc = XCreateGC(display, window, 0, NULL);

    XShmSegmentInfo info;
    XImage *image = shared_image(display, visual, depth, &info);
    const int shared = image != NULL;
    if (!image) {
        image = XCreateImage(display, visual, (unsigned)depth, ZPixmap, 0, NULL, WIDTH, HEIGHT, 32, 0);
        image->data = malloc((size_t)image->bytes_per_line * HEIGHT);
    }

    const double start = seconds_now();
    long frames = 0;
    while (seconds_now() - start < length) {
        memset(image->data, (int)(0x55 * (frames & 3)), (size_t)image->bytes_per_line * HEIGHT);
        if (shared) {
            XShmPutImage(display, window, gc, image, 0, 0, 0, 0, WIDTH, HEIGHT, False);
        } else {
            XPutImage(display, window, gc, image, 0, 0, 0, 0, WIDTH, HEIGHT);
        }
        XSync(display, False); /* the image is ours again, and the frame was shown */
        ++frames;
        const double due = start + frames / 60.0;
        struct timespec until = {(time_t)due, (long)((due - (double)(time_t)due) * 1e9)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL);
    }
    printf("frames_per_second %.1f\n", frames / (seconds_now() - start));
    printf("shared_memory %s\n", shared ? "yes" : "no");
    fflush(stdout);
    if (shared) {
        XShmDetach(display, &info);
        shmdt(info.shmaddr);
        image->data = NULL;
    }
    XDestroyImage(image);
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
