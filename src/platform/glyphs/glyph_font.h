// glyph_font.h -- finding, opening and rasterizing the text font.
//
// One face serves every size: a cell of height h is the font scaled so that its
// ascent plus descent is h, with the baseline round(h * ascent / (ascent + descent))
// rows below the cell's top.  Glyphs are hinted and rendered monochrome.  A cell
// holds only what lies inside it: ink that the font puts above or below the h rows,
// or beside the cell's columns, is dropped (glyph_ink_box tells how far it reached).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vur_glyphs {

// Cell heights above this are not rasterized (rasterize_text paints their cells
// blank): the rasterizer's bitmap for one glyph grows with the square of the size.
constexpr int max_cell_height = 2048;

// One rasterized character cell: bit (c % 64) of bits[r * words_per_row + c / 64]
// is set where row r, column c has ink.
struct glyph_cell {
    int width = 0;
    int height = 0;
    int words_per_row = 0;
    std::vector<uint64_t> bits;
};

inline bool cell_ink(const glyph_cell &cell, int row, int col) {
    return (cell.bits[(size_t)row * cell.words_per_row + (col >> 6)] >> (col & 63)) & 1u;
}

// The rows and columns, relative to the cell's top-left corner, that the glyph's
// ink covered before it was cut to the cell.  empty when the glyph has no ink.
struct glyph_ink_box {
    bool empty = true;
    int top = 0, bottom = 0, left = 0, right = 0; // inclusive
};

struct font_face; // FreeType library and face, and the CP932 converter

// The font file to use: $VUR_FONT when it is set and not empty, otherwise the file
// that fontconfig matches for "monospace:lang=ja:spacing=mono".  Returns "" and
// fills error when there is none.  warning is filled (and a path still returned)
// when the matched font has no Japanese glyphs.
std::string find_font_file(std::string &error, std::string &warning);

// Opens the face in file; none, with error filled, when it cannot be opened.
font_face *open_font_face(const std::string &file, std::string &error);
void close_font_face(font_face *face);

// Cell width for a character code: h / 2 columns when code <= 0xFF, h otherwise.
inline int cell_width(int height, unsigned code) { return code <= 0xFF ? height / 2 : height; }

// Rasterizes the character code (one byte, or lead * 256 + trail) into a cell of
// the given height, converting it from code page 932.  A code that does not
// convert, a character the font lacks, a height outside 1..max_cell_height or no
// face at all (face none) give a blank cell.  ink, when given, receives the
// uncut extent of the glyph's ink.
void rasterize_cell(font_face *face, int height, unsigned code, glyph_cell &cell, glyph_ink_box *ink = nullptr);

// Renders one Unicode character at cell height h with FreeType and throws the
// bitmap away: what a cell costs without the cache, for the benchmarks.
void freetype_render_uncached(font_face *face, int height, uint32_t unicode);

} // namespace vur_glyphs
