// glyph_copy_test.cpp -- the glyph copies: where the upright glyph lands, and how
// italic, bold, clipping and the four turns derive from it.  The shapes are the
// font's; the tests compare each variant with the upright glyph, not with
// pictures of letters.
#include "text_fixture.h"

#include "text/glyph_copy.h"

#include <string>

namespace {

using namespace text_test;

using GlyphCopy = screen_test;

const unsigned kanji = 0x8E9A; // 字
const unsigned kana = 0x82D3;  // ふ

// The scratch's lit pixels for the last rendered glyph, as screen pixels of an
// upright copy at (x, y).
pixel_set scratch_at(int x, int y, int rows, int cols) {
    pixel_set s;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (glyph_bits[r * GLYPH_SCRATCH_WIDTH + c]) s.insert({x + 1 + c, y + r});
    return s;
}

TEST_F(GlyphCopy, UprightGlyphIsTheScratchWithColumn0AtXPlus1) {
    struct sample {
        int size;
        unsigned code;
    } cases[] = {{12, 'F'}, {12, kanji}, {16, kana}, {24, 'g'}, {32, kanji}, {13, kanji}, {7, 'A'}};
    for (const sample &c : cases) {
        set_font(c.size, 0);
        const pixel_set drawn = ink_of([&] { draw_char(100, 50, c.code); });
        const int cols = c.code <= 0xFF ? c.size / 2 : c.size;
        EXPECT_FALSE(drawn.empty()) << c.size << " " << std::hex << c.code;
        EXPECT_EQ(drawn, scratch_at(100, 50, c.size, cols)) << c.size << " " << std::hex << c.code;
        for (const pixel &p : drawn) {
            EXPECT_GE(p.first, 101);
            EXPECT_LE(p.first, 100 + cols);
        }
    }
}

TEST_F(GlyphCopy, NothingAtColumn0ForX0) {
    set_font(16, 0);
    // A vertical bar rendered at the cell's left edge still starts at column 1.
    const pixel_set drawn = ink_of([] {
        draw_char(0, 0, 0x8150 /* ￣ */);
        draw_char(0, 20, '|');
        draw_char(0, 40, kanji);
    });
    for (const pixel &p : drawn) EXPECT_GE(p.first, 1);
}

TEST_F(GlyphCopy, ItalicShiftsRowsByAQuarterPixelPerRowAboveTheBottom) {
    // Top row shift and the rows that stay: 12 gives 2 at the top, 24 gives 5, 32 gives 7.
    struct sample {
        int size, top_shift;
    } cases[] = {{12, 2}, {16, 3}, {24, 5}, {32, 7}};
    for (const sample &c : cases) {
        for (unsigned code : {kanji, unsigned('W')}) {
            set_font(c.size, 0);
            const pixel_set upright = ink_of([&] { draw_char(60, 40, code); });
            set_font(c.size, FONT_ITALIC);
            const pixel_set italic = ink_of([&] { draw_char(60, 40, code); });
            pixel_set expected;
            for (const pixel &p : upright) {
                const int row = p.second - 40;
                expected.insert({p.first + (c.size - 1 - row) / 4, p.second});
            }
            EXPECT_EQ(italic, expected) << c.size << " " << std::hex << code;
            EXPECT_EQ((c.size - 1) / 4, c.top_shift);
        }
    }
}

TEST_F(GlyphCopy, BoldAddsTheRightHandNeighbour) {
    for (int size : {12, 24, 32}) {
        set_font(size, 0);
        const pixel_set upright = ink_of([&] { draw_char(200, 30, kanji); });
        set_font(size, FONT_BOLD);
        const pixel_set bold = ink_of([&] { draw_char(200, 30, kanji); });
        EXPECT_EQ(bold, united(upright, moved(upright, 1, 0))) << size;

        set_font(size, FONT_ITALIC);
        const pixel_set italic = ink_of([&] { draw_char(200, 30, kanji); });
        set_font(size, FONT_ITALIC | FONT_BOLD);
        const pixel_set both = ink_of([&] { draw_char(200, 30, kanji); });
        EXPECT_EQ(both, united(italic, moved(italic, 1, 0))) << size;
    }
}

TEST_F(GlyphCopy, BoldInTheLastColumnReachesOneFurther) {
    // The box-drawing line ─ reaches the cell's last column; bold goes one past.
    set_font(16, 0);
    const pixel_set upright = ink_of([] { draw_char(10, 10, 0x849F); });
    set_font(16, FONT_BOLD);
    const pixel_set bold = ink_of([] { draw_char(10, 10, 0x849F); });
    int upright_right = 0, bold_right = 0;
    for (const pixel &p : upright) upright_right = std::max(upright_right, p.first);
    for (const pixel &p : bold) bold_right = std::max(bold_right, p.first);
    EXPECT_EQ(upright_right, 10 + 16);
    EXPECT_EQ(bold_right, 10 + 17);
}

TEST_F(GlyphCopy, BoldInInvertModeInvertsTwiceWhereTheLeftNeighbourIsLit) {
    set_font(16, 0);
    const pixel_set upright = ink_of([] { draw_char(40, 40, kanji); });
    const pixel_set shifted = moved(upright, 1, 0);
    select_color(2); // a dark grey ground: inverted pixels turn light grey
    wipe();
    fill_box(30, 30, 40, 40);
    dirty_rect.valid = 0;
    select_color(INVERT_MODE);
    set_font(16, FONT_BOLD);
    draw_char(40, 40, kanji);
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 70; ++x) {
            const bool once = upright.count({x, y}) != shifted.count({x, y});
            EXPECT_EQ(read_pixel(x, y), once ? 1 : 2) << x << "," << y;
        }
}

