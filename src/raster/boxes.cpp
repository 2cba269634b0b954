// boxes.cpp -- outlined and filled rectangles, built from spans and single-column
// edges.  Far corners are computed in 64 bits and rows are clipped to the target
// before any loop runs, so no size can make them write outside it or run long.
#include "raster/raster_internal.h"

using namespace vur_raster;

namespace {

// Column x, every row between ya and yb inclusive, each pixel clipped by itself.
void vertical_edge(raster *t, int64_t x, int64_t ya, int64_t yb) {
    if (x < 0 || x >= t->width) return;
    int64_t lo = ya < yb ? ya : yb, hi = ya < yb ? yb : ya;
    if (lo < 0) lo = 0;
    if (hi > static_cast<int64_t>(t->height) - 1) hi = static_cast<int64_t>(t->height) - 1;
    pixel_writer out(t);
    for (int64_t y = lo; y <= hi; ++y) out.put(x, y);
}

} // namespace

extern "C" {

void draw_box(int x, int y, int w, int h) {
    raster *t = draw_target;
    if (!t) return;
    int64_t x2 = static_cast<int64_t>(x) + w - 1;
    int64_t y2 = static_cast<int64_t>(y) + h - 1;
    // Corners belong to two edges each: in invert mode they are inverted twice.
    vertical_edge(t, x, y, y2);
    vertical_edge(t, x2, y, y2);
    span64(t, x, x2, y);
    span64(t, x, x2, y2);
    mark_dirty_corners64(x, y, x2, y2);
}

void fill_box(int x, int y, int w, int h) {
    raster *t = draw_target;
    if (!t) return;
    int64_t x2 = static_cast<int64_t>(x) + w - 1;
    int64_t y2 = static_cast<int64_t>(y) + h - 1;
    int64_t top = y < 0 ? 0 : y;
    int64_t bottom = y2 > static_cast<int64_t>(t->height) - 1 ? static_cast<int64_t>(t->height) - 1 : y2;
    fill_rows(t, x, x2, top, bottom);
    mark_dirty_corners64(x, y, x2, y2);
}

} // extern "C"
