// glyph_render_test.cpp -- the layer's text rasterizer: where glyphs sit in their
// cells, what rasterize_text paints and leaves alone, the glyph cache's bound, and
// what a missing font does.
#include "platform/glyphs/glyph_cache.h"
#include "platform/glyphs/glyph_font.h"
#include "platform/glyphs/glyph_render.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vur_glyphs;

// "FONT ふぉんと フォント 字体" in Shift_JIS.
const char sample_text[] = "FONT \x82\xD3\x82\xA7\x82\xF1\x82\xC6 \x83\x74\x83\x48\x83\x93\x83\x67 \x8E\x9A\x91\xCC";

// Cuts bytes into codes as Shift_JIS does: a byte in 0x81-0x9F or 0xE0-0xFC joins the byte after
// it, high byte first, so 0x82 0xD3 becomes 0x82D3, and any other byte is a code by itself. It
// stops at the first zero byte, so the text must not contain one.
std::vector<unsigned> codes_of(const char *text) {
    std::vector<unsigned> codes;
    for (const unsigned char *p = (const unsigned char *)text; *p;) {
        // The test of p[1] keeps a lead byte just before the terminator as a one-byte code;
        // without it p += 2 would step over the terminator and read on.
        if (((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) && p[1]) {
            codes.push_back(p[0] << 8 | p[1]);
            p += 2;
        } else {
            codes.push_back(*p++);
        }
    }
    return codes;
}

// Gives each test a font face of its own, so cells can be rasterized directly, without going
// through rasterize_text. A fatal failure in SetUp makes googletest skip the test body, so the
// tests use face unchecked.
struct face_fixture : ::testing::Test {
    font_face *face = nullptr;
    void SetUp() override {
        std::string error, warning;
        const std::string file = find_font_file(error, warning);
        ASSERT_FALSE(file.empty()) << error;
        face = open_font_face(file, error);
        ASSERT_NE(face, nullptr) << error;
    }
    // googletest calls this even when SetUp failed, which is why face starts as null and not as an
    // indeterminate pointer.
    void TearDown() override { close_font_face(face); }
};

using GlyphFontTest = face_fixture;

TEST_F(GlyphFontTest, SampleTextStaysInsideItsCells) {
    const std::vector<unsigned> codes = codes_of(sample_text);
    // Four letters, four hiragana, four katakana and two kanji, with three spaces between them: 17
    // codes from 27 bytes.
    ASSERT_EQ(codes.size(), 17u);
    for (int h : {12, 16, 24, 32}) {
        for (unsigned code : codes) {
            glyph_cell cell;
            glyph_ink_box ink;
            rasterize_cell(face, h, code, cell, &ink);
            EXPECT_EQ(cell.height, h);
            // A one-byte code takes half the height in columns and a two-byte code the full
            // height: 6 and 12 columns at height 12.
            EXPECT_EQ(cell.width, code <= 0xFF ? h / 2 : h);
            // A space has no ink, so there is no extent to hold against the cell's edges.
            if (code == ' ') {
                EXPECT_TRUE(ink.empty);
                continue;
            }
            ASSERT_FALSE(ink.empty) << "code " << std::hex << code << " at " << std::dec << h;
            EXPECT_GE(ink.top, 0) << std::hex << code << std::dec << " at " << h;
            // The box's bottom and right are the last row and column with ink, not one past them,
            // hence the strict comparison: at height 12 a bottom of 11 still fits.
            EXPECT_LT(ink.bottom, h) << std::hex << code << std::dec << " at " << h;
            EXPECT_GE(ink.left, 0) << std::hex << code << std::dec << " at " << h;
            EXPECT_LT(ink.right, cell.width) << std::hex << code << std::dec << " at " << h;
        }
    }
}

TEST_F(GlyphFontTest, InkOutsideTheCellIsCutOff) {
    // Whatever the font does with low and high reaching glyphs, a cell never
    // holds rows or columns beyond its size, and the cut agrees with the ink box.
    for (unsigned code : {unsigned(','), unsigned('g'), unsigned('_'), unsigned('|'), 0x8141u, 0x8169u}) {
        for (int h : {7, 12, 13, 32}) {
            glyph_cell cell;
            glyph_ink_box ink;
            rasterize_cell(face, h, code, cell, &ink);
            // Rows lie one after another, words_per_row words each, so an exact size rules out
            // extra rows as well as missing ones.
            ASSERT_EQ(cell.bits.size(), (size_t)cell.words_per_row * h);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < cell.width; ++c)
                    if (cell_ink(cell, r, c)) {
                        // The check runs one way only: a set pixel must lie within the ink box,
                        // but the box may reach past the cell, since it tells where the glyph's
                        // ink was before the cut.
                        EXPECT_FALSE(ink.empty);
                        EXPECT_GE(r, ink.top);
                        EXPECT_LE(r, ink.bottom);
                        EXPECT_GE(c, ink.left);
                        EXPECT_LE(c, ink.right);
                    }
        }
    }
}

