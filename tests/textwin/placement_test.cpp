// placement_test.cpp -- windows at any x and on parents that are views into the
// screen: drawing lands on exactly the window's pixels, a saved background puts
// the parent back whole, and the dirty rectangle is reported in screen places.
#include "screen_fixture.h"

#include <algorithm>
#include <string>

using namespace textwin_test;

namespace {

class Placement : public screen_test {
protected:
    std::vector<raster *> images;

    void SetUp() override {
        screen_test::SetUp();
        std::mt19937 rng(99);
        for (int i = 0; i < 4; ++i) {
            raster *r = create_raster(1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 30), nullptr);
            ASSERT_NE(r, nullptr);
            randomize(*r, 100 + i);
            images.push_back(r);
        }
    }
    void TearDown() override {
        for (raster *r : images) destroy_raster(r);
        screen_test::TearDown();
    }

    // One random call on the window, chosen from the whole interface.
    void random_call(text_window *w, std::mt19937 &rng) {
        static const char *const pieces[] = {"A",
                                             "Hello, world",
                                             "\n",
                                             "\x82\xa0\x82\xa2",
                                             "\t",
                                             "xy\x82",
                                             "\xb1\xb2\xb3",
                                             "\n\nZ",
                                             "The quick brown fox jumps over"};
        static const uint32_t modes[] = {0, 0x200, 0x201, 0x203, 0x100, 0x300, 3};
        static const int sizes[] = {0, 7, 12, 16, 24, 32};
        int inner = w->width + 16;
        switch (rng() % 8) {
        case 0: clear_text_window(w); break;
        case 1: set_window_color(w, static_cast<int>(rng() % 5)); break;
        case 2:
            locate_cursor(w, static_cast<int>(rng() % (inner + 40)) - 30,
                          static_cast<int>(rng() % (w->height + 40)) - 30);
            break;
        case 3: set_font(sizes[rng() % 6], static_cast<int>(rng() % 4)); break;
        case 4:
        case 5: print_in_window(w, pieces[rng() % 9], static_cast<int>(rng() % 2)); break;
        default: {
            raster *src = images[rng() % images.size()];
            int sx = static_cast<int>(rng() % 6), sy = static_cast<int>(rng() % 6);
            int sw = static_cast<int>(rng() % 60) - 10, sh = static_cast<int>(rng() % 50) - 10;
            put_raster_in_window(w, src, sx, sy, sw, sh, modes[rng() % 7]);
            break;
        }
        }
    }
};

// The first pixel outside the window's rectangle whose value differs from
// `before`, as "x,y", or "".
std::string changed_outside(const std::vector<uint8_t> &before, int x, int y, int w, int h) {
    const int stride = physical_screen.stride;
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        for (int b = 0; b < stride; ++b) {
            uint8_t diff = before[row * stride + b] ^ physical_screen.pixels[row * stride + b];
            if (!diff) continue;
            for (int p = 0; p < 4; ++p) {
                int px = 4 * b + p;
                bool in = px >= x && px < x + w && row >= y && row < y + h;
                if (!in && ((diff >> (2 * p)) & 3)) return std::to_string(px) + "," + std::to_string(row);
            }
        }
    }
    return "";
}

// Windows at random x (any remainder mod 4), on the screen or on a view into it,
// opened with a saved background, cleared, written into and closed: nothing
// outside the window changes while it is open, and the whole parent is as it was
// once it is closed.
TEST_F(Placement, SavedBackgroundRestoresTheParentAtAnyX) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 150; ++round) {
        randomize(physical_screen, 1000 + round);
        picture before = screen();
        std::vector<uint8_t> before_bytes = screen_bytes;
        raster view_record;
        raster *parent = &physical_screen;
        int parent_x = 0, parent_y = 0;
        if (round % 2) {
            parent_x = 4 * static_cast<int>(rng() % 40);
            parent_y = static_cast<int>(rng() % 60);
            parent = make_view(&physical_screen, parent_x, parent_y, SCREEN_WIDTH - parent_x, SCREEN_HEIGHT - parent_y,
                               &view_record);
        }
        int width = 1 + static_cast<int>(rng() % 200);
        int height = 1 + static_cast<int>(rng() % 120);
        int x = static_cast<int>(rng() % (parent->width - width + 1));
        int y = static_cast<int>(rng() % (parent->height - height + 1));
        unsigned flags = TW_SAVE_BACKGROUND | static_cast<unsigned>(rng() % 8);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << width << "x" << height << " at " << x << ","
                                        << y << " on a parent at " << parent_x << "," << parent_y << ", flags "
                                        << flags);
        set_font(12, 0);
        text_window *w = open_text_window(parent, x, y, width, height, flags);
        ASSERT_NE(w, nullptr);
        clear_text_window(w);
        for (int call = 0; call < 12; ++call) {
            random_call(w, rng);
            EXPECT_CONTEXT_KEPT(&physical_screen, 0);
            ASSERT_EQ(changed_outside(before_bytes, parent_x + x, parent_y + y, width, height), "")
                << "after call " << call;
        }
        close_text_window(w);
        EXPECT_CONTEXT_KEPT(&physical_screen, 0);
        ASSERT_EQ(first_difference(screen(), before, SCREEN_WIDTH), "");
    }
}

