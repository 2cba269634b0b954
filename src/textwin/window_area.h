// window_area.h -- drawing through a view of a text window's rectangle.
//
// Every text-window operation that draws opens an area (the whole window, or its
// inner area inside the margin), draws in the area's coordinates and closes it.
// Opening resolves the parent (none means the current draw_target), makes a view
// of the rectangle with a record held by the caller, pushes it and sets
// view_origin so that the view's points reach the dirty rectangle in screen
// coordinates -- including the parent's own offset when the parent is itself a
// view into physical_screen.  Closing pops the view and resets view_origin.  With
// the target stack full the view is made current without saving anything, and
// closing puts the caller's target back itself, so the stack is never overrun and
// the caller's target is current again either way.
//
// A view begins on a whole byte of its parent.  When the area's left edge x is not
// a multiple of 4, the view starts at 4*floor(x/4), is made x mod 4 columns wider
// on the left, and everything is drawn `offset` columns further right, so that it
// lands on the area's own pixels.  The view's right edge is the area's right edge,
// so drawing is clipped there as usual; the at most three extra columns on the
// left are kept while the area is open and put back when it closes, so nothing
// left of the area ever changes.
#pragma once

#include "raster/target_visit.h"

#include <vur.h>

#include <stdint.h>

namespace vur_textwin {

struct window_area {
    raster view;    // the view record, held for the duration of one operation
    int32_t offset; // x mod 4: area column c is view column c + offset
    int32_t width;  // the area's own size
    int32_t height;
    uint8_t *kept; // byte 0 of each view row, while offset > 0
    // kept's memory for areas of up to 256 rows; taller ones allocate it for the
    // operation, which draws nothing when it cannot have it.
    uint8_t kept_inline[256];
    vur_raster::target_visit visit; // the view made current, the caller's target kept
};

// Whether a window of width x height at (x, y) lies inside `parent`: then its
// operations read and write only the parent's pixels.
bool window_fits(const raster *parent, int32_t x, int32_t y, int32_t width, int32_t height);

// Opens the area `inset` pixels inside window w's rectangle.  Returns false, with
// nothing pushed or changed, when there is no raster to draw on (no parent and no
// draw_target), the window does not lie inside it, or the left-edge copy cannot be
// allocated.
bool open_area(window_area &area, const text_window *w, int32_t inset);
// Puts the kept left-edge pixels back, pops the view and resets view_origin.
void close_area(window_area &area);

// Whether raster r's pixels lie in physical_screen's memory (the screen itself
// or a view into it).
bool lies_on_screen(const raster *r);
// The position of raster r's pixel (0, 0) on physical_screen, or (0, 0) when r's
// pixels do not lie in the screen's memory.
vur_point screen_offset_of(const raster *r);

// Scrolls columns left .. left + width - 1 of the current draw_target up by n of
// its first `height` rows and whitens the n rows freed at the bottom, keeping the
// current colour.
void scroll_columns(int32_t left, int32_t width, int32_t height, int32_t n);

} // namespace vur_textwin
