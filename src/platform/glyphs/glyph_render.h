// glyph_render.h -- the layer's text rasterizer, behind TextOutA.
//
// TextOutA (gdi) hands the code-page-932 bytes of its text to render_text, with
// the height and width of the font selected in the DC and the DC's colours
// already turned into palette indices of the target DIB.  The renderer finds the
// font once per process (fontconfig "monospace:lang=ja:spacing=mono", or the file
// named by VUR_FONT), converts the bytes with iconv (CP932), rasterizes each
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
// When painted is given, render_text also describes what it painted as bit rows
// (painted_text.h) and returns true, if the description holds: an opaque output
// whose cells lie wholly inside the surface, at most 32 rows and columns in all.
// Otherwise it returns false and painted is left unspecified.  With
// defer_described, such an output is only described: its bytes are written
// when paint_text_description is called with the record, and not before.
#pragma once

#include "platform/painted_text.h"

#include <cstdint>

namespace vur_glyphs {

struct surface {
    uint8_t *pixels;
    int width;
    int height;
    int stride; // bytes from one row to the next
};

bool render_text(const surface &dst, int x, int y, int font_height, int font_width, const char *text, int length,
                 uint8_t ink, uint8_t background, bool opaque, vur_painted_text *painted = nullptr,
                 bool defer_described = false);

// Whether render_text with a record describes this output, and then the width
// of its cells in *width.
bool describable(const surface &dst, int x, int y, int font_height, const char *text, int length, bool opaque,
                 long *width);

// What render_text with a record and defer_described does for an output that
// is describable (width as describable gave it): the record filled, no byte
// written.
void describe_output(int x, int y, int font_height, long width, const char *text, int length, uint8_t ink,
                     uint8_t background, vur_painted_text &painted);

// Writes into the surface the bytes that an output described by render_text
// paints (the record's cells lie inside the surface).
void paint_text_description(const surface &dst, const vur_painted_text &painted);

} // namespace vur_glyphs