TEST_F(GlyphCopy, CodesCountByTheirLow16Bits) {
    set_font(12, 0);
    const pixel_set plain = ink_of([] { draw_char(20, 20, 'A'); });
    EXPECT_EQ(ink_of([] { draw_char(20, 20, 0x10041); }), plain);
    EXPECT_EQ(ink_of([] { draw_char(20, 20, 0xFFFF8E9Au); }), ink_of([] { draw_char(20, 20, kanji); }));
}

TEST_F(GlyphCopy, ACodeAbove0xffGoesToThePlatformAsTwoBytes) {
    // 0x4142 is no double-byte character: the platform draws "A" then "B" in the
    // scratch, and the copy takes the full width, so both show.
    set_font(12, 0);
    const pixel_set a = ink_of([] { draw_char(20, 20, 'A'); });
    const pixel_set b = ink_of([] { draw_char(26, 20, 'B'); });
    EXPECT_EQ(ink_of([] { draw_char(20, 20, 0x4142); }), united(a, b));
}

TEST_F(GlyphCopy, BeforeSetFontOrAtSize0NothingIsDrawn) {
    set_font(0, 0);
    EXPECT_TRUE(ink_of([] {
                    draw_char(10, 10, kanji);
                    draw_char_clipped(10, 10, kanji, 0, 0, 640, 240);
                    draw_char_rotated(10, 10, kanji, 1);
                }).empty());
    set_font(-4, 3);
    EXPECT_TRUE(ink_of([] { draw_char(10, 10, kanji); }).empty());
}

TEST_F(GlyphCopy, WithoutTheGlyphScratchNothingIsTouchedOrReported) {
    set_font(16, 0);
    HDC kept = glyph_dc;
    glyph_dc = NULL;
    const std::vector<uint8_t> before = screen();
    draw_char(10, 10, kanji);
    draw_char_clipped(10, 10, kanji, 0, 0, 640, 240);
    draw_char_rotated(10, 10, kanji, 3);
    glyph_dc = kept;
    EXPECT_EQ(screen(), before);
    EXPECT_FALSE(dirty_rect.valid);
}

TEST_F(GlyphCopy, SizesAbove32CopyAtMostTheScratch) {
    // 40 rows and 40 columns are asked for; 32 of each exist.  The slant still
    // counts rows from the font's height.
    for (int style : {0, FONT_ITALIC | FONT_BOLD}) {
        set_font(40, style);
        const pixel_set drawn = ink_of([] { draw_char(100, 100, kanji); });
        const int reach = 31 + ((style & FONT_ITALIC) ? 39 / 4 : 0) + ((style & FONT_BOLD) ? 1 : 0);
        for (const pixel &p : drawn) {
            EXPECT_GE(p.first, 101);
            EXPECT_LE(p.first, 101 + reach);
            EXPECT_GE(p.second, 100);
            EXPECT_LE(p.second, 131);
        }
        draw_char_clipped(100, 100, kanji, 0, 0, 640, 240);
        for (int d = 0; d < 4; ++d) draw_char_rotated(100, 100, kanji, d);
    }
}