TEST_F(GlyphFontTest, CodesWithoutAGlyphGiveBlankCells) {
    // 0x80 and 0xA0 are no characters in code page 932; 0x8100 has no character;
    // 0x8140 is the ideographic space.
    for (unsigned code : {0x00u, 0x80u, 0xA0u, 0x8100u, 0x810Au, 0x8140u}) {
        glyph_cell cell;
        glyph_ink_box ink;
        rasterize_cell(face, 16, code, cell, &ink);
        EXPECT_TRUE(ink.empty) << std::hex << code;
        // Looks at the raw words instead of asking cell_ink column by column, so a stray bit
        // beyond the cell's width would be caught too.
        for (uint64_t w : cell.bits) EXPECT_EQ(w, 0u) << std::hex << code;
    }
}

TEST_F(GlyphFontTest, SizesOutsideTheRangeGiveEmptyCells) {
    // Zero, a negative height and the first height past the limit. The result is a cell of height
    // 0 without bits, so a loop over its rows does nothing.
    for (int h : {0, -3, max_cell_height + 1}) {
        glyph_cell cell;
        rasterize_cell(face, h, 'A', cell);
        EXPECT_EQ(cell.height, 0);
        EXPECT_TRUE(cell.bits.empty());
    }
}

// The counterpart of the blank-cell test: a code lookup that found no glyph for anything would
// pass that one but fail here.
TEST_F(GlyphFontTest, HalfWidthKatakanaAndKanjiHaveInk) {
    for (unsigned code : {0xB1u /* ｱ */, 0x8E9Au /* 字 */, 0x88A0u /* 亜 */, unsigned('A')}) {
        glyph_cell cell;
        glyph_ink_box ink;
        rasterize_cell(face, 16, code, cell, &ink);
        EXPECT_FALSE(ink.empty) << std::hex << code;
    }
}

// A surface inside a larger buffer, so that writes beside it can be seen.
struct guarded_surface {
    // Width of the border on each of the four sides: a 64 x 32 surface gets a stride of 80 and a
    // buffer of 48 rows.
    static constexpr int margin = 8;
    // The tests that call guard_intact paint with 0 and 255, so a write into the border always
    // differs from this value.
    static constexpr uint8_t guard = 0x5A;
    // stride must stay declared before buffer: members are initialized in order of declaration,
    // and the buffer's size is computed from stride.
    int width, height, stride;
    std::vector<uint8_t> buffer;
    guarded_surface(int w, int h, uint8_t fill)
        : width(w), height(h), stride(w + 2 * margin), buffer((size_t)stride * (h + 2 * margin), guard) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = fill;
    }
    // Unchecked. Coordinates count from the inner surface, so (0, 0) is byte 8 * 80 + 8 = 648 of
    // the buffer when the width is 64.
    uint8_t &at(int x, int y) { return buffer[(size_t)(y + margin) * stride + x + margin]; }
    // The view points into buffer, so it is good only while this object lives. Its stride is wider
    // than its width, which shows up code that steps from row to row by the width.
    surface view() { return surface{&at(0, 0), width, height, stride}; }
    bool guard_intact() {
        for (int y = -margin; y < height + margin; ++y)
            for (int x = -margin; x < width + margin; ++x) {
                const bool inside = x >= 0 && x < width && y >= 0 && y < height;
                if (!inside && buffer[(size_t)(y + margin) * stride + x + margin] != guard) return false;
            }
        return true;
    }
};

