/* x11_paint.h -- painting the window on an X server at the least cost to it.
 *
 * Scaling by the X server (cairo's nearest filter becomes an XRender transform)
 * costs it several times more than copying the same pixels: at zoom 4 every
 * frame it would scale the whole window.  So on X the screen is zoomed on our
 * side, once per change, into an image that the server shares with us
 * (MIT-SHM), and each paint is one XShmPutImage of the part to show straight
 * into the drawable GTK paints into.  Where that cannot be done (Wayland, a
 * remote or scaled display, a visual other than 24-bit RGB) the caller paints
 * with cairo instead.  The top-level window is then painted without GTK's
 * offscreen copy and without its background under the area
 * (paint_straight_on_x), so that the server writes each window pixel once a
 * frame: the area's pixels come in one put, never through a blank.
 */
#ifndef VUR_PLATFORM_GTK_X11_PAINT_H
#define VUR_PLATFORM_GTK_X11_PAINT_H

#include <gtk/gtk.h>

#include "platform/gtk/zoom.h"
#include "platform/win32.h"

namespace vur_gtk {

struct x11_painter; /* the shared image and what is needed to put it */

/* Paints `shown` (a CAIRO_FORMAT_RGB24 image), each pixel as scale x scale
 * window pixels from the place's left and top, into the part of the picture that
 * the clip of `cr` covers; (0, 0) of the user space of `cr` is the top-left of
 * the area.  `changed` is the part of
 * `shown` changed since the last call that returned true (in screen pixels).
 * Creates `*painter` on first use.  False when this way cannot paint into `cr`;
 * then nothing was drawn. */
bool x11_paint(x11_painter **painter, cairo_t *cr, cairo_surface_t *shown, const picture_place &place,
               const RECT &changed);

/* For a server-side decorated top-level window on X (chosen when GTK realizes
 * it): GTK paints it straight onto the window, not into a pixmap copied onto it
 * after, and GTK leaves its background out: the toplevel's own draw handler
 * then paints the theme's background around the area (gtk_window.cpp), as
 * GTK's would, but never under it.  Nothing changes elsewhere (Wayland; client-side decorations, whose shadows are the
 * window's own painting). */
void paint_straight_on_x(GtkWidget *toplevel);

/* Gives back the shared image; null is allowed. */
void x11_painter_free(x11_painter *painter);

} // namespace vur_gtk

#endif
