/* gtk_display_loss.cpp -- the window destroyed by another client, or the
 * connection to the X display lost: either ends the program as a close.
 *
 * A window that another client destroys (xdotool windowclose) reaches GTK as a
 * DestroyNotify, which gtk_window.cpp turns into a close request.  Until GTK has
 * read that event it may still draw into the window, set its properties or make
 * pixmaps for it, and the server answers with errors (BadWindow, BadDrawable),
 * for which GDK's handler ends the process with status 1, whichever handler was
 * set: GDK puts its own back whenever it traps errors.  So one GDK error trap
 * stays pushed for the whole run: every error that no narrower trap of GDK's
 * claims lands in it and is ignored, as Xlib's asynchronous errors about a
 * resource that vanished must be.  GDK's own traps, pushed inside it, still get
 * their errors.
 *
 * A lost connection (xdotool windowkill, the X server going away) reaches Xlib
 * as an I/O error, whose default handlers end the process at once with status 1.
 * Here it gives a one-line message and a close request for every window (after
 * answering the open message boxes, which would otherwise keep the close out),
 * and Xlib is told not to exit, so that the program ends the way a close ends
 * it.  From then on the backend calls nothing that talks to the display. */
#include "platform/gtk/gtk_window.h"

#ifdef VUR_HAVE_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vur_gtk {
namespace {

bool lost; /* the connection to the display is gone */
std::vector<backend_window *> open_windows;

#ifdef VUR_HAVE_X11
int on_io_error(Display *) {
    if (!lost) {
        lost = true;
        std::fputs("vur: the connection to the display was lost; the program ends as after a close\n", stderr);
        std::fflush(stderr);
    }
    return 0;
}

/* Runs after on_io_error instead of Xlib's exit(1); Xlib then returns to its
 * caller, and every later call on the display does nothing. */
void on_io_error_exit(Display *, void *) {
    answer_every_box();
    for (backend_window *w : open_windows)
        if (!w->hiding) vur_platform::core_close_request(w->hwnd);
}

#endif

} // namespace

/* Without Xlib (a build with no X11 development files) there is nothing to watch. */
void watch_display() {
#ifdef VUR_HAVE_X11
    GdkDisplay *display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    Display *x = gdk_x11_display_get_xdisplay(display);
    /* Never popped: it ends with the process. */
    gdk_x11_display_error_trap_push(display);
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(x, on_io_error_exit, nullptr);
#endif
}

bool display_lost() { return lost; }

void remember_window(backend_window *w) {
    open_windows.push_back(w);
    /* The display went away before the window was made: it closes at once. */
    if (lost) vur_platform::core_close_request(w->hwnd);
}

void forget_window(backend_window *w) {
    open_windows.erase(std::remove(open_windows.begin(), open_windows.end(), w), open_windows.end());
}

} // namespace vur_gtk
