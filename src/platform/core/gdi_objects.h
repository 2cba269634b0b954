// gdi_objects.h -- the layer's device contexts and GDI objects (bitmaps, fonts,
// brushes), shared by gdi.cpp, gdi_text.cpp and windows.cpp.
//
// Records come from fixed pools (a font is made and deleted for every character
// drawn) and DIB pixels from mmap, so that creating and deleting them takes no
// lock of the C library's allocator.
#pragma once

#include "platform/core/core.h"
#include "platform/win32.h"

#include <cstdint>

namespace vur_platform {

enum class gdi_kind : uint8_t { none, bitmap, font, brush };

struct gdi_object {
    gdi_kind kind;
    bool in_use;
    bool stock;      // never deleted
    int selected_in; // number of DCs holding it
    // bitmap: an 8-bit DIB section (no pixels for the default 1x1 bitmap)
    int width;
    int height;
    int stride; // bytes a row, rows 4-byte aligned
    bool top_down;
    uint8_t *bits;
    size_t mapped_bytes;
    uint32_t palette[256]; // 0x00RRGGBB
    int palette_size;
    // font
    int font_height;
    int font_width;
    // brush
    uint32_t color; // 0x00RRGGBB
    // bitmap: the last colours looked up in the palette, which never changes once
    // made (bit 63 set when filled, then the colour in bits 8..31 and the index in
    // 0..7); two slots, so that text's ink and background both stay remembered.
    uint64_t nearest_memo[2];
};

enum class dc_kind : uint8_t { none, memory, window };

struct dc_record {
    dc_kind kind;
    HWND window; // window DCs
    gdi_object *bitmap;
    gdi_object *font;
    gdi_object *brush;
    int bk_mode;
    COLORREF bk_color;
    COLORREF text_color;
};

// Every pool lookup and every change of an object or DC is made holding it.
struct gdi_lock {
    termination_guard guard;
    gdi_lock();
    ~gdi_lock();
    gdi_lock(const gdi_lock &) = delete;
    gdi_lock &operator=(const gdi_lock &) = delete;
};

// A fresh pool object (zeroed, in use), or null when the pool is exhausted.
gdi_object *new_object(gdi_kind kind);

gdi_object *object_from_handle(HGDIOBJ h);
dc_record *dc_from_handle(HDC h);
HDC handle_of_dc(dc_record *dc);

// The DC of a window (one per window, made with the window, never deleted).
HDC create_window_dc(HWND w);

// The colour of a brush, 0x00RRGGBB; false for something that is no brush.
bool brush_color(HBRUSH brush, uint32_t *rgb);

// COLORREF (0x00BBGGRR) to 0x00RRGGBB.
inline uint32_t rgb_of(COLORREF c) { return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu); }

// The palette index whose colour is nearest to rgb (squared distance; the lowest
// index among equals).  Remembered per bitmap: a colour asked again costs a load.
uint8_t nearest_palette_index(gdi_object &bitmap, uint32_t rgb);

// The address of row y of a DIB (top-down or bottom-up).
inline uint8_t *dib_row(const gdi_object &b, int y) {
    int row = b.top_down ? y : b.height - 1 - y;
    return b.bits + size_t(row) * size_t(b.stride);
}

} // namespace vur_platform