TEST_F(GlyphCopy, ASizeTooLargeToRenderShowsNoEarlierGlyph) {
    // The scratch is not cleared between characters; a size that the platform
    // renders no glyph for must still leave it blank, not holding the last one.
    for (int size : {2049, 1 << 20, INT32_MAX}) {
        set_font(16, 0);
        ASSERT_FALSE(ink_of([] { draw_char(100, 100, kanji); }).empty());
        set_font(size, 0);
        EXPECT_TRUE(ink_of([] { draw_char(100, 100, kanji); }).empty()) << size;
        EXPECT_TRUE(ink_of([] { draw_char_clipped(100, 100, 'A', 0, 0, 640, 240); }).empty()) << size;
    }
}

// ---- clipping ----------------------------------------------------------------

struct clip_rect {
    int left, top, right, bottom;
};

TEST_F(GlyphCopy, ClippedCopyIsTheFullCopyCutToTheRectangle) {
    // At (100, 50) a 16 px character covers rows 50..65 and columns from 101 to
    // 116 plus the slant (3) and the bold column.  ┼ inks every edge of its cell,
    // so rectangles one pixel short of the glyph on any side cut ink off.
    const clip_rect fixed[] = {
        {0, 0, 640, 240},     // everything
        {101, 50, 109, 58},   // the top-left quarter
        {109, 58, 200, 200},  // the bottom-right quarter
        {104, 0, 105, 240},   // one column
        {0, 57, 640, 58},     // one row
        {300, 200, 310, 210}, // misses the glyph
        {110, 60, 110, 70},   // empty
        {120, 60, 100, 50},   // reversed
    };
    for (unsigned code : {kanji, 0x84A9u /* ┼ */})
        for (int style = 0; style < 4; ++style) {
            const int right = 117 + ((style & FONT_ITALIC) ? 3 : 0) + ((style & FONT_BOLD) ? 1 : 0);
            std::vector<clip_rect> rects(std::begin(fixed), std::end(fixed));
            for (int d : {0, 1, -1}) {
                // The glyph's own box, and each side moved in or out by one.
                rects.push_back({101 + d, 50, right, 66});
                rects.push_back({101, 50 + d, right, 66});
                rects.push_back({101, 50, right - d, 66});
                rects.push_back({101, 50, right, 66 - d});
            }
            set_font(16, style);
            const pixel_set full = ink_of([&] { draw_char(100, 50, code); });
            for (const clip_rect &r : rects) {
                pixel_set expected;
                for (const pixel &p : full)
                    if (p.first >= r.left && p.first < r.right && p.second >= r.top && p.second < r.bottom)
                        expected.insert(p);
                const pixel_set clipped =
                    ink_of([&] { draw_char_clipped(100, 50, code, r.left, r.top, r.right, r.bottom); });
                EXPECT_EQ(clipped, expected) << std::hex << code << std::dec << " style " << style << " rect " << r.left
                                             << "," << r.top << "," << r.right << "," << r.bottom;
                // The whole rectangle is reported, whatever was drawn.
                EXPECT_EQ(dirty(), (dirty_box{std::max(0, std::min(r.left, r.right - 1)),
                                              std::max(0, std::min(r.top, r.bottom - 1)),
                                              std::min(639, std::max(r.left, r.right - 1)),
                                              std::min(239, std::max(r.top, r.bottom - 1))}));
            }
        }
}

TEST_F(GlyphCopy, ClippedBoldNeighbourCountsByItsOwnColumn) {
    // With the rectangle's left edge one column right of the glyph's leftmost ink,
    // that ink is dropped but its bold neighbour on the edge is set.
    set_font(16, 0);
    const pixel_set upright = ink_of([] { draw_char(100, 50, '|'); });
    ASSERT_FALSE(upright.empty());
    const int leftmost = upright.begin()->first;
    set_font(16, FONT_BOLD);
    const pixel_set clipped = ink_of([&] { draw_char_clipped(100, 50, '|', leftmost + 1, 0, 640, 240); });
    for (const pixel &p : upright) {
        if (p.first == leftmost) {
            EXPECT_EQ(clipped.count({leftmost + 1, p.second}), 1u);
        }
    }
    for (const pixel &p : clipped) EXPECT_GE(p.first, leftmost + 1);
}

