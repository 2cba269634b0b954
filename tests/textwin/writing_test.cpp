// writing_test.cpp -- the flow of print_in_window and put_raster_in_window:
// cursor positions, line heights, breaks, scroll amounts and painted cells.
//
// Characters show here only as their painted cells (no glyph scratch exists in
// these tests), so every expectation is a set of rectangles in known colours.
#include "screen_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace textwin_test;

namespace {

struct rect {
    int x, y, w, h, v;
};

class Writing : public screen_test {
protected:
    // The window's expected picture: white, then the given rectangles in order.
    static picture expect_on_white(std::initializer_list<rect> rects) {
        picture p(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
        for (const rect &r : rects) fill_rect(p, SCREEN_WIDTH, r.x, r.y, r.w, r.h, r.v);
        return p;
    }
};

struct flow_case {
    const char *name;
    int inner_width;
    const char *text;
    int cursor_x, cursor_y, line_height;
    std::vector<rect> cells; // painted in colour 2, relative to the inner area
};

// Font 12: a single-byte character advances 6, a double-byte one 12, lines are at
// least 12 high.
TEST_F(Writing, TextFlowsBreaksAndSkipsControlCharacters) {
    const flow_case cases[] = {
        {"two letters", 200, "AB", 12, 0, 12, {{0, 0, 12, 12, 2}}},
        {"double-byte moves whole to the next line",
         20,
         "AA\x82\xa0",
         12,
         12,
         12,
         {{0, 0, 12, 12, 2}, {0, 12, 12, 12, 2}}},
        {"single-byte needs half the advance", 24, "AAAA", 24, 0, 12, {{0, 0, 24, 12, 2}}},
        {"single-byte breaks past the edge", 24, "AAAAA", 6, 12, 12, {{0, 0, 24, 12, 2}, {0, 12, 6, 12, 2}}},
        {"line feed", 200, "A\nB", 6, 12, 12, {{0, 0, 6, 12, 2}, {0, 12, 6, 12, 2}}},
        {"two line feeds leave an empty line", 200, "A\n\nB", 6, 24, 12, {{0, 0, 6, 12, 2}, {0, 24, 6, 12, 2}}},
        {"line feeds alone", 200, "\n\n", 0, 24, 0, {}},
        {"tab and carriage return draw nothing", 200, "A\tB\r", 12, 0, 12, {{0, 0, 12, 12, 2}}},
        {"control character at the edge breaks", 12, "AA\x01", 0, 12, 0, {{0, 0, 12, 12, 2}}},
        {"lead byte before the terminator", 200, "A\x82", 18, 0, 12, {{0, 0, 18, 12, 2}}},
        {"lead byte takes any trail",
         200,
         "\x81\x0a"
         "A",
         18,
         0,
         12,
         {{0, 0, 18, 12, 2}}},
        {"half-width katakana is single-byte", 200, "\xb1\xa0\xdf", 18, 0, 12, {{0, 0, 18, 12, 2}}},
        {"character wider than the area", 8, "\x82\xa0", 12, 12, 12, {{0, 12, 8, 12, 2}}},
    };
    for (const flow_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
        text_window *w = open_text_window(&physical_screen, 20, 10, c.inner_width + 8, 100, TW_MARGIN);
        ASSERT_NE(w, nullptr);
        set_window_color(w, 2);
        print_in_window(w, c.text, 0);
        EXPECT_CONTEXT_KEPT(&physical_screen, 0);
        EXPECT_EQ(w->cursor_x, c.cursor_x);
        EXPECT_EQ(w->cursor_y, c.cursor_y);
        EXPECT_EQ(w->line_height, c.line_height);
        picture expected(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
        for (const rect &r : c.cells) fill_rect(expected, SCREEN_WIDTH, 24 + r.x, 14 + r.y, r.w, r.h, r.v);
        EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
        close_text_window(w);
    }
}

TEST_F(Writing, StringsContinueWhereTheLastCallStopped) {
    text_window *w = open_text_window(&physical_screen, 0, 0, 40, 60, 0);
    ASSERT_NE(w, nullptr);
    set_window_color(w, 1);
    print_in_window(w, "AB\x82\xa0", 0);
    print_in_window(w, "CDE\nF", 0);
    picture split = screen();
    int x = w->cursor_x, y = w->cursor_y, lh = w->line_height;
    close_text_window(w);

    std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
    w = open_text_window(&physical_screen, 0, 0, 40, 60, 0);
    set_window_color(w, 1);
    print_in_window(w,
                    "AB\x82\xa0"
                    "CDE\nF",
                    0);
    EXPECT_EQ(screen(), split);
    EXPECT_EQ(w->cursor_x, x);
    EXPECT_EQ(w->cursor_y, y);
    EXPECT_EQ(w->line_height, lh);
    close_text_window(w);
}

// The string's last byte is a lead byte: the code lead * 256 is the last
// character, and nothing past the terminator is read (the buffer ends there).
TEST_F(Writing, LeadByteBeforeTheTerminatorEndsTheString) {
    char *text = static_cast<char *>(malloc(3));
    ASSERT_NE(text, nullptr);
    memcpy(text, "A\x82", 3);
    text_window *w = open_text_window(&physical_screen, 0, 0, 100, 40, 0);
    print_in_window(w, text, 1);
    EXPECT_EQ(w->cursor_x, 18);
    close_text_window(w);
    free(text);
}

// A line that would end below the inner area scrolls it up by exactly the missing
// rows; the freed rows are white and only painted cells show the background.
TEST_F(Writing, WritingBelowTheAreaScrollsByTheMissingRows) {
    text_window *w = open_text_window(&physical_screen, 8, 4, 100, 30, 0);
    ASSERT_NE(w, nullptr);
    set_window_color(w, 1);
    clear_text_window(w);
    set_window_color(w, 2);
    print_in_window(w, "A\nB\nC", 0);
    EXPECT_EQ(w->cursor_x, 6);
    EXPECT_EQ(w->cursor_y, 18); // inner height 30 - 12
    EXPECT_EQ(w->line_height, 12);
    // After the scroll by 6: A's cell rows 6..11 at 0..5, B's cell at 6..17, the
    // freed rows 24..29 white, and C's cell painted at 18..29.
    picture expected = expect_on_white(
        {{8, 4, 100, 30, 1}, {8, 28, 100, 6, 0}, {8, 4, 6, 6, 2}, {8, 10, 6, 12, 2}, {8, 22, 6, 12, 2}});
    EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);

    // A further line scrolls by a whole line.
    print_in_window(w, "\nD", 0);
    EXPECT_EQ(w->cursor_y, 18);
    expected = expect_on_white({{8, 4, 100, 30, 1}, {8, 16, 100, 18, 0}, {8, 4, 6, 18, 2}, {8, 22, 6, 12, 2}});
    EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
    close_text_window(w);
}

TEST_F(Writing, TransparentTextLeavesTheCells) {
    text_window *w = open_text_window(&physical_screen, 8, 4, 100, 40, TW_MARGIN);
    set_window_color(w, 1);
    clear_text_window(w);
    picture before = screen();
    set_window_color(w, 2);
    print_in_window(w, "AB\nCD", 7);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(w->cursor_x, 12);
    EXPECT_EQ(w->cursor_y, 12);
    close_text_window(w);
}

// An image 20 pixels high makes its line 20 high for the text after it.
TEST_F(Writing, AnImageMakesItsLineAsHighAsItself) {
    raster *img = create_raster(10, 20, nullptr);
    ASSERT_NE(img, nullptr);
    push_target(img);
    select_color(3);
    fill_box(0, 0, 10, 20);
    pop_target();
    text_window *w = open_text_window(&physical_screen, 0, 0, 200, 100, 0);
    set_window_color(w, 2);
    put_raster_in_window(w, img, 0, 0, -1, -1, 0);
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);
    EXPECT_EQ(w->cursor_x, 10);
    EXPECT_EQ(w->line_height, 20);
    print_in_window(w, "AB\nC", 0);
    EXPECT_EQ(w->cursor_x, 6);
    EXPECT_EQ(w->cursor_y, 20);
    EXPECT_EQ(w->line_height, 12);
    picture expected = expect_on_white({{0, 0, 10, 20, 3}, {10, 0, 12, 20, 2}, {0, 20, 6, 12, 2}});
    EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
    close_text_window(w);
    destroy_raster(img);
}

// sw = sh = -1 place the whole source from (sx, sy), cut to the inner area.
TEST_F(Writing, WholeSourceIsCutToTheInnerArea) {
    raster *src = create_raster(50, 40, nullptr);
    ASSERT_NE(src, nullptr);
    randomize(*src, 11);
    randomize(physical_screen, 12);
    picture before = screen();
    text_window *w = open_text_window(&physical_screen, 8, 8, 38, 28, TW_MARGIN);
    put_raster_in_window(w, src, 5, 3, -1, -1, 0);
    EXPECT_EQ(w->cursor_x, 30);
    EXPECT_EQ(w->cursor_y, 0);
    EXPECT_EQ(w->line_height, 20);
    picture expected = before;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) expected[(12 + y) * SCREEN_WIDTH + 12 + x] = pixel_of(*src, 5 + x, 3 + y);
    EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
    close_text_window(w);
    destroy_raster(src);
}

