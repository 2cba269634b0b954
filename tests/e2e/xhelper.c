/* xhelper.c -- the few X11 requests that the end-to-end tests need and that
 * xdotool does not make.
 *
 *   xhelper close WINDOW           asks the window to close as a window manager
 *                                  does: a WM_DELETE_WINDOW client message
 *   xhelper grab WINDOW X Y W H    writes that part of the window as a binary
 *                                  PPM (P6) on standard output
 *   xhelper pointer-grabbed        exit status 0 when some client holds an active
 *                                  pointer grab, 1 when none does
 *   xhelper map-keysyms SYM...     gives each key symbol (a hex number such as
 *                                  0x1003075) a key of its own on a key code that
 *                                  has none, and keeps it there: xdotool then types
 *                                  it without changing the map for the moment,
 *                                  which races with the client reading the map
 *   xhelper selection NAME         prints the selection NAME (PRIMARY, CLIPBOARD)
 *                                  as UTF-8 text; status 1 when nobody owns it
 *   xhelper maximize WINDOW        asks the window manager to maximise the window,
 *                                  as its maximise button does (_NET_WM_STATE)
 *
 * WINDOW is a decimal or 0x-prefixed window id, as xdotool prints them.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Window parse_window(const char *text) { return (Window)strtoul(text, NULL, 0); }

/* Sends a client message of type `type` about window w, with four data words, to
 * `to` (the window itself, or the root for the window manager); 0 once sent. */
static int send_client_message(Display *d, Window w, Window to, long mask, const char *type, long l0, long l1, long l2,
                               long l3) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    if (!XSendEvent(d, to, False, mask, &ev)) return 1;
    XSync(d, False);
    return 0;
}

static int close_window(Display *d, Window w) {
    return send_client_message(d, w, w, NoEventMask, "WM_PROTOCOLS", (long)XInternAtom(d, "WM_DELETE_WINDOW", False),
                               CurrentTime, 0, 0);
}

static int component(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    unsigned long v = (pixel >> shift) & mask;
    return (int)(v * 255 / mask);
}

static int grab(Display *d, Window w, int x, int y, unsigned width, unsigned height) {
    XImage *img = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!img) {
        fprintf(stderr, "xhelper: cannot read the window's pixels\n");
        return 1;
    }
    printf("P6\n%u %u\n255\n", width, height);
    for (unsigned row = 0; row < height; row++) {
        for (unsigned col = 0; col < width; col++) {
            unsigned long p = XGetPixel(img, (int)col, (int)row);
            putchar(component(p, img->red_mask));
            putchar(component(p, img->green_mask));
            putchar(component(p, img->blue_mask));
        }
    }
    XDestroyImage(img);
    return fflush(stdout) == 0 ? 0 : 1;
}

/* A pointer grab by another client makes our own grab attempt fail with
 * AlreadyGrabbed. */
static int pointer_grabbed(Display *d) {
    int r = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime);
    if (r == GrabSuccess) {
        XUngrabPointer(d, CurrentTime);
        XSync(d, False);
        return 1;
    }
    return r == AlreadyGrabbed ? 0 : 2;
}

static int map_keysyms(Display *d, int count, char **syms) {
    int min, max, per;
    XDisplayKeycodes(d, &min, &max);
    KeySym *map = XGetKeyboardMapping(d, (KeyCode)min, max - min + 1, &per);
    if (!map) return 1;
    int status = 0;
    for (int i = 0; i < count; i++) {
        KeySym sym = (KeySym)strtoul(syms[i], NULL, 0);
        if (XKeysymToKeycode(d, sym) != 0) continue;
        int code = -1;
        for (int k = max; k >= min && code < 0; k--) {
            int empty = 1;
            for (int j = 0; j < per; j++) {
                if (map[(k - min) * per + j] != NoSymbol) empty = 0;
            }
            if (empty) code = k;
        }
        if (code < 0) {
            status = 1;
            break;
        }
        KeySym row[2] = {sym, sym};
        XChangeKeyboardMapping(d, code, 2, row, 1);
        map[(code - min) * per] = sym;
        XSync(d, False);
    }
    XFree(map);
    return status;
}

/* Asks the owner of the selection for its text and waits up to two seconds for
 * the answer. */
static int print_selection(Display *d, const char *name) {
    Atom selection = XInternAtom(d, name, False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom property = XInternAtom(d, "XHELPER_SELECTION", False);
    if (XGetSelectionOwner(d, selection) == None) return 1;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(d, selection, utf8, property, w, CurrentTime);
    XFlush(d);
    for (int waited = 0; waited < 2000;) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != SelectionNotify) continue;
            if (ev.xselection.property == None) return 1;
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char *data = NULL;
            if (XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                                   &data) != Success ||
                !data)
                return 1;
            fwrite(data, 1, count, stdout);
            XFree(data);
            return fflush(stdout) == 0 ? 0 : 1;
        }
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 50);
        waited += 50;
    }
    return 1;
}

static int maximize(Display *d, Window w) {
    /* Add (1) both states, asked by a normal application (1). */
    return send_client_message(d, w, DefaultRootWindow(d), SubstructureRedirectMask | SubstructureNotifyMask,
                               "_NET_WM_STATE", 1, (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                               (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False), 1);
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: xhelper close WINDOW | grab WINDOW X Y W H | pointer-grabbed | map-keysyms SYM... | "
                        "selection NAME | maximize WINDOW\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xhelper: cannot open the display\n");
        return 2;
    }
    int status = 2;
    if (strcmp(argv[1], "close") == 0 && argc == 3) {
        status = close_window(d, parse_window(argv[2]));
    } else if (strcmp(argv[1], "grab") == 0 && argc == 7) {
        status = grab(d, parse_window(argv[2]), atoi(argv[3]), atoi(argv[4]), (unsigned)atoi(argv[5]),
                      (unsigned)atoi(argv[6]));
    } else if (strcmp(argv[1], "map-keysyms") == 0 && argc >= 3) {
        status = map_keysyms(d, argc - 2, argv + 2);
    } else if (strcmp(argv[1], "selection") == 0 && argc == 3) {
        status = print_selection(d, argv[2]);
    } else if (strcmp(argv[1], "maximize") == 0 && argc == 3) {
        status = maximize(d, parse_window(argv[2]));
    } else if (strcmp(argv[1], "pointer-grabbed") == 0 && argc == 2) {
        status = pointer_grabbed(d);
    } else {
        fprintf(stderr, "xhelper: unknown or incomplete command\n");
    }
    XCloseDisplay(d);
    return status;
}