TEST_F(GlyphCopy, ClippedCopyInInvertModeMatchesTheFullCopyInside) {
    set_font(16, FONT_BOLD | FONT_ITALIC);
    const clip_rect r{104, 52, 115, 61};
    wipe();
    select_color(INVERT_MODE);
    draw_char(100, 50, kanji);
    const std::vector<uint8_t> full = screen();
    wipe();
    draw_char_clipped(100, 50, kanji, r.left, r.top, r.right, r.bottom);
    const std::vector<uint8_t> clipped = screen();
    for (int y = 40; y < 80; ++y)
        for (int x = 90; x < 130; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            EXPECT_EQ(clipped[y * SCREEN_WIDTH + x], inside ? full[y * SCREEN_WIDTH + x] : 0) << x << "," << y;
        }
}

// ---- turns -------------------------------------------------------------------

TEST_F(GlyphCopy, EachTurnIsTheUprightGlyphTurned) {
    const int x = 300, y = 100;
    for (int style = 0; style < 4; ++style)
        for (unsigned code : {kanji, unsigned('R')})
            for (int size : {13, 16}) {
                // The upright copy without bold gives (u, v): glyph column after
                // the slant and glyph row, for every lit pixel.
                set_font(size, style & FONT_ITALIC);
                const pixel_set upright = ink_of([&] { draw_char(x, y, code); });
                const bool bold = style & FONT_BOLD;
                set_font(size, style);
                const int adv = size, h = size;
                for (int direction = 1; direction <= 3; ++direction) {
                    pixel_set expected;
                    for (const pixel &p : upright) {
                        const int u = p.first - (x + 1), v = p.second - y;
                        for (int b = 0; b <= (bold ? 1 : 0); ++b) {
                            const int ub = u + b;
                            if (direction == 1) expected.insert({x + 1 + v, y + adv - ub});
                            if (direction == 2) expected.insert({x + adv - ub, y + h - v});
                            if (direction == 3) expected.insert({x + 1 + h - v, y + ub});
                        }
                    }
                    EXPECT_EQ(ink_of([&] { draw_char_rotated(x, y, code, direction); }), expected)
                        << "direction " << direction << " style " << style << " size " << size << " code " << std::hex
                        << code;
                }
            }
}

TEST_F(GlyphCopy, OtherDirectionsDrawUpright) {
    for (int style = 0; style < 4; ++style) {
        set_font(16, style);
        wipe();
        draw_char(50, 60, kanji);
        const std::vector<uint8_t> upright = screen();
        const dirty_box upright_box = dirty();
        for (int direction : {0, -1, 4, 1000}) {
            wipe();
            draw_char_rotated(50, 60, kanji, direction);
            EXPECT_EQ(screen(), upright) << direction;
            EXPECT_EQ(dirty(), upright_box) << direction;
        }
    }
}

TEST_F(GlyphCopy, TurnedPlainGlyphsStayInTheirRanges) {
    // For a double-byte character of size s without style, the columns and rows
    // that can receive ink in each direction.
    const int x = 200, y = 80, s = 24;
    struct range {
        int direction, col0, col1, row0, row1;
    } ranges[] = {{0, x + 1, x + s, y, y + s - 1},
                  {1, x + 1, x + s, y + 1, y + s},
                  {2, x + 1, x + s, y + 1, y + s},
                  {3, x + 2, x + s + 1, y, y + s - 1}};
    set_font(s, 0);
    for (unsigned code : {kanji, 0x81A1u /* ■ */, 0x88A0u}) {
        for (const range &r : ranges) {
            const pixel_set drawn = ink_of([&] { draw_char_rotated(x, y, code, r.direction); });
            EXPECT_FALSE(drawn.empty());
            for (const pixel &p : drawn) {
                EXPECT_GE(p.first, r.col0) << r.direction;
                EXPECT_LE(p.first, r.col1) << r.direction;
                EXPECT_GE(p.second, r.row0) << r.direction;
                EXPECT_LE(p.second, r.row1) << r.direction;
            }
        }
    }
}

// ---- dirty reports -----------------------------------------------------------

TEST_F(GlyphCopy, PlainCharactersReportTheirCells) {
    const int x = 100, y = 50;
    struct report {
        int size;
        unsigned code;
        int direction; // -1: draw_char
        dirty_box box;
    } reports[] = {
        {12, kanji, -1, {x + 1, y, x + 12, y + 11}},
        {12, 'F', -1, {x + 1, y, x + 12, y + 11}}, // the cell is char_advance wide for single bytes too
        {13, kanji, -1, {x + 1, y, x + 13, y + 12}},
        {0, kanji, -1, {x, y - 1, x + 1, y}}, // (x + 1, y) and (x, y - 1)
        {24, kanji, 0, {x + 1, y, x + 24, y + 23}},
        {24, kanji, 3, {x + 1, y, x + 25, y + 23}}, // plus the column the turn puts ink in
    };
    for (const report &r : reports) {
        set_font(r.size, 0);
        wipe();
        if (r.direction < 0)
            draw_char(x, y, r.code);
        else
            draw_char_rotated(x, y, r.code, r.direction);
        EXPECT_EQ(dirty(), r.box) << r.size << " " << std::hex << r.code << " " << std::dec << r.direction;
    }
}

