/* gtk_window.h -- the GTK backend's record of a top-level window, shared by the
 * files that build the window, paint it, and turn its input into core events.
 * Everything here runs on the window thread.
 */
#ifndef VUR_PLATFORM_GTK_GTK_WINDOW_H
#define VUR_PLATFORM_GTK_GTK_WINDOW_H

#include <gtk/gtk.h>

#include "platform/core/backend.h"
#include "platform/gtk/im_server.h"
#include "platform/gtk/x11_paint.h"
#include "platform/gtk/zoom.h"

struct vur_platform::backend_window {
    HWND hwnd;           /* the core's handle, passed back with every event */
    GtkWidget *window;   /* the top-level window; null once GTK destroyed it */
    GtkWidget *menu_bar; /* null when the window has no menu */
    GtkWidget *area;     /* the drawing area that shows the client surface */
    GtkIMContext *im;    /* the window's input context (a GtkIMMulticontext) */
    int zoom;            /* window pixels per screen pixel at start (VUR_ZOOM): the first size */
    int client_width;    /* client size in screen pixels */
    int client_height;
    bool ime_present;             /* a real input method (not GTK's plain one) serves the window */
    bool ime_switchable;          /* and the program switches its engine itself (Fcitx 5) */
    bool ime_open;                /* keys go through the input method */
    bool ime_cursor_set;          /* the program gave a text cursor (else: the bottom-left corner) */
    unsigned dead_key;            /* the dead key GTK's plain input method holds, or 0 */
    char *preedit;                /* what the input method composes, when the backend shows it (UTF-8) */
    PangoAttrList *preedit_attrs; /* its styles (the underline) */
    int preedit_cursor;           /* the caret, in characters */
    bool preedit_shown;           /* preedit_at holds the box last shown */
    GdkRectangle preedit_at;      /* in the drawing area's pixels */
    bool candidates_shown;        /* candidates_at holds the candidate list's box last shown */
    GdkRectangle candidates_at;   /* in the drawing area's pixels */
    RECT ime_cursor;              /* that cursor, in screen pixels */
    bool hiding;                  /* destroy_window ran: GTK's own destroy is ours, not the user's */
    bool grabbed;                 /* the pointer is grabbed for the drawing area */
    cairo_surface_t *shown;       /* a copy of the client surface, painted from; none until the first draw */
    RECT stale;                   /* the part of `shown` the client surface has changed since */
    bool any_stale;
    vur_gtk::x11_painter *painter; /* on X: the zoomed copy of `shown` that is put onto the window */
    RECT unzoomed;                 /* the part of `shown` changed since the painter last painted */
    bool any_unzoomed;
};

namespace vur_gtk {

using vur_platform::backend_window;

/* gtk_window.cpp */
backend_window *open_window(const vur_platform::window_desc &desc);
void destroy_window(backend_window *w);
void show_window(backend_window *w, bool visible);
void set_title(backend_window *w, const char *utf8);
void set_client_size(backend_window *w, int width, int height);
void present(backend_window *w, const RECT &rect);
/* Where the area shows the screen now, for its size (fit_picture). */
picture_place picture_place_of(const backend_window *w);

/* gtk_input.cpp: connects the key, focus, pointer and input method handlers. */
void connect_input(backend_window *w);
void set_grab(backend_window *w, bool on);
bool ime_available(backend_window *w, bool *starts_open);
void ime_set_open(backend_window *w, bool open);
void ime_set_cursor(backend_window *w, const RECT *cursor);

/* preedit.cpp: the composition of an input method that has no window of its
 * own, drawn over the window (on: the input context gives it to the program). */
void show_preedit(backend_window *w, bool on);
void draw_preedit(backend_window *w, cairo_t *cr);
/* A layout of this text in the window's font at the size of the text cursor's
 * line as the picture shows it. */
PangoLayout *line_layout(backend_window *w, const char *text);
/* A white box with a black edge of box_edge pixels, on whole pixels. */
constexpr int box_edge = 1;
void paint_box(cairo_t *cr, const GdkRectangle &box);
/* The text cursor's line, in screen pixels, where the program gave none: the
 * boxes then sit at the picture's bottom-left corner. */
constexpr int default_cursor_line = 16;
/* Queues this part of the drawing area (its pixels) to be drawn again. */
void redraw_part(backend_window *w, const GdkRectangle &part);

/* candidates.cpp: the candidate list of an input context of the backend's own
 * (ibus_context.h), drawn over the window below the text cursor. */
void show_candidates(backend_window *w);
void draw_candidates(backend_window *w, cairo_t *cr);

/* gtk_dialog.cpp */
void message_box_open(backend_window *owner, const char *caption, const char *text, int id);
/* Answers every open box with OK, as if each was closed (the display is gone). */
void answer_every_box();

/* gtk_display_loss.cpp: a vanished window or a lost display ends the program
 * as a close.  watch_display runs once after GTK opened the display. */
void watch_display();
bool display_lost();
void remember_window(backend_window *w);
void forget_window(backend_window *w);

} // namespace vur_gtk

#endif
