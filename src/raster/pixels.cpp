// pixels.cpp -- single pixels, spans and clearing the whole target: the smallest
// primitives, and the span that lines and rectangles fill their rows with.
#include "raster/raster_internal.h"

#include <cstring>

using namespace vur_raster;

namespace {

// Whole bytes of a row: set to fill_byte, or complemented in invert mode.
void fill_bytes(uint8_t *p, size_t n) {
    if (current_color == INVERT_MODE) {
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
    } else {
        std::memset(p, fill_byte, n);
    }
}

} // namespace

namespace vur_raster {

int span64(raster *r, int64_t xa, int64_t xb, int64_t y) {
    int64_t lo = xa < xb ? xa : xb;
    int64_t hi = xa < xb ? xb : xa;
    if (lo < 0) lo = 0;
    if (hi > static_cast<int64_t>(r->width) - 1) hi = static_cast<int64_t>(r->width) - 1;
    if (lo > hi) return 0;
    if (y < 0 || y >= r->height) return 1;

    pixel_writer out(r);
    while ((lo & 3) != 0 && lo <= hi) out.put(lo++, y);
    int64_t n = (hi - lo + 1) / 4;
    if (n > 0) {
        fill_bytes(pixel_byte(r, lo, y), static_cast<size_t>(n));
        lo += 4 * n;
    }
    while (lo <= hi) out.put(lo++, y);
    return 1;
}

void fill_rows(raster *r, int64_t xa, int64_t xb, int64_t top, int64_t bottom) {
    if (top > bottom) return;
    int64_t lo = xa < xb ? xa : xb;
    int64_t hi = xa < xb ? xb : xa;
    if (lo < 0) lo = 0;
    if (hi > static_cast<int64_t>(r->width) - 1) hi = static_cast<int64_t>(r->width) - 1;
    if (lo > hi) return;
    // Rows whose whole bytes run from one row's start to the next row's start lie
    // end to end in memory: one fill covers them all.
    if ((lo & 3) == 0 && ((hi + 1) & 3) == 0 && (hi + 1 - lo) / 4 == r->stride) {
        fill_bytes(pixel_byte(r, lo, top), static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(r->stride));
        return;
    }
    for (int64_t y = top; y <= bottom; ++y) span64(r, lo, hi, y);
}

} // namespace vur_raster

extern "C" {

void plot(int x, int y) {
    if (!draw_target) return;
    write_pixel(draw_target, x, y);
    mark_dirty64(x, y);
    mark_dirty64(static_cast<int64_t>(x) - 1, static_cast<int64_t>(y) - 1);
}

void plot_color(int x, int y, int color) {
    if (!draw_target) return;
    if (color >= 0 && inside(draw_target, x, y)) {
        uint8_t *b = pixel_byte(draw_target, x, y);
        uint8_t m = pixel_mask(x);
        *b = static_cast<uint8_t>((*b & ~m) | (color_bytes[color & 3] & m));
    }
    mark_dirty64(x, y);
    mark_dirty64(static_cast<int64_t>(x) - 1, static_cast<int64_t>(y) - 1);
}

int read_pixel(int x, int y) {
    if (!draw_target || !inside(draw_target, x, y)) return 0;
    return static_cast<int>(get_pixel_value(draw_target, x, y));
}

void plot_quiet(int x, int y) {
    if (!draw_target) return;
    write_pixel(draw_target, x, y);
}

int draw_span(int xa, int xb, int y) {
    if (!draw_target) return 0;
    return span64(draw_target, xa, xb, y);
}

void clear_target(void) {
    raster *t = draw_target;
    if (!t) return;
    size_t row_bytes = t->width > 0 ? static_cast<size_t>(t->width / 4) : 0;
    if (row_bytes > 0 && t->height > 0) {
        if (static_cast<int64_t>(row_bytes) == t->stride) {
            // Rows with nothing between them: one fill over all of them.
            fill_bytes(t->pixels, row_bytes * static_cast<size_t>(t->height));
        } else {
            for (int32_t y = 0; y < t->height; ++y) fill_bytes(pixel_byte(t, 0, y), row_bytes);
        }
    }
    mark_dirty64(0, 0);
    mark_dirty64(static_cast<int64_t>(t->width) - 1, static_cast<int64_t>(t->height) - 1);
}

} // extern "C"
