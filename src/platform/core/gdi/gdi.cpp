// gdi.cpp -- memory device contexts, 8-bit DIB sections with their colour
// tables, stock brushes, SelectObject/DeleteObject/DeleteDC, PatBlt (PATCOPY)
// and BitBlt (SRCCOPY) from a memory DC into a window's client surface through
// the DIB's colour table.
//
// Objects and DCs come from fixed pools whose bookkeeping gdi_mutex guards
// (inside a termination_guard); DIB pixels are mmap'ed.  So the window thread can
// delete what the application thread made even after that thread was stopped.
// Selecting a font or brush and checking a handle take no lock (gdi_objects.h).
#include "platform/core/core.h"
#include "platform/core/gdi/gdi_objects.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <sys/mman.h>

namespace vur_platform {

namespace {

pthread_mutex_t gdi_mutex = PTHREAD_MUTEX_INITIALIZER;

} // namespace

gdi_object_pool object_pool;
dc_record dcs[MAX_DCS];
int dc_limit;

// Stock objects: the two brushes the program asks for, and what a new memory DC
// holds before anything is selected (a 1x1 bitmap without pixels, a font).  Each
// is in use and never deleted; the fields not named are zero.
namespace {

constexpr gdi_object stock_object(gdi_kind kind) {
    gdi_object o{};
    o.kind = kind;
    o.in_use = true;
    o.stock = true;
    return o;
}
constexpr gdi_object stock_brush(uint32_t rgb) {
    gdi_object o = stock_object(gdi_kind::brush);
    o.color = rgb;
    return o;
}
constexpr gdi_object stock_bitmap_record() {
    gdi_object o = stock_object(gdi_kind::bitmap);
    o.width = 1;
    o.height = 1;
    o.stride = 4;
    o.top_down = true;
    return o;
}
constexpr gdi_object stock_font_record() {
    gdi_object o = stock_object(gdi_kind::font);
    o.font_height = 16;
    o.font_width = 8;
    return o;
}

} // namespace

gdi_object stock_white = stock_brush(0xffffff);
gdi_object stock_black = stock_brush(0x000000);
gdi_object stock_bitmap = stock_bitmap_record();
gdi_object stock_font = stock_font_record();

gdi_lock::gdi_lock() { pthread_mutex_lock(&gdi_mutex); }
gdi_lock::~gdi_lock() { pthread_mutex_unlock(&gdi_mutex); }

gdi_object *new_object(gdi_kind kind) {
    gdi_lock lock;
    for (auto &o : object_pool.records) {
        if (o.in_use) continue;
        // Everything but the colour table, which only a bitmap fills (and reads
        // no further than its size), and the painted text, read only while it is
        // marked valid.
        char *const start = reinterpret_cast<char *>(&o);
        char *const table = reinterpret_cast<char *>(o.palette), *const table_end = table + sizeof o.palette;
        memset(start, 0, size_t(table - start));
        memset(table_end, 0, size_t(reinterpret_cast<char *>(&o.painted) - table_end));
        o.kind = kind;
        store_word(o.in_use, true);
        return &o;
    }
    return nullptr;
}

void free_object(gdi_object *o) {
    gdi_lock lock;
    store_word(o->parked, false);
    store_word(o->in_use, false);
}

bool selected_anywhere(const gdi_object *o) {
    const int limit = load_word(dc_limit);
    for (int i = 0; i < limit; ++i)
        if (load_word(dcs[i].used) && (load_word(dcs[i].font) == o || load_word(dcs[i].brush) == o)) return true;
    return false;
}

namespace {

dc_record *new_dc(dc_kind kind) {
    gdi_lock lock;
    for (int i = 0; i < MAX_DCS; ++i) {
        dc_record &d = dcs[i];
        if (load_word(d.used)) continue;
        if (i >= dc_limit) store_word(dc_limit, i + 1);
        // Field by field: calls that scan the DCs read `used` of free ones too.
        d.kind = kind;
        d.window = nullptr;
        store_word(d.bitmap, &stock_bitmap);
        store_word(d.font, &stock_font);
        store_word(d.brush, &stock_white);
        store_word(d.bk_mode, int(OPAQUE));
        store_word(d.bk_color, RGB(255, 255, 255));
        store_word(d.text_color, RGB(0, 0, 0));
        store_word(d.used, true);
        return &d;
    }
    return nullptr;
}

// Clipping in 64 bits, so that no argument can overflow it.
void clip_span(long long &start, long long &length, long long limit) {
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (start + length > limit) length = limit - start;
}

// One axis of a copy of `length` from src to dst, clipped to both [0, limit).
bool clip_copy(long long &dst, long long &src, long long &length, long long dst_limit, long long src_limit) {
    if (src < 0) {
        dst -= src;
        length += src;
        src = 0;
    }
    if (dst < 0) {
        src -= dst;
        length += dst;
        dst = 0;
    }
    if (src + length > src_limit) length = src_limit - src;
    if (dst + length > dst_limit) length = dst_limit - dst;
    return length > 0;
}

} // namespace

HDC create_window_dc(HWND w) {
    dc_record *d = new_dc(dc_kind::window);
    if (!d) return nullptr;
    d->window = w;
    return handle_of_dc(d);
}

bool brush_color(HBRUSH brush, uint32_t *rgb) {
    gdi_object *o = object_from_handle(brush);
    if (!o || o->kind != gdi_kind::brush) return false;
    *rgb = o->color;
    return true;
}

uint8_t nearest_palette_index(const gdi_object &b, uint32_t rgb) {
    int r = int(rgb >> 16) & 0xff, g = int(rgb >> 8) & 0xff, bl = int(rgb) & 0xff;
    int best = 0;
    long best_distance = -1;
    int n = b.palette_size > 0 ? b.palette_size : 1;
    for (int i = 0; i < n; ++i) {
        uint32_t p = b.palette_size > 0 ? b.palette[i] : 0;
        int dr = int(p >> 16 & 0xff) - r, dg = int(p >> 8 & 0xff) - g, db = int(p & 0xff) - bl;
        long d = long(dr) * dr + long(dg) * dg + long(db) * db;
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

} // namespace vur_platform

using namespace vur_platform;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC) { return handle_of_dc(new_dc(dc_kind::memory)); }

BOOL WINAPI DeleteDC(HDC h) {
    gdi_lock lock;
    dc_record *d = dc_from_handle(h);
    if (!d || d->kind != dc_kind::memory) return FALSE;
    gdi_object *bitmap = load_word(d->bitmap);
    flush_text_paint(bitmap);
    if (bitmap && bitmap->selected_in > 0) --bitmap->selected_in;
    store_word(d->used, false);
    return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD) {
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 8 || h.biCompression != BI_RGB || h.biPlanes != 1)
        return nullptr;
    long width = h.biWidth, height = h.biHeight < 0 ? -long(h.biHeight) : long(h.biHeight);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    gdi_object *o = new_object(gdi_kind::bitmap);
    if (!o) return nullptr;
    o->width = int(width);
    o->height = int(height);
    o->stride = int((width + 3) & ~3L);
    o->top_down = h.biHeight < 0;
    o->mapped_bytes = size_t(o->stride) * size_t(height);
    void *p = mmap(nullptr, o->mapped_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        free_object(o);
        return nullptr;
    }
    o->bits = static_cast<uint8_t *>(p);
    static uint64_t palette_serials;
    o->palette_serial = __atomic_add_fetch(&palette_serials, 1, __ATOMIC_RELAXED);
    o->palette_size = h.biClrUsed ? int(h.biClrUsed > 256 ? 256 : h.biClrUsed) : 256;
    // The colour table follows the header (the caller's block is long enough).
    const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const char *>(info) + h.biSize);
    for (int i = 0; i < o->palette_size; ++i)
        o->palette[i] = uint32_t(table[i].rgbRed) << 16 | uint32_t(table[i].rgbGreen) << 8 | table[i].rgbBlue;
    if (bits) *bits = o->bits;
    return reinterpret_cast<HBITMAP>(o);
}

} // extern "C"