// In mode 0 an image lower than its line whitens the rest of its cell; with
// colour 0 transparent only its other pixels change.
TEST_F(Writing, LowImagesWhitenTheirCellOnlyInModeZero) {
    raster *tall = create_raster(4, 20, nullptr);
    raster *low = create_raster(8, 5, nullptr);
    ASSERT_TRUE(tall && low);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 5; ++y) set_pixel(*low, x, y, (x + y) % 2 ? 3 : 0);

    for (uint32_t mode : {0u, 0x200u}) {
        SCOPED_TRACE(mode);
        text_window *w = open_text_window(&physical_screen, 0, 0, 100, 40, 0);
        set_window_color(w, 1);
        clear_text_window(w);
        put_raster_in_window(w, tall, 0, 0, -1, -1, 0x200); // only makes the line 20 high
        EXPECT_EQ(w->line_height, 20);
        put_raster_in_window(w, low, 0, 0, -1, -1, mode);
        EXPECT_EQ(w->cursor_x, 12);
        EXPECT_EQ(w->line_height, 20);
        picture expected = expect_on_white({{0, 0, 100, 40, 1}});
        if (mode == 0) fill_rect(expected, SCREEN_WIDTH, 4, 0, 8, 20, 0);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 5; ++y)
                if (mode == 0 || pixel_of(*low, x, y) != 0) expected[y * SCREEN_WIDTH + 4 + x] = pixel_of(*low, x, y);
        EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
        close_text_window(w);
    }
    destroy_raster(tall);
    destroy_raster(low);
}

