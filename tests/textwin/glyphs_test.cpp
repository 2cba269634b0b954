// glyphs_test.cpp -- text windows with the platform's glyphs: characters land
// where draw_char would put them at the cursor, in the current colour, over
// painted or untouched cells, and never outside the inner area.
#include "screen_fixture.h"

#include <cstring>

using namespace textwin_test;

namespace {

class Glyphs : public screen_test {
protected:
    // The screen after drawing `draw` on a white screen.
    template <class F>
    picture drawn(F &&draw) {
        std::memset(screen_bytes.data(), 0, screen_bytes.size());
        draw();
        return screen();
    }
};

// "AB" in a fresh window: A at inner (0, 0), B at inner (6, 0), each as draw_char
// draws it there.
TEST_F(Glyphs, CharactersLandAtTheCursor) {
    const picture direct = drawn([] {
        draw_char(24, 14, 'A');
        draw_char(30, 14, 'B');
        draw_char(36, 14, 0x82a0);
    });
    int ink = 0;
    for (int v : direct) ink += v != 0;
    ASSERT_GT(ink, 10) << "the font draws nothing";
    const picture windowed = drawn([] {
        text_window *w = open_text_window(&physical_screen, 20, 10, 100, 50, TW_MARGIN);
        print_in_window(w, "AB\x82\xa0", 1);
        EXPECT_EQ(w->cursor_x, 24);
        close_text_window(w);
    });
    EXPECT_EQ(first_difference(windowed, direct, SCREEN_WIDTH), "");
}

TEST_F(Glyphs, SplitStringsDrawLikeOneString) {
    auto in_pieces = [](std::initializer_list<const char *> pieces) {
        return [pieces] {
            text_window *w = open_text_window(&physical_screen, 9, 3, 61, 40, TW_MARGIN | TW_FRAME);
            set_window_color(w, 1);
            clear_text_window(w);
            for (const char *p : pieces) print_in_window(w, p, 0);
            close_text_window(w);
        };
    };
    const picture whole = drawn(in_pieces({"Hello \x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd world\nand more"}));
    const picture split =
        drawn(in_pieces({"Hello \x82\xb1\x82\xf1", "\x82\xc9\x82\xbf\x82\xcd wo", "rld\n", "and more"}));
    EXPECT_EQ(first_difference(split, whole, SCREEN_WIDTH), "");
}

// Opaque text paints each cell in the background first; transparent text leaves
// the cell and adds only the ink, in the current colour.
TEST_F(Glyphs, TransparentTextAddsOnlyInk) {
    for (int color : {3, 1}) {
        SCOPED_TRACE(color);
        std::memset(screen_bytes.data(), 0, screen_bytes.size());
        text_window *w = open_text_window(&physical_screen, 0, 0, 200, 40, 0);
        set_window_color(w, 2);
        clear_text_window(w);
        select_color(color);
        print_in_window(w, "WM\x82\xa0", 1);
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                ASSERT_TRUE(at(x, y) == 2 || at(x, y) == color) << x << "," << y;
                ink += at(x, y) == color;
            }
        EXPECT_GT(ink, 10);

        set_window_color(w, 0);
        locate_cursor(w, 0, 0);
        print_in_window(w, "WM\x82\xa0", 0);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                bool cell = x < 24 && y < 12;
                int v = at(x, y);
                ASSERT_TRUE(cell ? (v == 0 || v == color) : v == 2) << x << "," << y;
            }
        close_text_window(w);
    }
}

// Bold italic glyphs at a cursor left of and below the area, at every x mod 4,
// set nothing outside the inner area.
TEST_F(Glyphs, NothingIsDrawnOutsideTheInnerArea) {
    for (int d = 0; d < 4; ++d) {
        for (int cx : {-9, -3, 0, 50}) {
            SCOPED_TRACE(testing::Message() << "x mod 4 " << d << " cursor x " << cx);
            std::memset(screen_bytes.data(), 0, screen_bytes.size());
            text_window *w = open_text_window(&physical_screen, 100 + d, 30, 64, 40, TW_MARGIN);
            set_font(24, FONT_BOLD | FONT_ITALIC);
            locate_cursor(w, cx, -7);
            print_in_window(w, "\x81\xa1W\x81\xa1", 1);
            locate_cursor(w, cx, 30);
            print_in_window(w, "\x81\xa1W\x81\xa1", 1);
            close_text_window(w);
            int ink = 0;
            for (int y = 0; y < SCREEN_HEIGHT; ++y)
                for (int x = 0; x < SCREEN_WIDTH; ++x)
                    if (at(x, y)) {
                        ++ink;
                        ASSERT_TRUE(x >= 104 + d && x < 104 + d + 56 && y >= 34 && y < 34 + 32) << x << "," << y;
                    }
            EXPECT_GT(ink, 0);
        }
    }
}

