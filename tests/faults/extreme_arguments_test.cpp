// extreme_arguments_test.cpp -- arguments at the ends of the int range that the
// fuzzers met, each kept as a case: the call must neither crash nor invoke
// undefined behaviour (this matters in the sanitizer build) and must change
// nothing outside the target.
#include "host/host.h"

#include <vur.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

struct ExtremeArguments : ::testing::Test {
    // The target in the middle of a larger buffer, so that stray writes show.
    std::vector<uint8_t> memory = std::vector<uint8_t>(3 * 16 * 40, 0x5A);
    raster target{0, 16, 64, 40, memory.data() + 16 * 40};

    static void SetUpTestSuite() { make_glyph_scratch(NULL); }
    void SetUp() override {
        ASSERT_NE(glyph_bits, nullptr);
        draw_target = &target;
        target_stack.count = 0;
        view_origin = vur_point{0, 0};
        select_color(3);
    }
    void TearDown() override { set_font(0, 0); }
    void expect_outside_untouched() {
        for (size_t i = 0; i < 16 * 40; ++i) ASSERT_EQ(memory[i], 0x5A) << "before the target, byte " << i;
        for (size_t i = 2 * 16 * 40; i < memory.size(); ++i) ASSERT_EQ(memory[i], 0x5A) << "after, byte " << i;
    }
};

// set_font stores any size; the font made from the most negative one must not be
// negated as an int when the character is rendered.
TEST_F(ExtremeArguments, TheMostNegativeFontSizeDrawsWithoutOverflow) {
    for (int size : {INT_MIN, INT_MIN + 1, -1, INT_MAX}) {
        SCOPED_TRACE(size);
        set_font(size, FONT_BOLD | FONT_ITALIC);
        draw_char(3, 4, 'A');
        draw_char_rotated(10, 10, 0x82A0, 1);
        draw_string(0, 0, "ab\x82\xa0");
        expect_outside_untouched();
    }
}

// A window at an x that is not a multiple of 4 draws `x mod 4` columns into its
// view; with the cursor at the far right of the int range and an advance so
// negative that the line does not break, that shift must not overflow.  The glyph
// scratch is not needed for it (the character cells and the blit are enough), so
// these cases run without it.
struct CursorAtTheEndOfTheRange : ::testing::Test {
    std::vector<uint8_t> memory = std::vector<uint8_t>(3 * 16 * 40, 0x5A);
    raster target{0, 16, 64, 40, memory.data() + 16 * 40};
    uint8_t tile_bytes[8] = {0xE4, 0x1B, 0xE4, 0x1B, 0xE4, 0x1B, 0xE4, 0x1B};
    raster tile{0, 1, 4, 8, tile_bytes};
    void SetUp() override {
        draw_target = &target;
        target_stack.count = 0;
        view_origin = vur_point{0, 0};
        select_color(3);
    }
    void TearDown() override { set_font(0, 0); }
};

TEST_F(CursorAtTheEndOfTheRange, WritingWithANegativeAdvanceDoesNotOverflowTheShift) {
    for (int transparent : {0, 1}) {
        text_window *w = open_text_window(&target, 5, 3, 50, 30, 0);
        ASSERT_NE(w, nullptr);
        set_font(INT_MIN, 0);
        locate_cursor(w, INT_MAX, 0);
        print_in_window(w, "\x82\xa0", transparent);
        close_text_window(w);
    }
}

TEST_F(CursorAtTheEndOfTheRange, APutRasterWithASizeFromAFarSourceColumnDoesNotOverflowTheShift) {
    text_window *w = open_text_window(&target, 5, 3, 50, 30, 0);
    ASSERT_NE(w, nullptr);
    locate_cursor(w, INT_MAX, 0);
    put_raster_in_window(w, &tile, INT_MAX, 0, -1, 4, 0);
    close_text_window(w);
}

} // namespace
