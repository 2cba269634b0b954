// raster_internal.h -- helpers shared by the raster core's primitives: the pixel
// mask, the single-pixel write, a span over 64-bit column bounds and the 64-bit
// dirty report, so that every primitive clips and reports the same way.
#pragma once

#include "vur.h"

#include <cstddef>
#include <cstdint>

namespace vur_raster {

// Mask of pixel x's two bits within its byte (x may be negative: x & 3 is the
// position within the byte for an arithmetic floor(x / 4)).
inline uint8_t pixel_mask(int64_t x) { return static_cast<uint8_t>(3u << (2 * (x & 3))); }

// The byte that holds pixel (x, y) of r; only called for points inside r.
inline uint8_t *pixel_byte(const raster *r, int64_t x, int64_t y) {
    return r->pixels + static_cast<ptrdiff_t>(y) * r->stride + static_cast<ptrdiff_t>(x >> 2);
}

inline bool inside(const raster *r, int64_t x, int64_t y) { return x >= 0 && x < r->width && y >= 0 && y < r->height; }

// The pixel write of every drawing primitive: clipped, then inverted in invert
// mode or set to the current colour under the pixel's mask.
inline void write_pixel(raster *r, int64_t x, int64_t y) {
    if (!inside(r, x, y)) return;
    uint8_t *b = pixel_byte(r, x, y);
    uint8_t m = pixel_mask(x);
    if (current_color == INVERT_MODE)
        *b ^= m;
    else
        *b = static_cast<uint8_t>((*b & ~m) | (fill_byte & m));
}

// The pixel write with the target's geometry and the colour held in locals, for
// loops: stores through a byte pointer may alias any global, so reading them once
// keeps the loop from reloading them at every pixel.
struct pixel_writer {
    uint8_t *pixels;
    ptrdiff_t stride;
    int64_t width, height;
    bool invert;
    uint8_t fill;

    explicit pixel_writer(const raster *r)
        : pixels(r->pixels), stride(r->stride), width(r->width), height(r->height),
          invert(current_color == INVERT_MODE), fill(fill_byte) {}

    void put(int64_t x, int64_t y) const {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        uint8_t *b = pixels + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x >> 2);
        uint8_t m = pixel_mask(x);
        *b = invert ? static_cast<uint8_t>(*b ^ m) : static_cast<uint8_t>((*b & ~m) | (fill & m));
    }
};

// Sets pixel (x, y) of r, already known to be inside, to value v (0..3).
inline void set_pixel_value(raster *r, int64_t x, int64_t y, unsigned v) {
    uint8_t *b = pixel_byte(r, x, y);
    int shift = 2 * static_cast<int>(x & 3);
    *b = static_cast<uint8_t>((*b & ~(3u << shift)) | ((v & 3u) << shift));
}

inline unsigned get_pixel_value(const raster *r, int64_t x, int64_t y) {
    return (*pixel_byte(r, x, y) >> (2 * (x & 3))) & 3u;
}

// Row y of the draw target from column lo to hi (lo <= hi not required), clipped;
// returns 0 when the span lies wholly left or right of the target's columns.
int span64(raster *r, int64_t xa, int64_t xb, int64_t y);

// Rows top .. bottom (already inside the target), each from column xa to xb, as
// draw_span would fill them one by one.
void fill_rows(raster *r, int64_t xa, int64_t xb, int64_t top, int64_t bottom);

// mark_dirty exactly as the public call makes it: a point whose byte is not one
// of the screen's is dropped.
void mark_dirty_as_given(int64_t x, int64_t y);

// A drawing operation's report of a point whose coordinates may not fit in 32
// bits (far corners of rectangles and blits), computed without overflow: the
// memory test of mark_dirty, but a point that fails it is clamped into the draw
// target and tested again, so that no pixel an operation sets on the screen is
// left out of the dirty rectangle.
void mark_dirty64(int64_t x, int64_t y);

// The two reports of a rectangle's corners, (x0, y0) then (x1, y1), made in one
// call: the same as mark_dirty64 for each in turn.
void mark_dirty_corners64(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// Whether the dirty report treats every point inside the draw target alike:
// the target's pixel bytes all lie in the screen's memory, or none does (or
// there is nothing to report to).  Then one report of the corners of the box
// around points inside the target leaves the dirty rectangle as the reports of
// each point would.
bool dirty_reports_alike();

// The same for corners that lie inside the draw target, x0 <= x1 and y0 <= y1,
// inline: when the target is the screen's own record such points are on the
// screen's memory without working out their addresses (as long as its rows
// hold its width), which is all the small transfers need.
inline void mark_dirty_inside(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (draw_target != &physical_screen || !physical_screen.pixels || (x1 >> 2) >= physical_screen.stride) {
        mark_dirty_corners64(x0, y0, x1, y1);
        return;
    }
    auto clamp = [](int64_t v, int64_t top) { return static_cast<int32_t>(v < 0 ? 0 : v > top ? top : v); };
    int32_t ax = clamp(x0 + view_origin.x, SCREEN_WIDTH - 1), ay = clamp(y0 + view_origin.y, SCREEN_HEIGHT - 1);
    int32_t bx = clamp(x1 + view_origin.x, SCREEN_WIDTH - 1), by = clamp(y1 + view_origin.y, SCREEN_HEIGHT - 1);
    vur_dirty_rect r = dirty_rect;
    if (!r.valid) r = vur_dirty_rect{ax, ax, ay, ay, 1};
    r.min_x = r.min_x < ax ? r.min_x : ax;
    r.max_x = r.max_x > bx ? r.max_x : bx;
    r.min_y = r.min_y < ay ? r.min_y : ay;
    r.max_y = r.max_y > by ? r.max_y : by;
    dirty_rect = r;
}

// Edge masks of the same-phase block transfer, indexed by a pixel count 0..3.
extern const uint8_t left_edge_masks[4];
extern const uint8_t right_edge_masks[4];

} // namespace vur_raster
