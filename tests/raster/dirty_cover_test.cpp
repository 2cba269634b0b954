// dirty_cover_test.cpp -- every pixel a drawing operation changes on the screen
// lies inside the dirty rectangle, so that the next refresh shows it.  Seeded
// random operations of every kind that reports (pixels, lines, clearing, boxes,
// blits, characters in all three forms and strings, text windows), at places
// across the screen's edges, each checked against the screen as it was before.
// draw_span and plot_quiet report nothing by design and are left out.
#include "host/host.h"

#include "support/pixels.h"

#include <vur.h>

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

using test_support::pixel_in;

struct DirtyCover : ::testing::Test {
    std::vector<uint8_t> screen = test_support::screen_bytes();
    std::mt19937 rng{20270103};

    static void SetUpTestSuite() { make_glyph_scratch(NULL); }
    void SetUp() override {
        ASSERT_NE(glyph_bits, nullptr);
        test_support::use_screen(screen.data());
        for (uint8_t &b : screen) b = static_cast<uint8_t>(rng());
    }
    void TearDown() override {
        set_font(0, 0);
        draw_target = nullptr;
        physical_screen.pixels = nullptr;
        dirty_rect.valid = 0;
    }

    int any(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // A coordinate around an edge of 0..size-1: mostly near it, now and then far.
    int near_edge(int size) {
        switch (any(0, 9)) {
        case 0: return any(-100000, 100000);
        case 1: return any(0, 1) ? INT_MIN + any(0, 40) : INT_MAX - any(0, 40);
        default: return (any(0, 1) ? 0 : size) + any(-40, 40);
        }
    }
    int x() { return near_edge(SCREEN_WIDTH); }
    int y() { return near_edge(SCREEN_HEIGHT); }
    int size() { return any(0, 9) == 0 ? any(0, 1) ? INT_MAX : INT_MIN : any(-4, 60); }
    unsigned code() {
        static const unsigned codes[] = {'A', 'W', 'g', '|', 0x82A0, 0x8140 + 0x5F, 0x889F, 0x9F40};
        return codes[any(0, 7)];
    }

    // start + size, held in the int range.
    static int end_of(int start, int size) {
        int64_t end = int64_t(start) + size;
        return end < INT_MIN ? INT_MIN : end > INT_MAX ? INT_MAX : int(end);
    }

    // The first changed screen pixel outside the dirty rectangle, or "".
    std::string uncovered(const std::vector<uint8_t> &before) const {
        for (int py = 0; py < SCREEN_HEIGHT; ++py)
            for (int px = 0; px < SCREEN_WIDTH; ++px) {
                if (pixel_in(before.data(), SCREEN_WIDTH / 4, px, py) ==
                    pixel_in(screen.data(), SCREEN_WIDTH / 4, px, py))
                    continue;
                const vur_dirty_rect &d = dirty_rect;
                if (d.valid && d.min_x <= px && px <= d.max_x && d.min_y <= py && py <= d.max_y) continue;
                std::string box = d.valid ? std::to_string(d.min_x) + ".." + std::to_string(d.max_x) + " x " +
                                                std::to_string(d.min_y) + ".." + std::to_string(d.max_y)
                                          : std::string("none");
                return "(" + std::to_string(px) + ", " + std::to_string(py) + ") changed, dirty " + box;
            }
        return "";
    }

    // A text window that lies inside the screen, touching or near its edges.
    text_window *window_near_an_edge(unsigned flags) {
        int w = any(0, 120), h = any(0, 80);
        int wx = any(0, 1) ? any(0, 8) : SCREEN_WIDTH - w - any(0, 8);
        int wy = any(0, 1) ? any(0, 8) : SCREEN_HEIGHT - h - any(0, 8);
        return open_text_window(any(0, 1) ? &physical_screen : nullptr, wx < 0 ? 0 : wx, wy < 0 ? 0 : wy, w, h, flags);
    }

    // One random operation; returns its name for the failure message.
    std::string one_operation(raster *tile) {
        set_font(any(0, 9) == 0 ? any(33, 1000) : any(1, 32), any(0, 3));
        select_color(any(0, 4));
        switch (any(0, 13)) {
        case 0: plot(x(), y()); return "plot";
        case 1: plot_color(x(), y(), any(-1, 3)); return "plot_color";
        case 2: draw_line(x(), y(), x(), y()); return "draw_line";
        case 3: draw_box(x(), y(), size(), size()); return "draw_box";
        case 4: fill_box(x(), y(), size(), size()); return "fill_box";
        case 5:
            blit(nullptr, x(), y(), tile, any(-20, 30), any(-20, 30), size(), size(),
                 static_cast<uint32_t>(any(0, 1) * BLIT_TILE | any(0, 1) * BLIT_TRANSPARENT | any(0, 3)));
            return "blit";
        case 6: draw_char(x(), y(), code()); return "draw_char";
        case 7: draw_char_rotated(x(), y(), code(), any(-1, 4)); return "draw_char_rotated";
        case 8: {
            int l = x(), t = y();
            draw_char_clipped(x(), y(), code(), l, t, end_of(l, size()), end_of(t, size()));
            return "draw_char_clipped";
        }
        case 9: draw_string(x(), y(), "Wg\x82\xa0|A\x88\x9f"); return "draw_string";
        case 10: clear_target(); return "clear_target";
        default: {
            text_window *w = window_near_an_edge(static_cast<unsigned>(any(0, 7)));
            if (!w) return "open_text_window";
            set_window_color(w, any(0, 4));
            locate_cursor(w, any(-10, 100), any(-10, 60));
            clear_text_window(w);
            print_in_window(w, "Wg\x82\xa0\n|A\x88\x9f\x82\xa0\x82\xa0", any(0, 1));
            put_raster_in_window(w, tile, any(0, 4), any(0, 4), any(-1, 40), any(-1, 40), any(0, 1) * BLIT_TRANSPARENT);
            close_text_window(w);
            return "text window";
        }
        }
    }
};

TEST_F(DirtyCover, EveryChangedScreenPixelLiesInTheDirtyRectangle) {
    raster *tile = create_raster(24, 20, nullptr);
    ASSERT_NE(tile, nullptr);
    for (int i = 0; i < tile->stride * tile->height; ++i) tile->pixels[i] = static_cast<uint8_t>(rng());
    for (int step = 0; step < 4000; ++step) {
        std::vector<uint8_t> before = screen;
        dirty_rect.valid = 0;
        std::string what = one_operation(tile);
        std::string miss = uncovered(before);
        ASSERT_EQ(miss, "") << "step " << step << ": " << what << " at size " << font_state.font_height << " style "
                            << font_state.font_style;
        if (step % 200 == 0)
            for (uint8_t &b : screen) b = static_cast<uint8_t>(rng());
    }
    destroy_raster(tile);
}

// The cases that were found missing: corners above, below and beyond the
// screen's memory.
TEST_F(DirtyCover, CharactersAcrossTheTopAndBottomEdgesAreReported) {
    struct drawn {
        int size, style, color, x, y;
        unsigned code;
        int direction; // -1: draw_char
    };
    for (const drawn &d : std::vector<drawn>{{24, 0, 3, 100, -1, 0x82A0, -1},
                                             {24, 0, 3, 100, -5, 0x82A0, -1},
                                             {16, FONT_ITALIC, 3, 100, 233, 0x82A0, -1},
                                             {2, FONT_BOLD, 2, 273, 238, 0x57, 1}}) {
        SCOPED_TRACE(std::to_string(d.x) + "," + std::to_string(d.y) + " size " + std::to_string(d.size));
        for (uint8_t &b : screen) b = 0;
        std::vector<uint8_t> before = screen;
        dirty_rect.valid = 0;
        set_font(d.size, d.style);
        select_color(d.color);
        if (d.direction < 0)
            draw_char(d.x, d.y, d.code);
        else
            draw_char_rotated(d.x, d.y, d.code, d.direction);
        EXPECT_NE(screen, before) << "nothing drawn";
        EXPECT_EQ(uncovered(before), "");
    }
}

} // namespace
