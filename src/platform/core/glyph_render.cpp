// glyph_render.cpp -- the layer's text rasterizer behind TextOutA.
//
// This first version paints blank opaque cells only, so that TextOutA links and
// lays characters out; the FreeType rasterizer replaces it.
#include "platform/core/glyph_render.h"

namespace vur_glyphs {

namespace {

// A byte that starts a two-byte character in code page 932.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

void fill_cell(const surface &dst, int x, int y, int w, int h, uint8_t colour) {
    for (int row = y < 0 ? 0 : y; row < y + h && row < dst.height; ++row)
        for (int col = x < 0 ? 0 : x; col < x + w && col < dst.width; ++col)
            dst.pixels[row * dst.stride + col] = colour;
}

} // namespace

void render_text(const surface &dst, int x, int y, int font_height, int font_width, const char *text,
                 int length, uint8_t ink, uint8_t background, bool opaque) {
    (void)ink;
    (void)font_width;
    if (!dst.pixels || !text || font_height <= 0) return;
    const int h = font_height;
    for (int i = 0; i < length;) {
        const bool wide = is_lead_byte((unsigned char)text[i]) && i + 1 < length;
        const int w = wide ? h : h / 2;
        if (opaque) fill_cell(dst, x, y, w, h, background);
        x += w;
        i += wide ? 2 : 1;
    }
}

} // namespace vur_glyphs