// The same calls on the same picture give the same pixels relative to the
// window's corner whatever x mod 4 is: a window at x + d looks exactly like the
// one at x, moved d columns right.
TEST_F(Placement, AnyXLooksLikeAMultipleOfFour) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        unsigned flags = seed % 8;
        picture reference;
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " flags " << flags << " shift " << d);
            const int x = 40 + d, y = 20, width = 37 + static_cast<int>(seed * 7 % 90), height = 60;
            std::mt19937 content(seed);
            for (int py = 0; py < SCREEN_HEIGHT; ++py)
                for (int px = 0; px < SCREEN_WIDTH - 4; ++px)
                    set_pixel(physical_screen, px + d, py, static_cast<int>(content() & 3));
            std::mt19937 rng(seed * 31);
            set_font(12, 0);
            text_window *w = open_text_window(&physical_screen, x, y, width, height, flags);
            ASSERT_NE(w, nullptr);
            set_window_color(w, static_cast<int>(seed % 5));
            clear_text_window(w);
            for (int call = 0; call < 20; ++call) random_call(w, rng);
            picture shifted(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
            for (int py = 0; py < SCREEN_HEIGHT; ++py)
                for (int px = 0; px < SCREEN_WIDTH - 4; ++px) shifted[py * SCREEN_WIDTH + px] = at(px + d, py);
            if (d == 0)
                reference = shifted;
            else
                EXPECT_EQ(first_difference(shifted, reference, SCREEN_WIDTH), "");
            close_text_window(w);
        }
    }
}

struct dirty_case {
    int parent_x, parent_y; // the parent view's place on the screen (a multiple of 4 in x)
    int x, y, width, height;
    unsigned flags;
};

// Clearing reports the window's rectangle, and closing reports it again as the
// saved background goes back, in screen coordinates.
TEST_F(Placement, DirtyRectangleIsReportedWhereTheWindowIsOnTheScreen) {
    const dirty_case cases[] = {
        {0, 0, 8, 10, 50, 30, 1},      {0, 0, 9, 10, 50, 30, 7},     {0, 0, 11, 3, 1, 1, 1},
        {64, 40, 8, 10, 50, 30, 1},    {64, 40, 9, 10, 50, 30, 7},   {64, 40, 14, 0, 31, 17, 3},
        {300, 101, 0, 0, 340, 139, 1}, {300, 101, 3, 5, 100, 20, 5},
    };
    for (const dirty_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "parent at " << c.parent_x << "," << c.parent_y << ", window at " << c.x
                                        << "," << c.y);
        raster parent_record;
        raster *parent = c.parent_x == 0 && c.parent_y == 0
                             ? &physical_screen
                             : make_view(&physical_screen, c.parent_x, c.parent_y, SCREEN_WIDTH - c.parent_x,
                                         SCREEN_HEIGHT - c.parent_y, &parent_record);
        text_window *w = open_text_window(parent, c.x, c.y, c.width, c.height, c.flags);
        ASSERT_NE(w, nullptr);
        const int left = c.parent_x + c.x, top = c.parent_y + c.y;
        auto expect_window_rect = [&](const char *what) {
            SCOPED_TRACE(what);
            ASSERT_TRUE(dirty_rect.valid);
            EXPECT_EQ(dirty_rect.min_x, left);
            EXPECT_EQ(dirty_rect.min_y, top);
            EXPECT_EQ(dirty_rect.max_x, left + c.width - 1);
            EXPECT_EQ(dirty_rect.max_y, top + c.height - 1);
        };
        dirty_rect.valid = 0;
        set_window_color(w, 2);
        clear_text_window(w);
        expect_window_rect("clear");
        if (c.width >= 4) {
            EXPECT_EQ(at(left, top), 2);
        }
        EXPECT_CONTEXT_KEPT(&physical_screen, 0);

        // Cells of printed text lie inside the inner area and are reported there.
        dirty_rect.valid = 0;
        print_in_window(w, "AB", 0);
        // A glyph reports a cell char_advance wide from one column right of its
        // place, also for single-byte characters: B's reaches column 6 + 12.
        const int m = (c.flags & TW_MARGIN) ? 4 : 0;
        const int right = glyph_drawing() ? 18 : 11;
        if (c.width - 2 * m >= 12 && c.height - 2 * m >= 12) {
            ASSERT_TRUE(dirty_rect.valid);
            EXPECT_EQ(dirty_rect.min_x, left + m);
            EXPECT_EQ(dirty_rect.min_y, top + m);
            EXPECT_EQ(dirty_rect.max_x, std::min(left + m + right, SCREEN_WIDTH - 1));
            EXPECT_EQ(dirty_rect.max_y, top + m + 11);
        }

        dirty_rect.valid = 0;
        close_text_window(w);
        EXPECT_CONTEXT_KEPT(&physical_screen, 0);
        expect_window_rect("close");
    }
}

} // namespace
