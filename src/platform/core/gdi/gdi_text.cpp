// gdi_text.cpp -- fonts and text output: CreateFontA keeps the height and width,
// the DC keeps its background mode and colours, and TextOutA renders code-page-932
// bytes with the layer's rasterizer (glyph_render.h) into the DIB selected in the
// DC, with the DC's colours turned into the nearest entries of the DIB's palette.
//
// Text drawn a character at a time makes, selects and deletes a font and sets the
// DC's colours for every character, so none of these calls takes the GDI lock:
// the settings are single words (gdi_objects.h), and a deleted font goes onto a
// shelf of the thread that deleted it, from which that thread's next CreateFontA
// takes it back without touching the pool.  TextOutA also records what it
// painted (painted_text.h) with the bitmap, and where that record says all, it
// writes the bytes only when they are needed (flush_text_paint): a string drawn
// a character at a time into the same cells paints them once.
#include "platform/core/core.h"
#include "platform/core/gdi/gdi_objects.h"
#include "platform/glyphs/glyph_render.h"

#include <pthread.h>

namespace vur_platform {

namespace {

// Deleted fonts kept for this thread's next CreateFontA (at most two: text keeps
// at most one font alive between its calls): top is taken first, and below is
// only filled while top is.  A stopped thread's shelf is lost: hence only two.
struct font_shelf {
    gdi_object *top;
    gdi_object *below;
    bool emptied_at_exit; // the thread has registered to give its fonts back when it ends
};
__thread font_shelf thread_fonts __attribute__((tls_model("initial-exec")));

pthread_key_t shelf_key;
pthread_once_t shelf_key_once = PTHREAD_ONCE_INIT;

// A font from the calling thread's shelf with its new sizes, or null when the
// shelf is empty.
HFONT font_from_shelf(int height, int width) {
    font_shelf &shelf = thread_fonts;
    gdi_object *o = shelf.top;
    if (!o) return nullptr;
    shelf.top = shelf.below;
    shelf.below = nullptr;
    o->font_height = height;
    o->font_width = width;
    store_word(o->parked, false);
    return reinterpret_cast<HFONT>(o);
}

// When a thread ends, its shelved fonts go back to the pool.
void empty_shelf(void *) {
    while (HFONT font = font_from_shelf(0, 0)) free_object(reinterpret_cast<gdi_object *>(font));
}

void make_shelf_key() { pthread_key_create(&shelf_key, empty_shelf); }

// The palette indices of this thread's last TextOutA colours, in the bitmap and
// colour table they were looked up in: text draws every character in the same
// two colours, and a search of the table each time would cost more than the
// character's description.
struct text_colours {
    const gdi_object *bitmap;
    uint64_t palette_serial;
    COLORREF text, back;
    uint8_t ink, background;
};
__thread text_colours last_colours __attribute__((tls_model("initial-exec")));

inline void palette_indices(const gdi_object &b, COLORREF text, COLORREF back, uint8_t &ink, uint8_t &background) {
    text_colours &last = last_colours;
    if (last.bitmap != &b || last.palette_serial != b.palette_serial || last.text != text || last.back != back)
        last = text_colours{&b,
                            b.palette_serial,
                            text,
                            back,
                            nearest_palette_index(b, rgb_of(text)),
                            nearest_palette_index(b, rgb_of(back))};
    ink = last.ink;
    background = last.background;
}

// The bitmap into which this thread's last TextOutA was deferred, if any.
__thread gdi_object *deferred_bitmap __attribute__((tls_model("initial-exec")));

// The bitmap's pixels as the rasterizer sees them.
vur_glyphs::surface surface_of(const gdi_object &b) {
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
    return s;
}

// Whether cells at (x, y), width x height, paint over all of the record's.
bool covers(const vur_painted_text &p, int x, int y, long width, int height) {
    return x <= p.x && y <= p.y && x + width >= long(p.x) + p.width && long(y) + height >= long(p.y) + p.height;
}

// Whether cells at (x, y), width x height, in these colours, paint over the
// left part of the record's: the two then fit one record.
bool continues(const vur_painted_text &p, int x, int y, long width, int height, uint8_t ink, uint8_t background) {
    return x == p.x && y == p.y && height == p.height && width < p.width && ink == p.ink && background == p.background;
}

} // namespace

void flush_text_paint(gdi_object *b) {
    // Taken by one caller only, should two threads flush the same bitmap.
    if (!b || !__atomic_exchange_n(&b->paint_pending, false, __ATOMIC_ACQ_REL)) return;
    if (b->bits) vur_glyphs::paint_text_description(surface_of(*b), b->painted);
}

namespace {

// Registers the thread once, so that its shelf is emptied when it ends (the
// key's value only has to be non-null).
__attribute__((noinline)) void register_shelf(font_shelf &shelf) {
    pthread_once(&shelf_key_once, make_shelf_key);
    pthread_setspecific(shelf_key, &shelf);
    shelf.emptied_at_exit = true;
}

} // namespace

bool park_font(gdi_object *o) {
    font_shelf &shelf = thread_fonts;
    if (!shelf.emptied_at_exit) register_shelf(shelf);
    if (shelf.below) return false;
    store_word(o->parked, true);
    shelf.below = shelf.top;
    shelf.top = o;
    return true;
}

} // namespace vur_platform

