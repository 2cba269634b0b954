// screen_fixture.h -- a physical_screen of the test's own and small helpers to
// read and compare pixels, for the text window tests.
//
// Glyph drawing needs the host's glyph scratch.  Most tests do not create it, so
// draw_char draws and reports nothing there: what they see of text is the painted
// character cells and the cursor, independent of any font.  Built with
// TEXTWIN_REAL_GLYPHS, the fixture makes the 32 x 32 scratch with the host's
// make_glyph_scratch, and text is drawn with the platform's font.
#pragma once

#include <vur.h>

#include "support/pixels.h"

#ifdef TEXTWIN_REAL_GLYPHS
#include "host/host.h"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace textwin_test {

using test_support::pixel_of;
using test_support::set_pixel;

// The pixel values of a raster, row by row, for comparing whole pictures.
using picture = std::vector<int>;

inline picture picture_of(const raster &r) {
    picture p(static_cast<size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) p[static_cast<size_t>(y) * r.width + x] = pixel_of(r, x, y);
    return p;
}

inline void fill_rect(picture &p, int pw, int x, int y, int w, int h, int v) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) p[static_cast<size_t>(j) * pw + i] = v;
}

inline void randomize(raster &r, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) set_pixel(r, x, y, static_cast<int>(rng() & 3));
}

// The first pixel where two pictures of width w differ, as "(x, y): a vs b", or "".
inline std::string first_difference(const picture &a, const picture &b, int w) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return "(" + std::to_string(i % w) + ", " + std::to_string(i / w) + "): " + std::to_string(a[i]) + " vs " +
                   std::to_string(b[i]);
    return a.size() == b.size() ? "" : "sizes differ";
}

class screen_test : public ::testing::Test {
protected:
    std::vector<uint8_t> screen_bytes = test_support::screen_bytes();

    static void SetUpTestSuite() {
#ifdef TEXTWIN_REAL_GLYPHS
        make_glyph_scratch(NULL);
#endif
    }

    void SetUp() override {
#ifdef TEXTWIN_REAL_GLYPHS
        ASSERT_NE(glyph_bits, nullptr);
#endif
        test_support::use_screen(screen_bytes.data());
        select_color(3);
        set_font(12, 0);
    }

    void TearDown() override {
        set_font(0, 0);
        select_color(0);
        draw_target = nullptr;
        target_stack.count = 0;
        physical_screen.pixels = nullptr;
        dirty_rect.valid = 0;
    }

    static bool glyph_drawing() {
#ifdef TEXTWIN_REAL_GLYPHS
        return true;
#else
        return false;
#endif
    }
    int at(int x, int y) const { return pixel_of(physical_screen, x, y); }
    picture screen() const { return picture_of(physical_screen); }
};

// What every text-window call leaves behind: view_origin (0, 0), the caller's
// target current and the target stack as deep as before.
#define EXPECT_CONTEXT_KEPT(target, depth)                                                                             \
    do {                                                                                                               \
        EXPECT_EQ(view_origin.x, 0);                                                                                   \
        EXPECT_EQ(view_origin.y, 0);                                                                                   \
        EXPECT_EQ(draw_target, (target));                                                                              \
        EXPECT_EQ(target_stack.count, (depth));                                                                        \
    } while (0)

} // namespace textwin_test
