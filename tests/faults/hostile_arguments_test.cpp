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
#include <functional>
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

namespace {

// The ends of the int range, values around zero and the screen's edges.
const int hostile[] = {INT_MIN, INT_MIN + 1, -100000, -33, -1,  0,      1,           31,
                       33,      239,         240,     639, 640, 100000, INT_MAX - 1, INT_MAX};

// Every public drawing, text, text window and region call, each int argument in
// turn taking every hostile value while the others keep an ordinary one, and then
// all of them the same hostile value; on the screen, on a small raster, on a
// view of it and with no target at all (as before init_graphics).  The sanitizers see every read and write outside a buffer and every
// overflow; the memory around the small raster must keep its pattern.
TEST_F(HostileArguments, EveryCallTakesEveryHostileValue) {
    // The small raster lies in the middle of a guarded block.
    std::vector<uint8_t> block(3 * 10 * 30, 0xA5);
    raster small{0, 10, 37, 30, block.data() + 10 * 30};
    raster view;
    ASSERT_EQ(make_view(&small, 5, 3, 28, 20, &view), &view);
    raster *image = create_raster(13, 9, nullptr);
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < image->stride * image->height; ++i) image->pixels[i] = static_cast<uint8_t>(i * 29);

    using call = std::function<void(const int *)>; // the arguments a[0..5]
    struct named {
        const char *name;
        int count;
        call run;
    };
    const std::vector<named> calls = {
        {"select_color", 1, [](const int *a) { select_color(a[0]); }},
        {"mark_dirty", 2, [](const int *a) { mark_dirty(a[0], a[1]); }},
        {"plot", 2, [](const int *a) { plot(a[0], a[1]); }},
        {"plot_color", 3, [](const int *a) { plot_color(a[0], a[1], a[2]); }},
        {"read_pixel", 2, [](const int *a) { read_pixel(a[0], a[1]); }},
        {"plot_quiet", 2, [](const int *a) { plot_quiet(a[0], a[1]); }},
        {"draw_line", 4, [](const int *a) { draw_line(a[0], a[1], a[2], a[3]); }},
        {"draw_span", 3, [](const int *a) { draw_span(a[0], a[1], a[2]); }},
        {"draw_box", 4, [](const int *a) { draw_box(a[0], a[1], a[2], a[3]); }},
        {"fill_box", 4, [](const int *a) { fill_box(a[0], a[1], a[2], a[3]); }},
        {"blit", 6,
         [&](const int *a) {
             for (uint32_t mode : {0u, BLIT_TILE, BLIT_TRANSPARENT | 2u, BLIT_TILE | BLIT_TRANSPARENT})
                 blit(nullptr, a[0], a[1], image, a[2], a[3], a[4], a[5], mode);
         }},
        {"blit from the target", 6,
         [](const int *a) { blit(nullptr, a[0], a[1], nullptr, a[2], a[3], a[4], a[5], 0); }},
        {"make_view", 4,
         [](const int *a) {
             raster v;
             if (make_view(nullptr, a[0], a[1], a[2], a[3], &v)) {
                 push_target(&v);
                 fill_box(0, 0, INT_MAX, INT_MAX);
                 pop_target();
             }
             destroy_raster(make_view(nullptr, a[0], a[1], a[2], a[3], nullptr));
         }},
        {"create_raster", 2, [](const int *a) { destroy_raster(create_raster(a[0] % 4096, a[1] % 4096, nullptr)); }},
        {"set_font and draw_string", 3,
         [](const int *a) {
             set_font(a[0], 3);
             draw_string(a[1], a[2], "W\x82\xa0g");
             font_advance();
             font_height_of();
         }},
        {"draw_char", 3,
         [](const int *a) {
             set_font(a[2] % 64, 3);
             draw_char(a[0], a[1], static_cast<unsigned>(a[2]));
         }},
        {"draw_char_rotated", 4,
         [](const int *a) {
             set_font(a[2] % 64, 3);
             draw_char_rotated(a[0], a[1], 0x82A0, a[3]);
         }},
        {"draw_char_clipped", 6,
         [](const int *a) {
             set_font(24, 3);
             draw_char_clipped(a[0], a[1], 0x82A0, a[2], a[3], a[4], a[5]);
         }},
        {"utf8_to_sjis", 1,
         [](const int *a) {
             char out[8];
             int size = a[0] < 0 ? a[0] : a[0] % 9; // never more than out holds
             utf8_to_sjis(size > 0 ? out : nullptr, size > 0 ? size : 0, "a\xe3\x81\x82\xff");
             utf8_to_sjis(nullptr, size, "abc");
         }},
        {"text window", 6,
         [&](const int *a) {
             // With no target nothing bounds the rectangle, and a saved background
             // of INT_MAX x INT_MAX is a request the sanitizers' allocator ends the
             // program for, where the C library's returns none.
             unsigned flags = TW_MARGIN | TW_FRAME | (draw_target ? TW_SAVE_BACKGROUND : 0u);
             text_window *w = open_text_window(nullptr, a[0], a[1], a[2], a[3], flags);
             if (!w) w = open_text_window(nullptr, 2, 1, 20, 15, TW_MARGIN | TW_FRAME);
             ASSERT_NE(w, nullptr);
             set_font(a[4] % 64, 3);
             set_window_color(w, a[5]);
             clear_text_window(w);
             locate_cursor(w, a[4], a[5]);
             print_in_window(w, "ab\x82\xa0\n\x82\xa0\x82", a[5]);
             put_raster_in_window(w, image, a[0], a[1], a[2], a[3], static_cast<uint32_t>(a[4]));
             close_text_window(w);
         }},
        {"scroll_up", 1, [](const int *a) { scroll_up(draw_target, a[0]); }},
        {"regions", 6,
         [](const int *a) {
             region *r = new_region_ex(a[0], a[1], a[2], a[3], a[4], a[5], a[4]);
             region *child = new_region(a[1], a[0], a[3], a[2], a[5]);
             attach_region(nullptr, r);
             attach_region(r, child);
             hit_test(r, a[4], a[5]);
             hit_test(region_root, a[5], a[4]);
             detach_region(child, 1);
             detach_region(r, 0); // kept by the caller: attached again, then released
             attach_region(nullptr, r);
             detach_region(r, 1);
         }},
    };

    const int ordinary[6] = {3, 2, 7, 5, 4, 6};
    region *root = new_region(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, NO_CODE);
    ASSERT_NE(root, nullptr);
    region_root = root;
    for (raster *target : {&physical_screen, &small, &view, static_cast<raster *>(nullptr)}) {
        for (const named &c : calls) {
            SCOPED_TRACE(c.name);
            int a[6];
            for (int slot = 0; slot <= c.count; ++slot) {
                for (int v : hostile) {
                    for (int i = 0; i < 6; ++i) a[i] = slot == c.count || i == slot ? v : ordinary[i];
                    draw_target = target;
                    target_stack.count = 0;
                    view_origin = vur_point{0, 0};
                    select_color(static_cast<int>(static_cast<unsigned>(v) % 5));
                    c.run(a);
                    ASSERT_EQ(target_stack.count, 0) << "value " << v;
                }
            }
        }
        for (size_t i = 0; i < 10 * 30; ++i) ASSERT_EQ(block[i], 0xA5) << "before the small raster, byte " << i;
        for (size_t i = 2 * 10 * 30; i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5) << "after it, byte " << i;
    }
    detach_region(root, 1);
    reset_regions(); // a new root
    detach_region(region_root, 1);
    region_root = nullptr;
    destroy_raster(image);
}

} // namespace