TEST(GlyphRender, OpaqueCellsCoverExactlyTheCells) {
    // The fill of 7 is neither the ink (255) nor the background (0), so a painted pixel can be
    // told from an untouched one.
    guarded_surface s(64, 32, 7);
    // "A" (6 columns at 12), then 字 (12 columns), then "B": 24 columns in all.
    const char text[] = "A\x8E\x9A"
                        "B";
    // The length counts bytes, not characters: 1 + 2 + 1 = 4. The literal is split before B
    // because a hex escape takes in every hex digit that follows it, and B is one.
    rasterize_text(s.view(), 2, 3, 12, 6, text, 4, 255, 0, true);
    int ink = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const bool in_cells = x >= 2 && x < 2 + 24 && y >= 3 && y < 3 + 12;
            const uint8_t v = s.at(x, y);
            if (!in_cells)
                EXPECT_EQ(v, 7) << x << "," << y;
            else
                EXPECT_TRUE(v == 0 || v == 255) << x << "," << y;
            ink += v == 255;
        }
    // Blank cells would pass the checks above, as background is accepted anywhere inside them;
    // this count shows that glyphs were really drawn.
    EXPECT_GT(ink, 20);
    EXPECT_TRUE(s.guard_intact());
}

TEST(GlyphRender, TransparentTextChangesOnlyInk) {
    guarded_surface opaque(40, 16, 9), clear(40, 16, 9);
    rasterize_text(opaque.view(), 0, 0, 16, 8, "Vu", 2, 200, 0, true);
    rasterize_text(clear.view(), 0, 0, 16, 8, "Vu", 2, 200, 0, false);
    // The opaque picture serves as the map of the ink: where it holds 200 the transparent one must
    // too, and elsewhere the fill of 9 must remain, not the background of 0 that was passed as
    // well.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(clear.at(x, y), opaque.at(x, y) == 200 ? 200 : 9) << x << "," << y;
}

TEST(GlyphRender, RowsFollowTheStrideEitherWay) {
    // A bottom-up bitmap is handed over as its last row with a negative stride.
    guarded_surface down(48, 16, 0);
    rasterize_text(down.view(), 1, 0, 16, 8, "V\x8E\x9A", 3, 255, 0, true);
    guarded_surface up(48, 16, 0);
    // Row 0 is the buffer's last inner row and each step goes 64 bytes back, so row y of this
    // surface is read below as up.at(x, 15 - y).
    const surface flipped{&up.at(0, 15), 48, 16, -up.stride};
    rasterize_text(flipped, 1, 0, 16, 8, "V\x8E\x9A", 3, 255, 0, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) EXPECT_EQ(up.at(x, 15 - y), down.at(x, y)) << x << "," << y;
    EXPECT_TRUE(up.guard_intact());
}

TEST(GlyphRender, CellsAreCutToTheSurface) {
    // Cells that hang over every edge, and one far beyond, write nothing outside.
    struct placement {
        // With x = -100 and height 32, the five half-width cells of "FONT " end at -20, so the
        // first kana spans -20 to 11 and is cut on the left, and the next spans 12 to 43 and is
        // cut on the right. With y = -31 only a cell's last row falls on the surface.
        int x, y, h;
    } cases[] = {{-5, -5, 12}, {10, 10, 12},     {-100, 0, 32},       {0, -31, 32},
                 {14, 0, 32},  {1 << 30, 0, 12}, {0, -(1 << 30), 12}, {3, 3, 200}};
    for (const placement &p : cases) {
        guarded_surface s(16, 16, 1);
        rasterize_text(s.view(), p.x, p.y, p.h, p.h / 2, sample_text, (int)sizeof sample_text - 1, 255, 0, true);
        EXPECT_TRUE(s.guard_intact()) << p.x << "," << p.y << " size " << p.h;
    }
}

