// gdi_objects.h -- the layer's device contexts and GDI objects (bitmaps, fonts,
// brushes), shared by gdi.cpp, gdi_text.cpp and windows.cpp.
//
// Records come from fixed pools (a font is made and deleted for every character
// drawn) and DIB pixels from mmap, so that creating and deleting them takes no
// lock of the C library's allocator.
//
// What text output does for every character takes no lock: a DC's colours,
// background mode and selected font and brush are single words read and written
// whole (load_word / store_word), handles are checked against the pools without
// a lock, and a font deleted by a thread is kept on that thread's shelf for its
// next CreateFontA.  What the pools' bookkeeping needs (allocating records,
// selecting bitmaps, deleting DCs and bitmaps) holds gdi_lock.  A DC used by two
// threads at once gets one thread's value or the other's for each setting, as
// such a program would on any system; the pools' memory is never given back, so
// a handle used after its deletion still reads a record of the right kind.
#pragma once

#include "platform/core/core.h"
#include "platform/painted_text.h"
#include "platform/win32.h"

#include <cstdint>

namespace vur_platform {

// Whole-word reads and writes of fields that calls read and change without a
// lock: relaxed, so that they cost a plain load or store.  WebAssembly's atomic
// instructions are all sequentially consistent, so a relaxed store there is a
// locked exchange in the engine, several for every character drawn; its plain
// aligned loads and stores of a word or less never tear, and a volatile access
// is exactly one of them, which is all these fields are promised.
#if defined(__wasm__)
template <class T>
inline T load_word(const T &field) {
    static_assert(sizeof(T) <= 4, "a plain WebAssembly access of a word or less never tears");
    return *static_cast<const volatile T *>(&field);
}
template <class T>
inline void store_word(T &field, T value) {
    static_assert(sizeof(T) <= 4, "a plain WebAssembly access of a word or less never tears");
    *static_cast<volatile T *>(&field) = value;
}
#else
template <class T>
inline T load_word(const T &field) {
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <class T>
inline void store_word(T &field, T value) {
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}
#endif
// A field's new value in, its old one out, as a plain load and store: a DC used
// by two threads at once gets one thread's value or the other's, and a locked
// exchange would cost each character's calls more than that is worth.
template <class T>
inline T replace_word(T &field, T value) {
    const T old = load_word(field);
    store_word(field, value);
    return old;
}

enum class gdi_kind : uint8_t { none, bitmap, font, brush };
enum class dc_kind : uint8_t { none, memory, window };

enum { MAX_OBJECTS = 1024, MAX_DCS = 64, GDI_OBJECT_BYTES = 2048 };

// A GDI object.  A record is GDI_OBJECT_BYTES long, so that a handle is checked
// with a subtraction and a mask.
struct alignas(GDI_OBJECT_BYTES) gdi_object {
    gdi_kind kind;
    bool in_use;     // taken from the pool (also while parked)
    bool stock;      // never deleted
    bool parked;     // a deleted font kept on its thread's shelf: no valid handle
    int selected_in; // bitmaps: number of DCs holding it (fonts and brushes are found by scanning the DCs)
    // font
    int font_height;
    int font_width;
    // bitmap: an 8-bit DIB section (no pixels for the default 1x1 bitmap)
    int width;
    int height;
    int stride; // bytes a row, rows 4-byte aligned
    bool top_down;
    uint8_t *bits;
    size_t mapped_bytes;
    // bitmap: names its colour table, which never changes once made: a new
    // number for every DIB section (0 for none), so that a lookup remembered for
    // one is never taken for another made later in the same record.
    uint64_t palette_serial;
    uint32_t palette[256]; // 0x00RRGGBB
    int palette_size;
    // brush
    uint32_t color; // 0x00RRGGBB
    // bitmap: what the last TextOutA painted into it, while painted_valid.  Not
    // cleared with the rest when the record is taken from the pool.  While
    // paint_pending, those bytes are still to be written (flush_text_paint).
    bool painted_valid;
    bool paint_pending;
    vur_painted_text painted;
};
static_assert(sizeof(gdi_object) == GDI_OBJECT_BYTES, "a GDI object is one pool record");

// A DC; bitmap, font, brush, bk_mode, bk_color, text_color and used are read
// and written with load_word and store_word; bitmap changes only under the GDI
// lock.  A cache line each, so that a handle is checked with a mask.
struct alignas(64) dc_record {
    dc_kind kind;
    bool used;   // taken from the pool
    HWND window; // window DCs
    gdi_object *bitmap;
    gdi_object *font;
    gdi_object *brush;
    int bk_mode;
    COLORREF bk_color;
    COLORREF text_color;
};

struct gdi_object_pool {
    gdi_object records[MAX_OBJECTS];
};

// The pools and the stock objects.  Hidden: the library is static, so its calls
// reach them without the global offset table.
#define VUR_GDI_INTERNAL __attribute__((visibility("hidden")))
extern gdi_object_pool object_pool VUR_GDI_INTERNAL;
extern dc_record dcs[MAX_DCS] VUR_GDI_INTERNAL;
extern int dc_limit VUR_GDI_INTERNAL; // no DC at this index or above has been used: scans stop here
extern gdi_object stock_white VUR_GDI_INTERNAL, stock_black VUR_GDI_INTERNAL, stock_bitmap VUR_GDI_INTERNAL,
    stock_font VUR_GDI_INTERNAL;

// Held for the pools' bookkeeping: taking and giving back records, selecting
// bitmaps, deleting DCs and bitmaps.  Handle checks and the settings text changes
// for every character take no lock (above).
struct gdi_lock {
    termination_guard guard;
    gdi_lock();
    ~gdi_lock();
    gdi_lock(const gdi_lock &) = delete;
    gdi_lock &operator=(const gdi_lock &) = delete;
};

// A fresh pool object (zeroed, in use), or null when the pool is exhausted.
gdi_object *new_object(gdi_kind kind);

// Gives an object back to the pool (takes the lock).
void free_object(gdi_object *o);

// Keeps a deleted font (selected nowhere) on the calling thread's shelf for its
// next CreateFontA; false when the shelf is full.  gdi_text.cpp.
bool park_font(gdi_object *o);

// Whether a DC in use holds the font or brush o.
bool selected_anywhere(const gdi_object *o);

// The DC of a handle in use, without a lock; null otherwise.
inline dc_record *dc_from_handle(HDC h) {
    const uintptr_t offset = reinterpret_cast<uintptr_t>(h) - reinterpret_cast<uintptr_t>(dcs);
    if (offset >= sizeof dcs || offset % sizeof(dc_record) != 0) return nullptr;
    dc_record *d = &dcs[offset / sizeof(dc_record)]; // h itself, as an element of the pool
    return load_word(d->used) ? d : nullptr;
}

// The object of a handle that is valid now (in use and not parked), without the
// lock; null otherwise.
inline gdi_object *object_from_handle(HGDIOBJ h) {
    auto *stock = reinterpret_cast<gdi_object *>(h);
    if (stock == &stock_white || stock == &stock_black || stock == &stock_bitmap || stock == &stock_font) return stock;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(h) - reinterpret_cast<uintptr_t>(&object_pool);
    if (offset >= sizeof object_pool || offset % GDI_OBJECT_BYTES != 0) return nullptr;
    gdi_object *o = &object_pool.records[offset / GDI_OBJECT_BYTES]; // h itself, as an element of the pool
    return load_word(o->in_use) && !load_word(o->parked) ? o : nullptr;
}

inline HDC handle_of_dc(dc_record *dc) { return reinterpret_cast<HDC>(dc); }

// The DC of a window (one per window, made with the window, never deleted).
HDC create_window_dc(HWND w);

// The colour of a brush, 0x00RRGGBB; false for something that is no brush.
bool brush_color(HBRUSH brush, uint32_t *rgb);

// COLORREF (0x00BBGGRR) to 0x00RRGGBB.
inline uint32_t rgb_of(COLORREF c) { return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu); }

// The palette index whose colour is nearest to rgb (squared distance; the lowest
// index among equals), searched for in the whole table.
uint8_t nearest_palette_index(const gdi_object &bitmap, uint32_t rgb);

// Text output is batched as GDI batches it: an opaque TextOutA that
// painted_text.h can describe only records what it paints, and the bytes are
// written when they are needed: by the next call that reads or writes that
// bitmap (PatBlt, BitBlt, a TextOutA whose cells neither cover the pending ones
// nor paint over their left part in the same colours, in which case the record
// takes both), when the bitmap leaves its DC (SelectObject of another,
// DeleteDC), or by GdiFlush, which a program calls before it reads a DIB
// section's bits itself.
// Each thread has at most one bitmap with a paint pending.  gdi_text.cpp.
void flush_text_paint(gdi_object *bitmap);

// The address of row y of a DIB (top-down or bottom-up).
inline uint8_t *dib_row(const gdi_object &b, int y) {
    int row = b.top_down ? y : b.height - 1 - y;
    return b.bits + size_t(row) * size_t(b.stride);
}

} // namespace vur_platform
