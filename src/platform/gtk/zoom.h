/* zoom.h -- how many window pixels show one screen pixel.
 *
 * VUR_ZOOM=N (1 to 8) shows each screen pixel as N x N window pixels, so that the
 * small screen stays usable on a large display.  The desktop's own scale factor
 * comes on top of it and is handled by GTK with the same crisp pixels.
 */
#ifndef VUR_PLATFORM_GTK_ZOOM_H
#define VUR_PLATFORM_GTK_ZOOM_H

#include <cstdint>

namespace vur_gtk {

constexpr int kMaxZoom = 8;

/* The zoom that a VUR_ZOOM value asks for: a whole number from 1 to 8 with
 * nothing after it.  None (null), empty, or anything else gives 1. */
int parse_zoom(const char *text);

/* A window position (in the drawing area's own pixels, possibly negative while
 * the pointer is grabbed) to the screen pixel it shows: rounds toward minus
 * infinity, so the pixel just left of the area is -1 and not 0. */
int window_to_screen(double position, int zoom);

/* Copies the pixels of columns x0 .. x1 - 1 and rows y0 .. y1 - 1 of `from` into
 * the same places of `to` (32 bits a pixel; each with its own bytes a row): the
 * part of the client surface that changed, into the copy the window is painted
 * from. */
void copy_part(const uint32_t *from, int from_stride, uint32_t *to, int to_stride, int x0, int y0, int x1, int y1);

/* Writes pixel (x, y) of `from`, for columns x0 .. x1 - 1 and rows y0 .. y1 - 1,
 * into the zoom x zoom block at (x * zoom, y * zoom) of `to`, nearest-neighbour
 * (32 bits a pixel; each with its own bytes a row; zoom 1 to kMaxZoom): the
 * changed part of the screen into the image the window is put from. */
void zoom_part(const uint32_t *from, int from_stride, uint32_t *to, int to_stride, int zoom, int x0, int y0, int x1,
               int y1);

} // namespace vur_gtk

#endif