using namespace vur_platform;

extern "C" {

HFONT WINAPI CreateFontA(int height, int width, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                         LPCSTR) {
    if (HFONT font = font_from_shelf(height, width)) return font;
    gdi_object *o = new_object(gdi_kind::font);
    if (!o) return nullptr;
    o->font_height = height;
    o->font_width = width;
    return reinterpret_cast<HFONT>(o);
}

int WINAPI SetBkMode(HDC dc, int mode) {
    dc_record *d = dc_from_handle(dc);
    return d ? replace_word(d->bk_mode, mode) : 0;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    dc_record *d = dc_from_handle(dc);
    return d ? replace_word(d->bk_color, color) : COLORREF(0xFFFFFFFFu);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    dc_record *d = dc_from_handle(dc);
    return d ? replace_word(d->text_color, color) : COLORREF(0xFFFFFFFFu);
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    if (!text || length < 0) return FALSE;
    dc_record *d = dc_from_handle(dc);
    if (!d || d->kind != dc_kind::memory) return FALSE;
    gdi_object *bitmap = load_word(d->bitmap), *font = load_word(d->font);
    if (!bitmap || !bitmap->bits || font->kind != gdi_kind::font) return FALSE;
    gdi_object &b = *bitmap;
    const vur_glyphs::surface s = surface_of(b);
    uint8_t ink, background;
    palette_indices(b, load_word(d->text_color), load_word(d->bk_color), ink, background);
    // A negative height asks for the same cell size as its magnitude; the most
    // negative int has no positive twin and is taken as the largest.
    int64_t magnitude = font->font_height < 0 ? -int64_t(font->font_height) : font->font_height;
    int height = magnitude > INT32_MAX ? INT32_MAX : int(magnitude);
    const bool opaque = load_word(d->bk_mode) == OPAQUE;
    // Text drawn a character at a time: its one code, and the width from it.
    const unsigned code = length > 0 ? vur_glyphs::single_character(text, length) : 0x10000;
    long width = 0;
    bool deferred;
    if (code <= 0xFFFF) {
        width = vur_glyphs::character_width(height, code);
        deferred = vur_glyphs::describable_cells(s, x, y, height, width, opaque);
    } else {
        deferred = vur_glyphs::describable(s, x, y, height, text, length, opaque, &width);
    }
    // A pending output is written first unless this one paints over all of it,
    // or over its left part in the same colours, when the record takes both.
    bool over = false;
    if (load_word(b.paint_pending)) {
        if (deferred && covers(b.painted, x, y, width, height))
            store_word(b.paint_pending, false);
        else if (deferred && continues(b.painted, x, y, width, height, ink, background))
            over = true;
        else
            flush_text_paint(&b);
    }
    if (deferred && deferred_bitmap != &b) {
        flush_text_paint(deferred_bitmap);
        deferred_bitmap = &b;
    }
    store_word(b.painted_valid, false);
    if (!deferred) {
        // Rendering (the rasterizer's own lock, FreeType, malloc) is never cut
        // off by TerminateThread.
        termination_guard guard;
        vur_glyphs::rasterize_text(s, x, y, height, font->font_width, text, length, ink, background, opaque);
        return TRUE;
    }
    // A character the cache holds is described without the rasterizer's lock.
    if (code > 0xFFFF || !vur_glyphs::describe_cached(x, y, height, code, ink, background, b.painted, over)) {
        termination_guard guard;
        vur_glyphs::describe_output(x, y, height, width, text, length, ink, background, b.painted, over);
    }
    store_word(b.painted_valid, true);
    __atomic_store_n(&b.paint_pending, true, __ATOMIC_RELEASE);
    return TRUE;
}

BOOL WINAPI GdiFlush(void) {
    flush_text_paint(deferred_bitmap);
    deferred_bitmap = nullptr;
    return TRUE;
}

const struct vur_painted_text *vur_painted_text_of(struct vur_dc_s *dc) {
    dc_record *d = dc_from_handle(dc);
    if (!d || d->kind != dc_kind::memory) return nullptr;
    gdi_object *b = load_word(d->bitmap);
    return b && load_word(b->painted_valid) ? &b->painted : nullptr;
}

} // extern "C"
