// pixels.h -- 2-bit pixels as the library packs them (four a byte, the
// leftmost in the lowest bits), and a 640 x 240 screen of a test's own set up
// as the host would, for tests that draw without a window.
#pragma once

#include <vur.h>

#include <cstdint>
#include <vector>

namespace test_support {

// The value (0 white .. 3 black) of pixel (x, y) in rows `stride` bytes apart.
inline int pixel_in(const uint8_t *rows, int64_t stride, int64_t x, int64_t y) {
    return (rows[y * stride + (x >> 2)] >> (2 * (x & 3))) & 3;
}

inline int pixel_of(const raster &r, int64_t x, int64_t y) { return pixel_in(r.pixels, r.stride, x, y); }

inline void set_pixel(raster &r, int64_t x, int64_t y, int v) {
    uint8_t &b = r.pixels[y * r.stride + (x >> 2)];
    int shift = 2 * static_cast<int>(x & 3);
    b = static_cast<uint8_t>((b & ~(3 << shift)) | ((v & 3) << shift));
}

// Makes `bytes` (SCREEN_WIDTH / 4 * SCREEN_HEIGHT of them) the physical screen
// and the draw target, with an empty target stack, no dirty rectangle and the
// view at (0, 0).
inline void use_screen(uint8_t *bytes) {
    physical_screen = raster{0, SCREEN_WIDTH / 4, SCREEN_WIDTH, SCREEN_HEIGHT, bytes};
    draw_target = &physical_screen;
    target_stack.count = 0;
    dirty_rect = vur_dirty_rect{0, 0, 0, 0, 0};
    view_origin = vur_point{0, 0};
}

// The bytes of one screen, white.
inline std::vector<uint8_t> screen_bytes() { return std::vector<uint8_t>(SCREEN_WIDTH / 4 * SCREEN_HEIGHT, 0); }

} // namespace test_support
