/* gtk_display_loss.cpp -- the window destroyed by another client, or the
 * connection to the display (the X server or the Wayland compositor) lost:
 * either ends the program as a close.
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
 * A lost connection would end the process at once with status 1 and no exit
 * processing (unflushed files lost): on X through Xlib's I/O error handlers, on
 * Wayland through GDK's event source, which calls _exit(1) when the
 * compositor's socket hangs up or a read or flush on it fails.  Here it gives a
 * one-line message naming the display, tells the core (which makes the status
 * 1), and asks every window to close (after answering the open message boxes,
 * which would otherwise keep the close out), so that the program ends the way a
 * close ends it.  On X, Xlib is told not to exit; on Wayland a source of our own,
 * ahead of GDK's, sees the hang-up first and removes GDK's source.  From then on
 * the backend calls nothing that talks to the display. */
#include "platform/gtk/gtk_window.h"

#ifdef VUR_HAVE_X11
#include <gdk/gdkx.h>
#endif
#if defined(VUR_HAVE_WAYLAND) && defined(GDK_WINDOWING_WAYLAND)
#include <gdk/gdkwayland.h>
#include <poll.h>
#define VUR_WATCH_WAYLAND 1
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vur_gtk {
namespace {

bool lost; /* the connection to the display is gone */
std::vector<backend_window *> open_windows;
char display_name[128] = "?"; /* copied at the start: nothing is asked of GDK once it is gone */

void say_lost() {
    if (lost) return;
    lost = true;
    vur_platform::core_display_lost();
    std::fprintf(stderr,
                 "vur: the connection to the display %s was lost; the program ends as after a close, with status 1\n",
                 display_name);
    std::fflush(stderr);
}

void close_every_window() {
    answer_every_box();
    for (backend_window *w : open_windows)
        if (!w->hiding) vur_platform::core_close_request(w->hwnd);
}

#ifdef VUR_HAVE_X11
int on_io_error(Display *) {
    say_lost();
    return 0;
}

/* Runs after on_io_error instead of Xlib's exit(1); Xlib then returns to its
 * caller, and every later call on the display does nothing. */
void on_io_error_exit(Display *, void *) { close_every_window(); }

void watch_x(GdkDisplay *display) {
    Display *x = gdk_x11_display_get_xdisplay(display);
    /* Never popped: it ends with the process. */
    gdk_x11_display_error_trap_push(display);
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(x, on_io_error_exit, nullptr);
}
#endif

#ifdef VUR_WATCH_WAYLAND
/* The name GDK gives its Wayland event source (gdkeventsource.c). */
const char gdk_source_name[] = "GDK Wayland Event source";

struct hang_up_watch {
    GSource source;
    int fd;
};

bool hung_up(int fd) {
    struct pollfd p = {fd, 0, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

/* Prepared before GDK's source (a higher priority): a hang-up seen here keeps
 * GLib from preparing GDK's source, whose flush would fail and end the process. */
gboolean watch_prepare(GSource *source, gint *timeout) {
    *timeout = -1;
    return hung_up(reinterpret_cast<hang_up_watch *>(source)->fd);
}

gboolean watch_check(GSource *source) { return hung_up(reinterpret_cast<hang_up_watch *>(source)->fd); }

/* GDK's source is found by its name among the sources attached before ours
 * (source ids count up from 1), and removed: it would end the process at its
 * next turn. */
void remove_gdk_source(guint below_id) {
    for (guint id = 1; id < below_id; id++) {
        GSource *s = g_main_context_find_source_by_id(nullptr, id);
        const char *name = s ? g_source_get_name(s) : nullptr;
        if (name && g_str_equal(name, gdk_source_name)) g_source_destroy(s);
    }
}

gboolean watch_dispatch(GSource *source, GSourceFunc, gpointer) {
    remove_gdk_source(g_source_get_id(source));
    say_lost();
    close_every_window();
    return G_SOURCE_REMOVE;
}

GSourceFuncs watch_funcs = {watch_prepare, watch_check, watch_dispatch, nullptr, nullptr, nullptr};

void watch_wayland(GdkDisplay *display) {
    struct wl_display *wl = gdk_wayland_display_get_wl_display(display);
    if (!wl) return;
    GSource *source = g_source_new(&watch_funcs, sizeof(hang_up_watch));
    reinterpret_cast<hang_up_watch *>(source)->fd = wl_display_get_fd(wl);
    g_source_add_unix_fd(source, wl_display_get_fd(wl), static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_name(source, "vur display hang-up watch");
    g_source_attach(source, nullptr);
    g_source_unref(source);
}
#endif

} // namespace

/* Without Xlib or the Wayland client library there is nothing to watch. */
void watch_display() {
    GdkDisplay *display = gdk_display_get_default();
    if (!display) return;
    const char *name = gdk_display_get_name(display);
    std::snprintf(display_name, sizeof display_name, "%s", name && *name ? name : "?");
#ifdef VUR_HAVE_X11
    if (GDK_IS_X11_DISPLAY(display)) watch_x(display);
#endif
#ifdef VUR_WATCH_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) watch_wayland(display);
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
