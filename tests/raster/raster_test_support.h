// raster_test_support.h -- what the raster tests share: a screen set up by hand
// (the host is not involved), a clean drawing context, and a simple per-pixel
// model of every primitive that randomized tests compare the real ones against.
#pragma once

#include "vur.h"

#include "support/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace raster_test {

// Puts the drawing context into its start state, with no screen.
inline void reset_context() {
    draw_target = nullptr;
    target_stack.count = 0;
    select_color(0);
    dirty_rect = vur_dirty_rect{0, 0, 0, 0, 0};
    view_origin = vur_point{0, 0};
    physical_screen = raster{0, 0, 0, 0, nullptr};
}

// A test with physical_screen set up as the host would: 640 x 240, stride 160,
// cleared, current, colour 3.
class ScreenTest : public ::testing::Test {
protected:
    std::vector<uint8_t> screen_bytes = test_support::screen_bytes();

    void SetUp() override {
        reset_context();
        test_support::use_screen(screen_bytes.data());
        select_color(3);
    }
    void TearDown() override { reset_context(); }

    int pixel(int x, int y) const { return test_support::pixel_in(screen_bytes.data(), 160, x, y); }
    void expect_dirty(int min_x, int max_x, int min_y, int max_y) const {
        ASSERT_EQ(dirty_rect.valid, 1);
        EXPECT_EQ(dirty_rect.min_x, min_x);
        EXPECT_EQ(dirty_rect.max_x, max_x);
        EXPECT_EQ(dirty_rect.min_y, min_y);
        EXPECT_EQ(dirty_rect.max_y, max_y);
    }
};

inline int value_at(const raster *r, int64_t x, int64_t y) { return test_support::pixel_of(*r, x, y); }

inline void put_value(raster *r, int64_t x, int64_t y, int v) { test_support::set_pixel(*r, x, y, v); }

inline bool within(const raster *r, int64_t x, int64_t y) { return x >= 0 && x < r->width && y >= 0 && y < r->height; }

// ---- The model: each primitive pixel by pixel, on a raster record of its own.

inline void model_write(raster *r, int color, int64_t x, int64_t y) {
    if (!within(r, x, y)) return;
    if (color == 4)
        put_value(r, x, y, 3 - value_at(r, x, y));
    else
        put_value(r, x, y, color & 3);
}

inline void model_span(raster *r, int color, int64_t xa, int64_t xb, int64_t y) {
    int64_t lo = std::min(xa, xb), hi = std::max(xa, xb);
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, r->width - 1);
    if (y < 0 || y >= r->height) return;
    for (int64_t x = lo; x <= hi; ++x) model_write(r, color, x, y);
}

// The line walk exactly as described, every step, in 64 bits.
inline void model_line(raster *r, int color, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (y0 == y1) {
        model_span(r, color, x0, x1, y0);
        return;
    }
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t ax = 2 * (dx < 0 ? -dx : dx), ay = 2 * (dy < 0 ? -dy : dy);
    int64_t x = x0, y = y0;
    if (ax > ay) {
        int64_t e = ay - ax / 2;
        while (x != x1) {
            model_write(r, color, x, y);
            if (e > 0 || (e == 0 && sx == 1)) {
                y += sy;
                e -= ax;
            }
            x += sx;
            e += ay;
        }
    } else {
        int64_t e = ax - ay / 2;
        do {
            model_write(r, color, x, y);
            if (e > 0 || (e == 0 && sy == 1)) {
                x += sx;
                e -= ay;
            }
            y += sy;
            e += ax;
        } while (y != y1);
    }
    model_write(r, color, x, y);
}

inline void model_box(raster *r, int color, int64_t x, int64_t y, int64_t w, int64_t h) {
    int64_t x2 = x + w - 1, y2 = y + h - 1;
    // Rows beyond the target change nothing: the loop only visits one more row
    // on each side, so that huge sizes stay quick.
    int64_t top = std::max<int64_t>(std::min(y, y2), -1), bottom = std::min<int64_t>(std::max(y, y2), r->height);
    for (int64_t col : {x, x2})
        for (int64_t yy = top; yy <= bottom; ++yy) model_write(r, color, col, yy);
    model_span(r, color, x, x2, y);
    model_span(r, color, x, x2, y2);
}

inline void model_fill(raster *r, int color, int64_t x, int64_t y, int64_t w, int64_t h) {
    for (int64_t yy = std::max<int64_t>(y, -1); yy <= std::min<int64_t>(y + h - 1, r->height); ++yy)
        model_span(r, color, x, x + w - 1, yy);
}

inline void model_clear(raster *r, int color) {
    for (int64_t y = 0; y < r->height; ++y)
        for (int64_t x = 0; x < 4 * (r->width / 4); ++x) model_write(r, color, x, y);
}