namespace {

// SelectObject of a bitmap: it lives in one memory DC at a time, counted under
// the lock.
__attribute__((noinline)) HGDIOBJ select_bitmap(dc_record *d, gdi_object *o, HDC h, HGDIOBJ obj) {
    gdi_lock lock;
    if (!dc_from_handle(h) || !object_from_handle(obj)) return nullptr;
    gdi_object *previous = load_word(d->bitmap);
    if (d->kind != dc_kind::memory || (o->selected_in > 0 && !o->stock && previous != o)) return nullptr;
    if (previous != o) flush_text_paint(previous);
    if (previous && previous->selected_in > 0) --previous->selected_in;
    store_word(d->bitmap, o);
    ++o->selected_in;
    return reinterpret_cast<HGDIOBJ>(previous);
}

// DeleteObject of a bitmap no longer selected anywhere: its pixels go.
__attribute__((noinline)) BOOL delete_bitmap(gdi_object *o, HGDIOBJ obj) {
    gdi_lock lock;
    if (!object_from_handle(obj)) return FALSE;
    if (o->selected_in > 0) return FALSE; // still selected into a DC
    store_word(o->paint_pending, false);  // flushed when it left its DC
    if (o->bits) munmap(o->bits, o->mapped_bytes);
    o->bits = nullptr;
    store_word(o->in_use, false);
    return TRUE;
}

} // namespace

