// glyph_render.h -- the layer's text rasterizer, behind TextOutA.
//
// TextOutA (gdi) hands the code-page-932 bytes of its text to rasterize_text, with
// the height and width of the font selected in the DC and the DC's colours
// already turned into palette indices of the target DIB.  The renderer finds the
// font once per process (fontconfig "monospace:lang=ja:spacing=mono", or the file
// named by VUR_FONT), converts the bytes by the library's code page 932 table, rasterizes each
// character monochrome with FreeType and paints it into the 8-bit surface.
//
// Cell model: a font of height h gives an h-row cell; a single-byte character is
// h/2 columns wide, a double-byte character h columns.  Characters follow each
// other left to right from (x, y).  With `opaque` the whole cell is first painted
// with `background`; ink pixels get `ink`.  Rows and columns outside the cell or
// outside the surface are never written.  Heights above max_cell_height rasterize
// nothing: their cells are painted with `background` alone.  A font that cannot be found or opened
// is reported once on standard error and gives blank cells.
//
// When painted is given, rasterize_text also describes what it painted as bit rows
// (painted_text.h) and returns true, if the description holds: an opaque output
// whose cells lie wholly inside the surface, at most 32 rows and columns in all.
// Otherwise it returns false and painted is left unspecified.  With
// defer_described, such an output is only described: its bytes are written
// when paint_text_description is called with the record, and not before.
#pragma once

#include "encoding/lead_byte.h"
#include "platform/painted_text.h"

#include <cstdint>

namespace vur_glyphs {

struct surface {
    uint8_t *pixels;
    int width;
    int height;
    int stride; // bytes from one row to the next
};

bool rasterize_text(const surface &dst, int x, int y, int font_height, int font_width, const char *text, int length,
                    uint8_t ink, uint8_t background, bool opaque, vur_painted_text *painted = nullptr,
                    bool defer_described = false);

// The width of the cells of the text at height h: h / 2 columns for a single
// byte, h for a lead byte with a byte after it.
inline long text_width(int h, const char *text, int length) {
    long width = 0;
    for (int i = 0; i < length; ++i) {
        const bool pair = is_lead_byte((unsigned char)text[i]) && i + 1 < length;
        width += pair ? h : h / 2;
        i += pair;
    }
    return width;
}

// Whether rasterize_text with a record describes an output whose cells are
// `width` columns wide in all.
inline bool describable_cells(const surface &dst, int x, int y, int font_height, long width, bool opaque) {
    if (!dst.pixels || !opaque || font_height <= 0 || font_height > VUR_PAINTED_TEXT_MAX) return false;
    if (x < 0 || y < 0 || (long)y + font_height > dst.height) return false;
    return width <= VUR_PAINTED_TEXT_MAX && x + width <= dst.width;
}

// Whether rasterize_text with a record describes this output, and then the width
// of its cells in *width.  Inline: TextOutA asks for every character.
inline bool describable(const surface &dst, int x, int y, int font_height, const char *text, int length, bool opaque,
                        long *width) {
    if (!text || length <= 0) return false;
    *width = text_width(font_height, text, length);
    return describable_cells(dst, x, y, font_height, *width, opaque);
}

// The code of a text of one character (a single byte, or a lead byte and the
// byte after it), or none (a value above 0xFFFF) for any other text.
inline unsigned single_character(const char *text, int length) {
    const unsigned char first = (unsigned char)text[0];
    if (length == 1) return first;
    if (length == 2 && is_lead_byte(first)) return first << 8 | (unsigned char)text[1];
    return 0x10000;
}

// The width of the cell of one character at height h.
inline long character_width(int h, unsigned code) { return code <= 0xFF ? h / 2 : h; }

// What rasterize_text with a record and defer_described does for an output that
// is describable (width as describable gave it): the record filled, no byte
// written.  With `over`, the output lies over the record's wider cells at the
// same place, height and colours, and the record then describes both: this
// output's cells and the columns of those beyond them.  Takes the
// rasterizer's lock.
void describe_output(int x, int y, int font_height, long width, const char *text, int length, uint8_t ink,
                     uint8_t background, vur_painted_text &painted, bool over = false);

// describe_output for an output of the one character `code`, whose cell the
// cache holds, without the lock; false, the record's rows left unspecified in
// the cell's columns, otherwise.  Text drawn a character at a time mostly
// takes this way.
bool describe_cached(int x, int y, int font_height, unsigned code, uint8_t ink, uint8_t background,
                     vur_painted_text &painted, bool over = false);

// Writes into the surface the bytes that an output described by rasterize_text
// paints (the record's cells lie inside the surface).
void paint_text_description(const surface &dst, const vur_painted_text &painted);

} // namespace vur_glyphs