TEST(GlyphRender, ALeadByteAtTheEndIsAHalfWidthCell) {
    guarded_surface s(32, 12, 3);
    rasterize_text(s.view(), 0, 0, 12, 6, "\x82", 1, 255, 0, true);
    // Any row would do: an opaque cell changes every pixel it covers to 0 or 255, so columns 0 to
    // 5 differ from the fill of 3. A cell as wide as a two-byte character would reach column 11.
    for (int x = 0; x < 32; ++x) EXPECT_EQ(s.at(x, 5) != 3, x < 6) << x;
}

TEST(GlyphRender, NothingIsDrawnForEmptyTextOrNoSize) {
    guarded_surface s(16, 16, 4);
    // In turn: no bytes, height zero, a negative height and a null text with a length of 1. All
    // ask for an opaque background, so even a blank cell would show against the fill of 4.
    rasterize_text(s.view(), 0, 0, 12, 6, "A", 0, 255, 0, true);
    rasterize_text(s.view(), 0, 0, 0, 0, "A", 1, 255, 0, true);
    rasterize_text(s.view(), 0, 0, -12, 0, "A", 1, 255, 0, true);
    rasterize_text(s.view(), 0, 0, 12, 6, nullptr, 1, 255, 0, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(s.at(x, y), 4);
}

TEST(GlyphRender, CellsTallerThanTheRasterizerTakesArePaintedBlank) {
    // No glyph is rasterized at such a height, but an opaque background still
    // covers the cells (cut to the surface), so nothing drawn before shows
    // through; without the background nothing changes.
    for (int h : {max_cell_height + 1, 1 << 30, INT32_MAX}) {
        // Filled with the ink colour, so ink drawn by mistake and background left unpainted both
        // show up as 255 where 0 is due. At INT32_MAX the bottom edge, 2 + h, no longer fits an
        // int, so the cut must not depend on that sum being made in one.
        guarded_surface s(40, 20, 255);
        rasterize_text(s.view(), 3, 2, h, h / 2, "A\x8E\x9A", 3, 255, 0, true);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                EXPECT_EQ(s.at(x, y), x >= 3 && y >= 2 ? 0 : 255) << h << " " << x << "," << y;
        EXPECT_TRUE(s.guard_intact()) << h;
        guarded_surface clear(40, 20, 9);
        rasterize_text(clear.view(), 3, 2, h, h / 2, "A\x8E\x9A", 3, 255, 0, false);
        for (int y = 0; y < clear.height; ++y)
            for (int x = 0; x < clear.width; ++x) EXPECT_EQ(clear.at(x, y), 9) << h;
    }
    // Cells that start beyond the surface, or end before it, paint nothing.
    guarded_surface s(40, 20, 7);
    // Column 40 is the first one past the surface. In the next call the cell's last row is -1,
    // just above row 0; one row lower and it would paint.
    rasterize_text(s.view(), 40, 0, max_cell_height + 1, 0, "A", 1, 255, 0, true);
    rasterize_text(s.view(), 0, -(max_cell_height + 1), max_cell_height + 1, 0, "A", 1, 255, 0, true);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) EXPECT_EQ(s.at(x, y), 7) << x << "," << y;
    EXPECT_TRUE(s.guard_intact());
}

TEST(GlyphRender, CachedAndFreshCellsAgree) {
    // The second drawing comes from the cache; it must match the first.
    guarded_surface first(200, 16, 0), second(200, 16, 0);
    rasterize_text(first.view(), 0, 0, 16, 8, sample_text, (int)sizeof sample_text - 1, 255, 0, true);
    rasterize_text(second.view(), 0, 0, 16, 8, sample_text, (int)sizeof sample_text - 1, 255, 0, true);
    // Compares the whole buffers, borders included, not only the inner surfaces.
    EXPECT_EQ(first.buffer, second.buffer);
}