TEST_F(GlyphCopy, EveryPixelSetIsReported) {
    // The upright cell from the origin column, widened to what slant, bold and
    // turns put beyond it.
    const int x = 100, y = 50;
    for (int style = 0; style < 4; ++style)
        for (unsigned code : {kanji, unsigned('W'), 0x815Cu})
            for (int direction = -1; direction < 4; ++direction) {
                set_font(16, style);
                const pixel_set drawn = ink_of([&] {
                    if (direction < 0)
                        draw_char(x, y, code);
                    else
                        draw_char_rotated(x, y, code, direction);
                });
                const dirty_box box = dirty();
                for (const pixel &p : drawn) {
                    EXPECT_GE(p.first, box.min_x);
                    EXPECT_LE(p.first, box.max_x);
                    EXPECT_GE(p.second, box.min_y);
                    EXPECT_LE(p.second, box.max_y);
                }
                // It still holds the character's cell from the origin column.
                const int ox = direction == 2 ? x : x + 1;
                EXPECT_LE(box.min_x, ox);
                EXPECT_GE(box.max_x, ox + 15);
                EXPECT_LE(box.min_y, y);
                EXPECT_GE(box.max_y, y + 15);
            }
}

TEST_F(GlyphCopy, DrawingOffScreenRastersReportsNothing) {
    raster *r = create_raster(40, 40, NULL);
    push_target(r);
    set_font(16, 3);
    draw_char(2, 2, kanji);
    draw_char_rotated(2, 2, kanji, 2);
    pop_target();
    EXPECT_FALSE(dirty_rect.valid);
    destroy_raster(r);
}

} // namespace

namespace {

// A string at a size far above the screen's: only the characters that can set a
// pixel of the target are rendered (and the last, which the scratch holds
// afterwards), and the pixels and the dirty rectangle are those that drawing
// each character with draw_char gives.
class LargeStrings : public text_test::screen_test {};

TEST_F(LargeStrings, CharactersOffTheTargetAreNotRenderedAndDrawAsDrawCharWould) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += i % 3 ? "\x82\xa0" : "W";
    struct place {
        int size, style, x, y;
    };
    for (const place &p : std::vector<place>{{1000, 0, 0, 0},
                                             {1000, FONT_ITALIC | FONT_BOLD, -1200, -990},
                                             {1000, 0, 5, 300},
                                             {40, FONT_ITALIC, -700, 220},
                                             {40, FONT_BOLD, 600, -39}}) {
        SCOPED_TRACE(std::to_string(p.size) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        set_font(p.size, p.style);
        wipe();
        uint64_t rendered = glyphs_rendered;
        draw_string(p.x, p.y, text.c_str());
        if (p.size == 1000) {
            EXPECT_LE(glyphs_rendered - rendered, 3u); // at most two land, and the last
        }
        std::vector<uint8_t> by_string = screen();
        vur_dirty_rect string_dirty = dirty_rect;

        wipe();
        int pen = p.x;
        for (size_t i = 0; i < text.size();) {
            unsigned char b = static_cast<unsigned char>(text[i]);
            bool lead = b >= 0x81 && b <= 0x9f;
            draw_char(pen, p.y, lead ? b << 8 | static_cast<unsigned char>(text[i + 1]) : b);
            pen += lead ? font_advance() : font_advance() / 2;
            i += lead ? 2 : 1;
        }
        EXPECT_EQ(by_string, screen());
        EXPECT_EQ(string_dirty.valid, dirty_rect.valid);
        if (string_dirty.valid && dirty_rect.valid) {
            EXPECT_EQ(
                (text_test::dirty_box{string_dirty.min_x, string_dirty.min_y, string_dirty.max_x, string_dirty.max_y}),
                (text_test::dirty_box{dirty_rect.min_x, dirty_rect.min_y, dirty_rect.max_x, dirty_rect.max_y}));
        }
    }
}

} // namespace
