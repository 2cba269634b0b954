/* zoom.h -- how many window pixels show one screen pixel.
 *
 * VUR_ZOOM=N (1 to 8) opens the window at N x N window pixels a screen pixel,
 * so that the small screen stays usable on a large display.  Whatever size the
 * window then takes (the user's, a maximised or full-screen window's, a tiling
 * desktop's), the screen is shown at the largest whole scale that fits, centred
 * (fit_picture).  The desktop's own scale factor comes on top of it and is
 * handled by GTK with the same crisp pixels.
 */
#ifndef VUR_PLATFORM_GTK_ZOOM_H
#define VUR_PLATFORM_GTK_ZOOM_H

#include <cstdint>

namespace vur_gtk {

constexpr int kMaxZoom = 8;

/* The zoom that a VUR_ZOOM value asks for: a whole number from 1 to 8 with
 * nothing after it.  None (null), empty, or anything else gives 1. */
int parse_zoom(const char *text);

/* Where a width x height screen is shown in an area of area_width x
 * area_height: at the largest whole scale at which it fits (at least 1, at most
 * kMaxZoom), centred (the left and top of the picture in the area's pixels; 0
 * where the area is smaller than the picture at scale 1).  A pixel-art
 * program's way: a larger window never smooths or stretches the pixels. */
struct picture_place {
    int scale;
    int left, top;
};
picture_place fit_picture(int area_width, int area_height, int width, int height);

/* A window position (in the picture's own pixels: the drawing area's less the
 * picture's left or top; negative beyond its left or top) to the screen pixel it
 * shows: rounds toward minus infinity, so the pixel just left of the picture is
 * -1 and not 0. */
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