TEST(GlyphRender, ThreadsDrawingAtOnceGetTheSameCells) {
    // The renderer is locked: text drawn from two threads at once, at sizes
    // that miss the cache, comes out as when drawn alone.
    const int sizes[] = {11, 17, 23, 29};
    std::vector<guarded_surface> alone, together;
    for (int h : sizes) {
        alone.emplace_back(340, 32, 0);
        rasterize_text(alone.back().view(), 0, 0, h, h / 2, sample_text, (int)sizeof sample_text - 1, 255, 0, true);
        // Every surface is added before the second thread starts, so the vector cannot move its
        // elements while the threads draw into them.
        together.emplace_back(340, 32, 0);
    }
    // Each call takes every second size: 0 draws at 11 and 23, 1 at 17 and 29. The threads never
    // share a surface, so what they contend for is the renderer itself.
    auto draw_half = [&](int first) {
        guarded_surface other_size(340, 64, 0); // more sizes, rasterized and cached meanwhile
        for (int round = 0; round < 20; ++round)
            for (int i = first; i < 4; i += 2) {
                // Adds heights 41, 47, 53 and 59 to the load, which fit the 64 rows. The pixels
                // drawn here are not compared with anything.
                rasterize_text(other_size.view(), 0, 0, sizes[i] + 30, sizes[i] / 2 + 15, sample_text,
                               (int)sizeof sample_text - 1, 255, 0, true);
                rasterize_text(together[i].view(), 0, 0, sizes[i], sizes[i] / 2, sample_text,
                               (int)sizeof sample_text - 1, 255, 0, true);
            }
    };
    std::thread other(draw_half, 1);
    draw_half(0);
    // The pictures may be read only after the join, when the other thread has finished writing its
    // half.
    other.join();
    for (size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(together[i].buffer, alone[i].buffer) << sizes[i];
}

TEST_F(GlyphFontTest, PaintedTextIsWhatAPixelByPixelPaintSetsAndItsRecordTellsIt) {
    // Seeded: surfaces of every width mod 8, text across every edge, opaque and
    // transparent, against painting each cell pixel by pixel.  Whenever
    // rasterize_text describes what it painted, the record matches the pixels.
    std::mt19937 rng(20261222);
    // 0x4142 is no double-byte character: 0x41 is not a lead byte, so the text gets "AB" and
    // codes_of cuts it into two half-width cells. No piece holds a zero byte, so codes_of sees the
    // whole text.
    const unsigned pieces[] = {'A', 'W', ' ', 0xA6, 0x8E9A, 0x91CC, 0x84A9, 0x81A1, 0x889F, 0x4142};
    int described = 0;
    for (int n = 0; n < 3000; ++n) {
        const int width = 1 + int(rng() % 48), height = 1 + int(rng() % 40);
        const int h = 1 + int(rng() % 40);
        std::string text;
        for (int k = 1 + int(rng() % 3); k > 0; --k) {
            const unsigned piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            if (piece > 0xFF) text += char(piece >> 8);
            text += char(piece & 0xFF);
        }
        if (rng() % 8 == 0) text += char(0x82); // a lead byte at the end
        // Three times in four the text starts at column 0 to 7, which covers every offset within a
        // byte and often fits; otherwise it starts between -20 and width + 9, across or beyond an
        // edge. The row is picked in the same way.
        const int x = rng() % 4 ? int(rng() % 8) : -20 + int(rng() % unsigned(width + 30));
        const int y = rng() % 4 ? int(rng() % 4) : -20 + int(rng() % unsigned(height + 30));
        const uint8_t ink = uint8_t(rng()), background = uint8_t(rng());
        const bool opaque = rng() % 4 != 0;

        guarded_surface drawn(width, height, 0), model(width, height, 0);
        // Both surfaces start from the same random pixels, so a pixel that should have been left
        // alone is compared with what was there and not with one uniform fill.
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < width; ++xx) drawn.at(xx, yy) = model.at(xx, yy) = uint8_t(rng());
        vur_painted_text record;
        const bool told = rasterize_text(drawn.view(), x, y, h, h / 2, text.data(), int(text.size()), ink, background,
                                         opaque, &record);
        // The model: each cell is rasterized afresh from the fixture's face and set pixel by
        // pixel, skipping what falls outside, so neither the cache nor any faster way of painting
        // has a part in it.
        long pen = x;
        for (const unsigned code : codes_of(text.c_str())) {
            glyph_cell cell;
            rasterize_cell(face, h, code, cell);
            for (int r = 0; r < cell.height; ++r)
                for (int c = 0; c < cell.width; ++c) {
                    const long px = pen + c, py = (long)y + r;
                    if (px < 0 || px >= width || py < 0 || py >= height) continue;
                    if (cell_ink(cell, r, c))
                        model.at(int(px), int(py)) = ink;
                    else if (opaque)
                        model.at(int(px), int(py)) = background;
                }
            pen += cell.width;
        }
        const std::string at = "case " + std::to_string(n) + ": " + std::to_string(width) + " x " +
                               std::to_string(height) + " height " + std::to_string(h) + " at " + std::to_string(x) +
                               "," + std::to_string(y) + (opaque ? " opaque" : " transparent");
        ASSERT_EQ(drawn.buffer, model.buffer) << at;
        // Opaque text wholly inside, within 32 rows and columns, is described.
        const bool describable =
            opaque && h <= 32 && x >= 0 && y >= 0 && y + h <= height && pen <= width && pen - x <= 32;
        // Checked both ways: a record must be given whenever the conditions hold, and only then.
        // "A" and a kanji at height 12 take 18 columns and are described if they fit the surface;
        // three kanji at height 16 take 48 and are not.
        ASSERT_EQ(told, describable) << at;
        if (!told) continue;
        ++described;
        ASSERT_EQ(record.x, x);
        ASSERT_EQ(record.y, y);
        ASSERT_EQ(record.width, pen - x);
        ASSERT_EQ(record.height, h);
        ASSERT_EQ(record.ink, ink);
        ASSERT_EQ(record.background, background);
        for (int r = 0; r < h; ++r) {
            // rows is indexed by the row within the cell, not from first; rows outside first to
            // first + count - 1 must be zero.
            if (r < record.first || r >= record.first + record.count) {
                ASSERT_EQ(record.rows[r], 0u) << at;
            }
            for (int c = 0; c < record.width; ++c) {
                // Bit 0 is the leftmost column, so bit c belongs to x + c.
                const bool lit = record.rows[r] >> c & 1;
                ASSERT_EQ(drawn.at(x + c, y + r), lit ? ink : background) << at << " row " << r << " col " << c;
            }
            // Bits past the width must be clear. At width 32 no bits are left over, and shifting a
            // 32-bit value by 32 would be undefined.
            if (record.width < 32) {
                ASSERT_EQ(record.rows[r] >> record.width, 0u) << at;
            }
        }
    }
    // Keeps the record checks from passing idly: enough of the 3000 cases must have reached them.
    EXPECT_GT(described, 200);
}

