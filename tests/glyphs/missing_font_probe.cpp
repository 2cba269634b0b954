// missing_font_probe.cpp -- draws text three times in a process whose font cannot
// be opened (the test sets VUR_FONT to no file) and checks that the opaque cells
// are painted blank.  Exit status 0 when they are.
#include "platform/glyphs/glyph_render.h"

#include <vector>

int main() {
    const int width = 64, height = 16, stride = 80;
    std::vector<uint8_t> buffer(stride * (height + 2), 9);
    vur_glyphs::surface s{buffer.data() + stride, width, height, stride};
    for (int i = 0; i < 3; ++i) vur_glyphs::rasterize_text(s, 0, 0, 16, 8, "AB\x8E\x9A", 4, 255, 0, true);
    for (int y = 0; y < height + 2; ++y)
        for (int x = 0; x < stride; ++x) {
            const uint8_t v = buffer[y * stride + x];
            const bool in_surface = y >= 1 && y <= height && x < width;
            const bool in_cells = in_surface && x < 32;
            if (v == 255) return 1;
            if (in_cells != (v == 0)) return in_surface ? 2 : 3;
        }
    return 0;
}
