// text_fixture.h -- what the text tests need of the host without a window: a
// screen buffer as physical_screen and the draw target, and the 32 x 32 glyph
// scratch selected into glyph_dc, made by the host's make_glyph_scratch.
#pragma once

#include "host/host.h"

#include <vur.h>

#include "support/pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace text_test {

// "FONT ふぉんと フォント 字体" in Shift_JIS.
inline const char sample_text[] =
    "FONT \x82\xD3\x82\xA7\x82\xF1\x82\xC6 \x83\x74\x83\x48\x83\x93\x83\x67 \x8E\x9A\x91\xCC";

using pixel = std::pair<int, int>; // (x, y)
using pixel_set = std::set<pixel>;

struct dirty_box {
    int min_x, min_y, max_x, max_y;
    bool operator==(const dirty_box &o) const {
        return min_x == o.min_x && min_y == o.min_y && max_x == o.max_x && max_y == o.max_y;
    }
};
inline std::ostream &operator<<(std::ostream &os, const dirty_box &b) {
    return os << "(" << b.min_x << "," << b.min_y << ")-(" << b.max_x << "," << b.max_y << ")";
}

class screen_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static std::vector<uint8_t> screen_pixels = test_support::screen_bytes();
        test_support::use_screen(screen_pixels.data());
        make_glyph_scratch(NULL);
    }

    void SetUp() override {
        ASSERT_NE(glyph_bits, nullptr);
        draw_target = &physical_screen;
        view_origin = vur_point{0, 0};
        select_color(3);
        wipe();
    }

    void TearDown() override { set_font(0, 0); }

    // A white screen and no dirty rectangle.
    static void wipe() {
        std::memset(physical_screen.pixels, 0, SCREEN_HEIGHT * SCREEN_WIDTH / 4);
        dirty_rect.valid = 0;
    }

    static std::vector<uint8_t> screen() {
        std::vector<uint8_t> v(SCREEN_WIDTH * SCREEN_HEIGHT);
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) v[y * SCREEN_WIDTH + x] = (uint8_t)read_pixel(x, y);
        return v;
    }

    // The non-white pixels of the screen.
    static pixel_set inked() {
        pixel_set s;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (read_pixel(x, y)) s.insert({x, y});
        return s;
    }

    // Wipes, runs draw and returns what it inked.
    template <class F>
    static pixel_set ink_of(F &&draw) {
        wipe();
        draw();
        return inked();
    }

    static dirty_box dirty() {
        EXPECT_TRUE(dirty_rect.valid);
        return dirty_box{dirty_rect.min_x, dirty_rect.min_y, dirty_rect.max_x, dirty_rect.max_y};
    }
};

inline pixel_set moved(const pixel_set &s, int dx, int dy) {
    pixel_set out;
    for (const pixel &p : s) out.insert({p.first + dx, p.second + dy});
    return out;
}

inline pixel_set united(const pixel_set &a, const pixel_set &b) {
    pixel_set out = a;
    out.insert(b.begin(), b.end());
    return out;
}

} // namespace text_test
