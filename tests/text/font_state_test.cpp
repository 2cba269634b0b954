// font_state_test.cpp -- font settings and string layout: the fields set_font
// stores, the lead-byte rule, and advances that come from the settings alone.
#include "text_fixture.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace text_test;

TEST(FontSettings, SetFontStoresTheSizeInFiveFieldsAndHalfOfIt) {
    struct sample {
        int size, style, half;
    } cases[] = {{12, 0, 6}, {13, 3, 6}, {32, 1, 16}, {1, 2, 0}, {-5, 7, -2}, {40, 0, 20}, {0, 0, 0}};
    for (const sample &c : cases) {
        set_font(c.size, c.style);
        EXPECT_EQ(font_state.font_height, c.size);
        EXPECT_EQ(font_state.char_advance, c.size);
        EXPECT_EQ(font_state.full_glyph_width, c.size);
        EXPECT_EQ(font_state.half_glyph_width, c.half);
        EXPECT_EQ(font_state.font_style, c.style);
        EXPECT_EQ(font_state.window_line_height, c.size);
        EXPECT_EQ(font_state.window_char_advance, c.size);
        EXPECT_EQ(font_advance(), c.size);
        EXPECT_EQ(font_height_of(), c.size);
    }
    // set_font(0, 0) puts every field back to 0.
    const vur_font_state zero{};
    EXPECT_EQ(std::memcmp(&font_state, &zero, sizeof zero), 0);
}

using Strings = screen_test;

TEST_F(Strings, TheSampleTextAdvancesByTheSettings) {
    // 7 single-byte and 10 double-byte characters.  The last is double-byte, so
    // its cell's right edge is the end of the string; the reported box reaches
    // further by the slant of the top row and the bold column.
    struct sample {
        int size, advance;
    } cases[] = {{12, 162}, {16, 216}, {24, 324}};
    for (const sample &c : cases)
        for (int style = 0; style < 4; ++style) {
            set_font(c.size, style);
            wipe();
            draw_string(30, 100, sample_text);
            const int beyond = ((style & FONT_ITALIC) ? (c.size - 1) / 4 : 0) + ((style & FONT_BOLD) ? 1 : 0);
            EXPECT_EQ(dirty(), (dirty_box{31, 100, 30 + c.advance + beyond, 100 + c.size - 1}))
                << c.size << " " << style;
        }
}

TEST_F(Strings, AStringIsItsCharactersDrawnOneAfterAnother) {
    set_font(12, 3);
    const pixel_set whole = ink_of([] {
        draw_string(20, 40,
                    "Vu\x8E\x9A"
                    "r");
    });
    const pixel_set pieces = ink_of([] {
        draw_char(20, 40, 'V');
        draw_char(26, 40, 'u');
        draw_char(32, 40, 0x8E9A);
        draw_char(44, 40, 'r');
    });
    EXPECT_EQ(whole, pieces);
    EXPECT_FALSE(whole.empty());
}

TEST_F(Strings, TheLeadByteRule) {
    // A lead byte joins the next byte into one character that advances the full
    // size; any other byte advances half.  "bA" therefore ends at x + 13 when b
    // leads (one character, 0xbb41) and at x + 6 + 13 when it does not.
    set_font(13, 0);
    struct sample {
        unsigned char byte;
        bool leads;
    } cases[] = {{0x80, false}, {0xA0, false}, {0xA1, false}, {0xDF, false}, {0xFD, false}, {0xFF, false},
                 {0x7F, false}, {0x81, true},  {0x9F, true},  {0xE0, true},  {0xFC, true}};
    for (const sample &c : cases) {
        const char text[3] = {(char)c.byte, 'A', 0};
        wipe();
        draw_string(10, 10, text);
        EXPECT_EQ(dirty().max_x, c.leads ? 10 + 13 : 10 + 6 + 13) << std::hex << (int)c.byte;
    }
}

TEST_F(Strings, ALeadByteTakesAnyTrailByte) {
    // 0x81 0x0A is one character, 0x810A: the line feed is not seen.
    set_font(12, 0);
    const pixel_set joined = ink_of([] {
        draw_string(10, 10,
                    "\x81\x0A"
                    "F");
    });
    EXPECT_EQ(dirty().max_x, 10 + 12 + 12);
    EXPECT_EQ(joined, ink_of([] {
                  draw_char(10, 10, 0x810A);
                  draw_char(22, 10, 'F');
              }));
}

TEST_F(Strings, ALeadByteBeforeTheTerminatorEndsTheString) {
    // The string sits at the very end of a page whose next page cannot be read:
    // nothing after the terminator may be touched.
    const long page = sysconf(_SC_PAGESIZE);
    char *pages = (char *)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    char *text = pages + page - 3;
    std::memcpy(text, "F\x82", 3); // 'F', lead byte 0x82, terminator
    set_font(12, 0);
    const pixel_set drawn = ink_of([&] { draw_string(10, 10, text); });
    // 'F' advances 6; the lone lead byte is the code 0x8200 and advances 12.
    EXPECT_EQ(dirty(), (dirty_box{11, 10, 10 + 6 + 12, 21}));
    EXPECT_EQ(drawn, ink_of([] {
                  draw_char(10, 10, 'F');
                  draw_char(16, 10, 0x8200);
              }));
    munmap(pages, 2 * page);
}

TEST_F(Strings, ControlBytesAreCharactersLikeAnyOther) {
    set_font(12, 0);
    wipe();
    draw_string(10, 10, "\n");
    EXPECT_EQ(dirty(), (dirty_box{11, 10, 22, 21})); // one cell, code 0x0A
    wipe();
    draw_string(10, 10, "\t\n");
    EXPECT_EQ(dirty().max_x, 10 + 6 + 12); // the second starts half a size on
}

TEST_F(Strings, AnEmptyStringDrawsAndReportsNothing) {
    set_font(12, 0);
    draw_string(10, 10, "");
    EXPECT_FALSE(dirty_rect.valid);
    EXPECT_TRUE(inked().empty());
}

TEST_F(Strings, AtSize0NothingIsDrawnAndXDoesNotMove) {
    set_font(0, 0);
    draw_string(10, 10, sample_text);
    EXPECT_TRUE(inked().empty());
    // Every character reported (x + 1, y) and (x, y - 1) at the same x.
    EXPECT_EQ(dirty(), (dirty_box{10, 9, 11, 10}));
}

} // namespace
