// gdi_text.cpp -- fonts and text output: CreateFontA keeps the height and width,
// the DC keeps its background mode and colours, and TextOutA renders code-page-932
// bytes with the layer's rasterizer (glyph_render.h) into the DIB selected in the
// DC, with the DC's colours turned into the nearest entries of the DIB's palette.
#include "platform/core/core.h"
#include "platform/core/gdi_objects.h"
#include "platform/glyphs/glyph_render.h"

namespace vur_platform {
namespace {

// The DC fields these calls touch are looked up and changed under the GDI lock.
template <class F, class R>
R with_dc(HDC h, F &&f, R fallback) {
    gdi_lock lock;
    dc_record *d = dc_from_handle(h);
    return d ? f(*d) : fallback;
}

} // namespace
} // namespace vur_platform

using namespace vur_platform;

extern "C" {

HFONT WINAPI CreateFontA(int height, int width, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                         LPCSTR) {
    gdi_object *o = new_object(gdi_kind::font);
    if (!o) return nullptr;
    o->font_height = height;
    o->font_width = width;
    return reinterpret_cast<HFONT>(o);
}

int WINAPI SetBkMode(HDC dc, int mode) {
    return with_dc(
        dc,
        [&](dc_record &d) {
            int old = d.bk_mode;
            d.bk_mode = mode;
            return old;
        },
        0);
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    return with_dc(
        dc,
        [&](dc_record &d) {
            COLORREF old = d.bk_color;
            d.bk_color = color;
            return old;
        },
        COLORREF(0xFFFFFFFFu));
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    return with_dc(
        dc,
        [&](dc_record &d) {
            COLORREF old = d.text_color;
            d.text_color = color;
            return old;
        },
        COLORREF(0xFFFFFFFFu));
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    if (!text || length < 0) return FALSE;
    // Rendering (the rasterizer's own lock, FreeType, malloc) is never cut off by
    // TerminateThread.
    termination_guard guard;
    dc_record d{};
    bool ok = with_dc(
        dc,
        [&](dc_record &r) {
            d = r;
            return true;
        },
        false);
    if (!ok || d.kind != dc_kind::memory || !d.bitmap || !d.bitmap->bits || d.font->kind != gdi_kind::font)
        return FALSE;
    gdi_object &b = *d.bitmap;
    vur_glyphs::surface s;
    if (b.top_down) {
        s.pixels = b.bits;
        s.stride = b.stride;
    } else {
        // Bottom-up: row 0 is the last row in memory.
        s.pixels = b.bits + size_t(b.height - 1) * size_t(b.stride);
        s.stride = -b.stride;
    }
    s.width = b.width;
    s.height = b.height;
    uint8_t ink = nearest_palette_index(b, rgb_of(d.text_color));
    uint8_t background = nearest_palette_index(b, rgb_of(d.bk_color));
    // A negative height asks for the same cell size as its magnitude; the most
    // negative int has no positive twin and is taken as the largest.
    int64_t magnitude = d.font->font_height < 0 ? -int64_t(d.font->font_height) : d.font->font_height;
    int height = magnitude > INT32_MAX ? INT32_MAX : int(magnitude);
    vur_glyphs::render_text(s, x, y, height, d.font->font_width, text, length, ink, background, d.bk_mode == OPAQUE);
    return TRUE;
}

} // extern "C"