TEST(GlyphCache, StaysWithinItsBudgetAndEvictsTheLeastRecentlyUsed) {
    glyph_cache cache;
    glyph_cell cell;
    cell.width = 32;
    cell.height = 32;
    cell.words_per_row = 1;
    cell.bits.assign(32, 0x1234);
    cache_store(cache, 32, 0x8140, cell);
    // Each cell has 32 words of 8 bytes, so the loop offers 20000 * 256 = 5,120,000 bytes of bits.
    // The codes serve only as keys here; no font is involved.
    for (unsigned code = 0x8141; code < 0x8141 + 20000; ++code) {
        cache_store(cache, 32, code, cell);
        // This lookup is part of the setup as well as a check: finding a cell marks it as just
        // used. Without it 0x8140, stored first, would be the first to go.
        ASSERT_NE(cache_find(cache, 32, 0x8140), nullptr) << "kept in use, so never the oldest";
        ASSERT_LE(cache.bytes, glyph_cache_budget);
    }
    // Eviction has to take a cell out of both the index and the order of use; a difference in size
    // means that one still names a dropped cell.
    EXPECT_EQ(cache.index.size(), cache.recent.size());
    EXPECT_EQ(cache_find(cache, 32, 0x8141), nullptr) << "the oldest unused cell was evicted";
    const glyph_cell *kept = cache_find(cache, 32, 0x8141 + 19999);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->bits, cell.bits);
    // A cell above the height limit is not kept, and the caller learns it from the null result.
    EXPECT_EQ(cache_store(cache, glyph_cache_max_height + 1, 'A', cell), nullptr);
    cache_clear(cache);
    EXPECT_EQ(cache.bytes, 0u);
}