// A string written in one call, whose characters on a line go in as one run,
// against the same characters written one call each: the same pixels (cells
// painted over the ink of the characters before them, ink cut at the area's
// edge), the same dirty rectangle and the same cursor.  Seeded cases over
// sizes, styles, colours (invert mode too), window backgrounds, transparency,
// places at every x mod 4, line breaks, scrolls, and windows on the screen
// and on a raster apart from it.
TEST_F(Glyphs, AStringDrawsWhatItsCharactersDrawOneCallEach) {
    static uint8_t apart_bytes[64 * 200];
    raster apart{0, 64, 256, 200, apart_bytes};
    static const unsigned pieces[] = {'A', 'W', '|', ' ', 0xA6, 0x8E9A, 0x91CC, 0x84A9, 0x82A0, 0x8140, '\n', 0x01};
    std::mt19937 rng(20270104);
    for (int n = 0; n < 600; ++n) {
        const bool on_screen = rng() % 4 != 0;
        raster *parent = on_screen ? &physical_screen : &apart;
        const int wx = int(rng() % 120), wy = int(rng() % 100), ww = 20 + int(rng() % 130), wh = 10 + int(rng() % 90);
        const unsigned flags = rng() % 2 ? TW_MARGIN : 0;
        const int size = rng() % 8 ? 1 + int(rng() % 32) : 33 + int(rng() % 6), style = int(rng() % 4);
        const int colour = int(rng() % 5), background = int(rng() % 4), transparent = int(rng() % 3 == 0);
        std::string text;
        for (int i = 0, count = 1 + int(rng() % 30); i < count; ++i) {
            const unsigned piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            if (piece > 0xFF) text += char(piece >> 8);
            text += char(piece & 0xFF);
        }
        const unsigned seed = rng();
        const int cx = int(rng() % 40), cy = int(rng() % 60);

        struct result {
            picture pixels;
            vur_dirty_rect dirty;
            int cursor_x, cursor_y, line_height;
        };
        const auto write = [&](bool one_call) {
            randomize(physical_screen, seed);
            randomize(apart, seed + 1);
            set_font(size, style);
            text_window *w = open_text_window(parent, wx, wy, ww, wh, flags);
            if (!w) return result{};
            set_window_color(w, background);
            locate_cursor(w, cx, cy);
            select_color(colour);
            dirty_rect = vur_dirty_rect{0, 0, 0, 0, 0};
            if (one_call) {
                print_in_window(w, text.c_str(), transparent);
            } else {
                for (size_t i = 0; i < text.size();) {
                    const unsigned char b = (unsigned char)text[i];
                    const size_t bytes = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
                    print_in_window(w, text.substr(i, bytes).c_str(), transparent);
                    i += bytes;
                }
            }
            result r{picture_of(*parent), dirty_rect, w->cursor_x, w->cursor_y, w->line_height};
            select_color(3);
            close_text_window(w);
            return r;
        };
        const result whole = write(true), apart_calls = write(false);
        const std::string where = "case " + std::to_string(n) + ": size " + std::to_string(size) + " style " +
                                  std::to_string(style) + " colour " + std::to_string(colour) + " background " +
                                  std::to_string(background) + " transparent " + std::to_string(transparent);
        ASSERT_EQ(first_difference(whole.pixels, apart_calls.pixels, parent->width), "") << where;
        ASSERT_EQ(whole.dirty.valid, apart_calls.dirty.valid) << where;
        if (whole.dirty.valid) {
            EXPECT_EQ(whole.dirty.min_x, apart_calls.dirty.min_x) << where;
            EXPECT_EQ(whole.dirty.max_x, apart_calls.dirty.max_x) << where;
            EXPECT_EQ(whole.dirty.min_y, apart_calls.dirty.min_y) << where;
            EXPECT_EQ(whole.dirty.max_y, apart_calls.dirty.max_y) << where;
        }
        EXPECT_EQ(whole.cursor_x, apart_calls.cursor_x) << where;
        EXPECT_EQ(whole.cursor_y, apart_calls.cursor_y) << where;
        EXPECT_EQ(whole.line_height, apart_calls.line_height) << where;
    }
}

} // namespace
