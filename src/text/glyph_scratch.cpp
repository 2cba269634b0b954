// glyph_scratch.cpp -- the glyph scratch and the grey DIB sections, made through
// the platform's GDI calls.
#include "text/glyph_scratch.h"

#include <vur.h>

#include <stddef.h>

extern "C" {

HBITMAP glyph_scratch;
uint8_t *glyph_bits;
HDC glyph_dc;

} // extern "C"

namespace {

// The description of a top-down 8-bit bitmap with a palette of the 256 greys, in
// memory of GlobalAlloc; none when it cannot be had.
BITMAPINFO *make_grey_bitmap_info(int width, int height) {
    const size_t size = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD); // 1,064 bytes
    BITMAPINFO *info = static_cast<BITMAPINFO *>(GlobalAlloc(GMEM_ZEROINIT, size));
    if (info == NULL) return NULL;
    BITMAPINFOHEADER &h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = -height; // top-down
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    RGBQUAD *palette = info->bmiColors;
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbBlue = palette[i].rgbGreen = palette[i].rgbRed = BYTE(i);
        palette[i].rgbReserved = 0;
    }
    return info;
}

} // namespace

extern "C" {

HBITMAP create_grey_bitmap(HDC dc, int width, int height, uint8_t **bits) {
    BITMAPINFO *info = make_grey_bitmap_info(width, height);
    void *memory = NULL;
    HBITMAP bitmap = NULL;
    if (info != NULL) {
        bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &memory, NULL, 0);
        // The description is needed only while the bitmap is made.
        GlobalFree(info);
    }
    *bits = bitmap != NULL ? static_cast<uint8_t *>(memory) : NULL;
    return bitmap;
}

void make_glyph_scratch(HDC like) {
    if (glyph_dc != NULL) return;
    glyph_dc = CreateCompatibleDC(like);
    glyph_scratch = create_grey_bitmap(glyph_dc, GLYPH_SCRATCH_WIDTH, GLYPH_SCRATCH_HEIGHT, &glyph_bits);
    SelectObject(glyph_dc, glyph_scratch);
}

} // extern "C"