extern "C" {

// Fonts and brushes count no selections and take no lock: DeleteObject looks
// for them in the DCs.  Text selects and deletes a font for every character, so
// those paths are short, and the bitmaps' bookkeeping is apart.
HGDIOBJ WINAPI SelectObject(HDC h, HGDIOBJ obj) {
    dc_record *d = dc_from_handle(h);
    gdi_object *o = object_from_handle(obj);
    if (!d || !o) return nullptr;
    switch (o->kind) {
    case gdi_kind::font: return reinterpret_cast<HGDIOBJ>(replace_word(d->font, o));
    case gdi_kind::brush: return reinterpret_cast<HGDIOBJ>(replace_word(d->brush, o));
    case gdi_kind::bitmap: return select_bitmap(d, o, h, obj);
    default: return nullptr;
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ obj) {
    gdi_object *o = object_from_handle(obj);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->kind == gdi_kind::bitmap) return delete_bitmap(o, obj);
    if (selected_anywhere(o)) return FALSE; // still selected into a DC
    if (o->kind == gdi_kind::font && park_font(o)) return TRUE;
    free_object(o);
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int which) {
    if (which == WHITE_BRUSH) return reinterpret_cast<HGDIOBJ>(&stock_white);
    if (which == BLACK_BRUSH) return reinterpret_cast<HGDIOBJ>(&stock_black);
    return nullptr;
}

BOOL WINAPI PatBlt(HDC h, int x_in, int y_in, int w_in, int h_in, DWORD rop) {
    if (rop != PATCOPY) return FALSE;
    long long x = x_in, y = y_in, w = w_in, ht = h_in;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (ht < 0) {
        y += ht;
        ht = -ht;
    }
    termination_guard guard;
    dc_record *d;
    uint32_t color;
    gdi_object *b = nullptr;
    {
        gdi_lock lock;
        d = dc_from_handle(h);
        if (!d) return FALSE;
        color = load_word(d->brush)->color;
        if (d->kind == dc_kind::memory) b = load_word(d->bitmap);
    }
    if (d->kind == dc_kind::memory) {
        if (!b || !b->bits) return TRUE;
        flush_text_paint(b);
        store_word(b->painted_valid, false); // its pixels change
        clip_span(x, w, b->width);
        clip_span(y, ht, b->height);
        if (w <= 0 || ht <= 0) return TRUE;
        uint8_t index = nearest_palette_index(*b, color);
        for (long long row = y; row < y + ht; ++row) memset(dib_row(*b, int(row)) + x, index, size_t(w));
        return TRUE;
    }
    window_record *win;
    {
        core_lock lock;
        win = window_from_handle(d->window);
        if (!win) return FALSE;
    }
    pthread_mutex_lock(&win->surface_mutex);
    clip_span(x, w, win->surface_width);
    clip_span(y, ht, win->surface_height);
    for (long long row = y; row < y + ht && w > 0; ++row)
        for (long long col = x; col < x + w; ++col)
            win->surface[size_t(row) * win->surface_width + size_t(col)] = color;
    pthread_mutex_unlock(&win->surface_mutex);
    if (w > 0 && ht > 0) {
        core_lock lock;
        note_present(win, RECT{LONG(x), LONG(y), LONG(x + w), LONG(y + ht)});
    }
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dst, int x_in, int y_in, int w_in, int h_in, HDC src, int sx_in, int sy_in, DWORD rop) {
    if (rop != SRCCOPY || w_in <= 0 || h_in <= 0) return FALSE;
    termination_guard guard;
    dc_record *to, *from;
    gdi_object *b;
    {
        gdi_lock lock;
        to = dc_from_handle(dst);
        from = dc_from_handle(src);
        if (!to || !from || to->kind != dc_kind::window || from->kind != dc_kind::memory) return FALSE;
        b = load_word(from->bitmap);
    }
    if (!b || !b->bits) return FALSE;
    flush_text_paint(b);
    window_record *win;
    {
        core_lock lock;
        win = window_from_handle(to->window);
        if (!win) return FALSE;
    }
    long long x = x_in, y = y_in, w = w_in, h = h_in, sx = sx_in, sy = sy_in;
    pthread_mutex_lock(&win->surface_mutex);
    bool any = clip_copy(x, sx, w, win->surface_width, b->width) && clip_copy(y, sy, h, win->surface_height, b->height);
    if (any) {
        uint32_t lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = i < b->palette_size ? b->palette[i] : 0;
        for (long long row = 0; row < h; ++row) {
            const uint8_t *in = dib_row(*b, int(sy + row)) + sx;
            uint32_t *out = win->surface + size_t(y + row) * size_t(win->surface_width) + size_t(x);
            for (long long col = 0; col < w; ++col) out[col] = lut[in[col]];
        }
    }
    pthread_mutex_unlock(&win->surface_mutex);
    if (any) {
        core_lock lock;
        note_present(win, RECT{LONG(x), LONG(y), LONG(x + w), LONG(y + h)});
    }
    return TRUE;
}

} // extern "C"
