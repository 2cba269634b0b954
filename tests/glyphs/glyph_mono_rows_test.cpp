// glyph_mono_rows_test.cpp -- cells copied from FreeType's monochrome rows eight
// pixels at a time hold what the pixel-by-pixel copy (the one that also measures
// the ink's extent) gives, at every size a cell can be cached in and at some
// larger ones, for glyphs that reach past their cells' edges as well.
#include "platform/glyphs/glyph_font.h"

#include <gtest/gtest.h>

namespace {

using namespace vur_glyphs;

TEST(GlyphMonoRows, CellsCopiedByBytesMatchTheCopyByPixels) {
    std::string error, warning;
    const std::string file = find_font_file(error, warning);
    ASSERT_FALSE(file.empty()) << error;
    font_face *face = open_font_face(file, error);
    ASSERT_NE(face, nullptr) << error;
    // Latin with descenders and wide letters, half-width kana, kana, kanji,
    // box drawing (ink on every edge), a full-width space.
    const unsigned codes[] = {'g', 'W', 'j', '@', 0xB1, 0xDF, 0x82A0, 0x8E9A, 0x91CC, 0x84A9, 0x889F, 0x8140};
    for (int h = 1; h <= 70; ++h)
        for (unsigned code : codes) {
            glyph_cell by_bytes, by_pixels;
            glyph_ink_box ink;
            rasterize_cell(face, h, code, by_bytes);
            rasterize_cell(face, h, code, by_pixels, &ink);
            ASSERT_EQ(by_bytes.bits, by_pixels.bits) << "height " << h << " code " << std::hex << code;
        }
    for (int h : {100, 257, 600}) {
        glyph_cell by_bytes, by_pixels;
        glyph_ink_box ink;
        rasterize_cell(face, h, 0x8E9A, by_bytes);
        rasterize_cell(face, h, 0x8E9A, by_pixels, &ink);
        EXPECT_EQ(by_bytes.bits, by_pixels.bits) << "height " << h;
    }
    close_font_face(face);
}

} // namespace