TEST(GlyphCache, SizesAndCodesAreKeptApart) {
    glyph_cache cache;
    glyph_cell a, b;
    a.width = b.width = 6;
    a.height = b.height = 12;
    a.words_per_row = b.words_per_row = 1;
    a.bits.assign(12, 1);
    b.bits.assign(12, 2);
    // The two cells differ only in their bits, so a mixed-up key shows. b is stored under 13
    // although its own height is 12: the key is the height passed in.
    cache_store(cache, 12, 'A', a);
    cache_store(cache, 13, 'A', b);
    cache_store(cache, 12, 0x8141, b);
    EXPECT_EQ(cache_find(cache, 12, 'A')->bits, a.bits);
    EXPECT_EQ(cache_find(cache, 13, 'A')->bits, b.bits);
    EXPECT_EQ(cache_find(cache, 12, 0x8141)->bits, b.bits);
    EXPECT_EQ(cache_find(cache, 12, 'B'), nullptr);
}

// The font is opened once per process, so each font that cannot be used is tried
// in a fresh process: the probe draws with VUR_FONT naming it and checks the
// cells.  Only a regular file is read: a FIFO nobody writes to, or a device,
// is refused at once with the same message as a missing file (the alarm ends a
// probe that blocks).
TEST(GlyphRender, AFontThatCannotBeUsedIsReportedOnceAndGivesBlankCells) {
    test_support::scratch_folder scratch("vur-font");
    ASSERT_TRUE(scratch.ok());
    const std::string dir = scratch.path();
    ASSERT_EQ(mkfifo((dir + "/fifo.ttf").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder.ttf").c_str(), 0700), 0);
    {
        // Closed without a byte written: it is a regular file, so it passes the check that stops
        // the pipe and the folder and must be refused later, as "not a font file".
        FILE *empty = fopen((dir + "/empty.ttf").c_str(), "w");
        ASSERT_NE(empty, nullptr);
        fclose(empty);
    }

    struct case_ {
        std::string font;
        const char *why;
    } cases[] = {
        {"/nonexistent/font.ttf", "no such file"},
        {dir + "/fifo.ttf", "no such file"},
        {dir + "/folder.ttf", "no such file"},
        {dir + "/empty.ttf", "not a font file"},
        {"/dev/zero", "no such file"},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.font);
        struct stat st;
        // The case stands for a device, so it is run only where /dev/zero really is one.
        if (c.font == "/dev/zero" && (stat(c.font.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))) {
            std::printf("[ SKIPPED  ] %s is not a character device on this machine: that case is left out\n",
                        c.font.c_str());
            continue;
        }
        test_support::child_options options;
        options.environment = {"VUR_FONT=" + c.font};
        options.seconds = 20;
        const test_support::child_result probe = test_support::run_child({MISSING_FONT_PROBE}, options);
        const std::string &err = probe.err;
        // Checked before the exit status, since a probe ended by a signal has no exit status of
        // its own to judge.
        ASSERT_EQ(probe.signal, 0) << "the probe was ended by signal " << probe.signal << " (blocked?)";
        ASSERT_NE(probe.status, -1) << "the probe did not exit";
        EXPECT_EQ(probe.status, 0) << "1: ink drawn, 2: outside the cells, 3: outside the surface";
        EXPECT_NE(err.find("cannot open the font " + c.font + ": " + c.why), std::string::npos) << err;
        // One newline in all of the error output means one message, however many cells the probe
        // drew.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

} // namespace
