// hostile_arguments_test.cpp -- the mistakes a program can make with the public
// calls: rectangles outside their parent in every direction, sizes at the ends
// of the int range, negative and zero sizes, and none for every string and
// record.  Nothing may be read or written outside the rasters given (the
// sanitizer build runs this program: the screen and the parents are heap
// buffers of exactly their size), and each call gives its documented result.
#include "host/host.h"

#include "support/pixels.h"

#include <vur.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct rect {
    int x, y, w, h;
};

std::string describe(const rect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// Rectangles that do not lie inside a parent of pw x ph: past each edge and at
// the ends of the int range.
std::vector<rect> outside_of(int pw, int ph) {
    return {
        {pw - 40, ph - 40, 400, 400},       // past the right and the bottom
        {0, 0, 3, ph + 60},                 // taller than the parent
        {0, 0, pw + 1, 10},                 // wider
        {-10, -10, 50, 50},                 // past the left and the top
        {-1, 0, 10, 10},                    // one column left
        {0, -1, 10, 10},                    // one row up
        {pw - 8, 0, 9, 10},                 // one column right (pw is a multiple of 4)
        {0, ph - 9, 10, 10},                // one row down
        {pw + 4, 0, 0, 0},                  // an empty rectangle beyond the right
        {0, ph + 1, 0, 0},                  // and beyond the bottom
        {0, 0, INT_MAX, INT_MAX},           //
        {INT_MAX, INT_MAX, 10, 10},         //
        {INT_MAX - 2, INT_MAX - 2, 4, 4},   //
        {INT_MIN, INT_MIN, 10, 10},         //
        {pw - 1, ph - 1, INT_MAX, INT_MAX}, //
    };
}

struct HostileArguments : ::testing::Test {
    std::vector<uint8_t> screen = test_support::screen_bytes();

    static void SetUpTestSuite() { make_glyph_scratch(NULL); }
    void SetUp() override {
        ASSERT_NE(glyph_bits, nullptr);
        test_support::use_screen(screen.data());
        for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 37 + 11);
        select_color(3);
        set_font(16, FONT_ITALIC | FONT_BOLD);
    }
    void TearDown() override {
        set_font(0, 0);
        draw_target = nullptr;
        target_stack.count = 0;
        physical_screen.pixels = nullptr;
        view_origin = vur_point{0, 0};
    }
};

// Clears, frames, writes and closes window w: every operation that draws.
void use_window(text_window *w, raster *image) {
    clear_text_window(w);
    print_in_window(w, "ab\x82\xa0\ncd", 0);
    print_in_window(w, "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0", 1);
    put_raster_in_window(w, image, 0, 0, -1, -1, 0);
    locate_cursor(w, INT_MAX, INT_MAX);
    print_in_window(w, "x", 0);
    close_text_window(w);
}

TEST_F(HostileArguments, WindowsOutsideTheirParentAreRefused) {
    raster *image = create_raster(20, 30, nullptr);
    ASSERT_NE(image, nullptr);
    for (bool given : {true, false}) {
        // A window of a negative size has no inside either.
        std::vector<rect> refused = outside_of(SCREEN_WIDTH, SCREEN_HEIGHT);
        refused.insert(refused.end(), {{0, 0, INT_MIN, INT_MIN}, {10, 10, -5, -5}, {10, 10, INT_MIN, 5}});
        for (const rect &r : refused) {
            for (unsigned flags : {0u, TW_SAVE_BACKGROUND | TW_MARGIN | TW_FRAME}) {
                SCOPED_TRACE(describe(r) + " flags " + std::to_string(flags) + (given ? " on the screen" : " on none"));
                std::vector<uint8_t> before = screen;
                text_window *w = open_text_window(given ? &physical_screen : nullptr, r.x, r.y, r.w, r.h, flags);
                EXPECT_EQ(w, nullptr);
                if (w) use_window(w, image);
                EXPECT_EQ(screen, before);
            }
        }
    }
    destroy_raster(image);
}