// The image's own rules: it breaks when it does not fit, the break advances by the
// line's height so far, and the scroll makes room for exactly its height.
TEST_F(Writing, ImagesBreakAndScrollByTheirOwnRules) {
    raster *img = create_raster(30, 16, nullptr);
    ASSERT_NE(img, nullptr);
    text_window *w = open_text_window(&physical_screen, 0, 0, 70, 40, 0);
    put_raster_in_window(w, img, 0, 0, -1, -1, 0);
    put_raster_in_window(w, img, 0, 0, -1, -1, 0);
    EXPECT_EQ(w->cursor_x, 60);
    put_raster_in_window(w, img, 0, 0, 20, 10, 0); // 60 + 20 > 70: next line, 16 lower
    EXPECT_EQ(w->cursor_x, 20);
    EXPECT_EQ(w->cursor_y, 16);
    EXPECT_EQ(w->line_height, 10);
    put_raster_in_window(w, img, 0, 0, -1, -1, 0); // same line, now 16 high; 16 + 16 fits in 40
    EXPECT_EQ(w->cursor_x, 50);
    EXPECT_EQ(w->cursor_y, 16);
    EXPECT_EQ(w->line_height, 16);
    put_raster_in_window(w, img, 0, 0, -1, -1, 0); // breaks to y 32; 32 + 16 > 40: scroll 8
    EXPECT_EQ(w->cursor_x, 30);
    EXPECT_EQ(w->cursor_y, 24);
    EXPECT_EQ(w->line_height, 16);
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);
    close_text_window(w);
    destroy_raster(img);
}

} // namespace