// Block transfer pixel by pixel in the order the operation promises, with its
// handling of negative sizes and a negative source origin.
inline void model_blit(raster *dst, int64_t dx, int64_t dy, const raster *src, int64_t sx, int64_t sy, int64_t w,
                       int64_t h, uint32_t mode, bool same_raster) {
    bool tile = mode & BLIT_TILE, transparent = mode & BLIT_TRANSPARENT;
    if (w < 0 || h < 0) {
        w = src->width - sx;
        h = src->height - sy;
    }
    if (!tile) {
        if (sx < 0) {
            dx -= sx;
            w += sx;
            sx = 0;
        }
        if (sy < 0) {
            dy -= sy;
            h += sy;
            sy = 0;
        }
    }
    if (w <= 0 || h <= 0 || src->width == 0 || src->height == 0) return;
    if (!tile) {
        w = std::min<int64_t>(w, src->width - sx);
        h = std::min<int64_t>(h, src->height - sy);
        if (w <= 0 || h <= 0) return;
    }
    bool backward = same_raster && (dy > sy || (dy == sy && dx > sx));
    auto mod = [](int64_t v, int64_t n) { return ((v % n) + n) % n; };
    // Positions outside the destination do nothing; skipping them keeps huge
    // sizes quick without changing the order of the others.
    int64_t i0 = std::max<int64_t>(0, -dy), i1 = std::min<int64_t>(h - 1, dst->height - 1 - dy);
    int64_t j0 = std::max<int64_t>(0, -dx), j1 = std::min<int64_t>(w - 1, dst->width - 1 - dx);
    for (int64_t k = 0; k <= i1 - i0; ++k) {
        int64_t i = backward ? i1 - k : i0 + k;
        for (int64_t l = 0; l <= j1 - j0; ++l) {
            int64_t j = backward ? j1 - l : j0 + l;
            int v = value_at(src, mod(sx + j, src->width), mod(sy + i, src->height));
            if (transparent && v == static_cast<int>(mode & 3)) continue;
            if (within(dst, dx + j, dy + i)) put_value(dst, dx + j, dy + i, v);
        }
    }
}

// ---- Rasters for randomized comparisons: a parent buffer with guard bytes
// around it, and the raster under test either owning the buffer's rows or being
// a view into them.  A twin record points at the same place in a copy.

struct guarded_raster {
    std::vector<uint8_t> bytes; // guard, rows, guard
    raster real{};              // the raster the library draws into
    std::vector<uint8_t> model_bytes;
    raster model{}; // same geometry, over model_bytes

    static constexpr int guard = 32;

    // width x height pixels; stride at least (width + 3) / 4 (more for a view);
    // offset: bytes from the start of the rows to the raster's first byte.
    guarded_raster(int width, int height, int stride, int offset, std::mt19937 &rng) {
        int rows = height + 2;
        bytes.resize(2 * guard + static_cast<size_t>(rows) * stride + offset);
        for (auto &b : bytes) b = static_cast<uint8_t>(rng());
        real = raster{0, stride, width, height, bytes.data() + guard + stride + offset};
        model_bytes = bytes;
        model = raster{0, stride, width, height, model_bytes.data() + guard + stride + offset};
    }
    bool same() const { return bytes == model_bytes; }
};

} // namespace raster_test

namespace raster_test {

// A small raster with odd sizes; about half of them views (rows further apart
// than their width needs, starting some bytes into the parent's rows).
inline guarded_raster random_raster(std::mt19937 &rng) {
    int width = static_cast<int>(rng() % 38), height = static_cast<int>(rng() % 13);
    bool view = rng() % 2;
    int stride = (width + 3) / 4 + (view ? 1 + static_cast<int>(rng() % 3) : 0);
    int offset = view ? static_cast<int>(rng() % 3) : 0;
    return guarded_raster(width, height, stride, offset, rng);
}

inline int random_color(std::mt19937 &rng) { return static_cast<int>(rng() % 5); }

// A coordinate for an axis of `size` pixels: mostly on or just beside it,
// sometimes far away, sometimes any 32-bit value.
inline int random_coordinate(std::mt19937 &rng, int size) {
    switch (rng() % 10) {
    case 0: return static_cast<int>(rng());
    case 1: return static_cast<int>(rng() % 2000) - 1000;
    case 2:
    case 3: return static_cast<int>(rng() % static_cast<unsigned>(size + 9)) - 4;
    default: return static_cast<int>(rng() % static_cast<unsigned>(size + 1));
    }
}

// Runs `real` on g.real as the draw target in the given colour and `model` on
// g.model, then requires the two buffers, guards included, to be equal.
template <class Real, class Model>
void compare(guarded_raster &g, int color, Real &&real, Model &&model, const char *what, int seed_case) {
    draw_target = &g.real;
    select_color(color);
    real();
    model();
    draw_target = nullptr;
    ASSERT_TRUE(g.same()) << what << " case " << seed_case << " on " << g.real.width << "x" << g.real.height
                          << " stride " << g.real.stride << " colour " << color;
}

} // namespace raster_test