// A window on none follows the draw target: one that lay inside the target it
// was opened on but not inside the current one draws nothing there.
TEST_F(HostileArguments, AWindowOnNoneDrawsNothingOnATargetItDoesNotFit) {
    raster *image = create_raster(20, 30, nullptr);
    raster *small = create_raster(30, 20, nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(small, nullptr);
    std::memset(small->pixels, 0x5A, static_cast<size_t>(small->stride) * small->height);
    text_window *w = open_text_window(nullptr, 600, 200, 40, 40, TW_MARGIN | TW_FRAME);
    ASSERT_NE(w, nullptr);
    push_target(small);
    std::vector<uint8_t> before(small->pixels, small->pixels + small->stride * small->height);
    clear_text_window(w);
    print_in_window(w, "abc", 0);
    put_raster_in_window(w, image, 0, 0, -1, -1, 0);
    EXPECT_EQ(std::vector<uint8_t>(small->pixels, small->pixels + small->stride * small->height), before);
    pop_target();
    close_text_window(w);
    destroy_raster(small);
    destroy_raster(image);
}

// Windows that touch the parent's edges, or are empty at them, are inside.
TEST_F(HostileArguments, WindowsAtTheParentsEdgesAreKept) {
    for (const rect &r : std::vector<rect>{{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT},
                                           {SCREEN_WIDTH - 5, SCREEN_HEIGHT - 3, 5, 3},
                                           {SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0},
                                           {SCREEN_WIDTH - 2, 0, 2, 1}}) {
        SCOPED_TRACE(describe(r));
        text_window *w = open_text_window(nullptr, r.x, r.y, r.w, r.h, TW_SAVE_BACKGROUND | TW_MARGIN | TW_FRAME);
        ASSERT_NE(w, nullptr);
        std::vector<uint8_t> before = screen;
        clear_text_window(w);
        print_in_window(w, "ab", 0);
        close_text_window(w);
        EXPECT_EQ(screen, before);
    }
}

TEST_F(HostileArguments, ViewsOutsideTheirParentAreRefused) {
    raster *parent = create_raster(64, 40, nullptr);
    ASSERT_NE(parent, nullptr);
    for (const rect &r : outside_of(64, 40)) {
        SCOPED_TRACE(describe(r));
        raster record{7, 7, 7, 7, nullptr};
        EXPECT_EQ(make_view(parent, r.x, r.y, r.w, r.h, &record), nullptr);
        EXPECT_EQ(record.flags, 7u); // untouched
        EXPECT_EQ(make_view(parent, r.x, r.y, r.w, r.h, nullptr), nullptr);
    }
    // Inside: starting at column 5, a view begins at column 4, so 60 columns fit.
    raster record;
    EXPECT_EQ(make_view(parent, 5, 2, 60, 38, &record), &record);
    EXPECT_EQ(make_view(parent, 5, 2, 61, 38, &record), nullptr);
    EXPECT_EQ(make_view(parent, 64, 40, 0, 0, &record), &record);
    EXPECT_EQ(make_view(parent, 10, 10, -3, -3, &record), &record); // no pixels
    destroy_raster(parent);
}

} // namespace

namespace {

// A text of none is the empty text; a record of none means what the call gives
// it, or nothing happens.
TEST_F(HostileArguments, NoneIsTheEmptyTextOrNothing) {
    std::vector<uint8_t> before = screen;
    dirty_rect.valid = 0;
    draw_string(10, 10, nullptr);
    print_in_window(nullptr, nullptr, 0);
    text_window *w = open_text_window(nullptr, 10, 10, 40, 30, TW_MARGIN);
    ASSERT_NE(w, nullptr);
    print_in_window(w, nullptr, 0);
    put_raster_in_window(w, nullptr, 0, 0, -1, -1, 0);
    close_text_window(w);
    clear_text_window(nullptr);
    locate_cursor(nullptr, 1, 1);
    set_window_color(nullptr, 2);
    close_text_window(nullptr);
    scroll_up(nullptr, 3);
    destroy_raster(nullptr);
    EXPECT_EQ(screen, before);
    EXPECT_EQ(dirty_rect.valid, 0);
    char out[4] = "xyz";
    EXPECT_EQ(utf8_to_sjis(out, sizeof out, nullptr), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(save_raster(nullptr, &physical_screen), -1);
    EXPECT_EQ(save_raster("never-written", nullptr), -1);
    EXPECT_EQ(load_raster(nullptr), nullptr);
    EXPECT_EQ(hit_test(nullptr, 1, 1), 1);
    detach_region(nullptr, 1);
}

} // namespace
