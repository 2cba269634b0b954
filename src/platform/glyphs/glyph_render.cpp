// glyph_render.cpp -- the layer's text rasterizer behind TextOutA.
//
// The font is found and opened once per process, on the first text drawn; a font
// that cannot be had is reported once on standard error and every cell stays
// blank.  Characters are cut from the code-page-932 bytes by their lead bytes,
// rasterized into h-row cells (glyph_font) and kept in a bounded cache, then
// painted into the surface.  Heights up to 32 are kept in planes of bit rows
// (glyph_planes), larger ones up to 64 in the least-recently-used store
// (glyph_cache); the two share one budget of glyph_cache_budget bytes.  A mutex guards the face and the
// cache: text is drawn on the application thread, but nothing forbids another.
// One character whose cell the planes hold is described without it
// (describe_cached): the planes let a reader check that no store or eviction
// ran while it copied the rows (glyph_planes.h).
#include "platform/glyphs/glyph_render.h"

#include "encoding/lead_byte.h"
#include "platform/glyphs/glyph_cache.h"
#include "platform/glyphs/glyph_font.h"
#include "platform/glyphs/glyph_planes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vur_glyphs {

namespace {

struct renderer {
    std::mutex lock;
    bool opened = false;
    font_face *face = nullptr; // none when no font could be had
    glyph_planes planes;       // heights up to 32
    glyph_cache cache;         // heights 33 to 64
    glyph_cell scratch;        // cells are rasterized here
};

// The share of the budget that the rare large sizes get.
constexpr size_t large_cell_budget = 128 * 1024;

// The renderer's planes once it is made, for reads without its lock: one load,
// where the_renderer() is a call.
glyph_planes *readable_planes;

renderer &the_renderer() {
    static renderer *r = [] {
        renderer *made = new renderer; // never destroyed: text may be drawn during exit
        made->cache.budget = large_cell_budget;
        made->planes.budget = glyph_cache_budget - large_cell_budget;
        __atomic_store_n(&readable_planes, &made->planes, __ATOMIC_RELEASE);
        return made;
    }();
    return *r;
}

void open_once(renderer &r) {
    if (r.opened) return;
    r.opened = true;
    std::string error, warning;
    const std::string file = find_font_file(error, warning);
    if (!file.empty()) r.face = open_font_face(file, error);
    if (!r.face)
        std::fprintf(stderr, "vur: %s; text will be drawn blank\n", error.c_str());
    else if (!warning.empty())
        std::fprintf(stderr, "vur: %s\n", warning.c_str());
}

// One word of a cell's row bits, the way the paint reads any cell: rows of
// words_per_row 64-bit words, bit c of a row being column c.
struct cell_rows {
    int width, height, words_per_row;
    const uint64_t *bits; // a glyph_cell's rows, or none for a plane cell
    plane_cell plane;     // a plane cell: one 32-bit word a row, its inked rows only
    uint64_t word(int row, int index) const {
        if (bits) return bits[(size_t)row * words_per_row + index];
        const int r = row - plane.first;
        return r >= 0 && r < plane.count ? plane.row_bits[r] : 0;
    }
};

cell_rows rows_of(const glyph_cell &c) { return cell_rows{c.width, c.height, c.words_per_row, c.bits.data(), {}}; }

// A cell not found in the planes: rasterized and kept.
__attribute__((noinline)) cell_rows cell_missed(renderer &r, int height, unsigned code) {
    plane_cell kept;
    if (height <= glyph_plane_max_height) {
        rasterize_cell(r.face, height, code, r.scratch);
        if (planes_store(r.planes, height, code, r.scratch, kept))
            return cell_rows{kept.width, kept.height, 1, nullptr, kept};
        return rows_of(r.scratch);
    }
    if (const glyph_cell *cached = cache_find(r.cache, height, code)) return rows_of(*cached);
    rasterize_cell(r.face, height, code, r.scratch);
    if (const glyph_cell *stored = cache_store(r.cache, height, code, r.scratch)) return rows_of(*stored);
    return rows_of(r.scratch);
}

// The cell of (height, code): inline while the planes hold it, as they mostly do.
inline cell_rows cell_for(renderer &r, int height, unsigned code) {
    plane_cell kept;
    if (height <= glyph_plane_max_height && planes_find(r.planes, height, code, kept))
        return cell_rows{kept.width, kept.height, 1, nullptr, kept};
    return cell_missed(r, height, code);
}

// For each byte of 8 cell bits, 8 pixel bytes: 0xFF where the bit is set.
struct byte_masks {
    uint64_t of[256];
    byte_masks() {
        for (int b = 0; b < 256; ++b) {
            of[b] = 0;
            for (int k = 0; k < 8; ++k)
                if (b >> k & 1) of[b] |= uint64_t(0xFF) << (8 * k);
        }
    }
};
const byte_masks masks;

// The 8 cell bits of row `bits` from column col on (bits past the row are 0).
inline unsigned eight_bits(const cell_rows &cell, int row, int col) {
    const int word = col >> 6, at = col & 63;
    uint64_t w = cell.word(row, word) >> at;
    if (at > 56 && word + 1 < cell.words_per_row) w |= cell.word(row, word + 1) << (64 - at);
    return unsigned(w & 0xFF);
}

// Paints the part of the cell at (x, y) that lies inside the surface, eight
// pixels at a time.  A group of eight that the cell's edge cuts is written whole
// where the surface's row holds all eight bytes, the bytes beyond the cell
// written back as they were.
void paint_cell(const surface &dst, long x, long y, const cell_rows &cell, uint8_t ink, uint8_t background,
                bool opaque) {
    const int row_from = (int)std::max(0L, -y), row_to = (int)std::min<long>(cell.height, dst.height - y);
    const int col_from = (int)std::max(0L, -x), col_to = (int)std::min<long>(cell.width, dst.width - x);
    const uint64_t ink8 = uint64_t(0x0101010101010101) * ink;
    const uint64_t background8 = uint64_t(0x0101010101010101) * background;
    for (int row = row_from; row < row_to; ++row) {
        uint8_t *out = dst.pixels + (y + row) * (long)dst.stride + x;
        for (int col = col_from; col < col_to; col += 8) {
            const int n = std::min(8, col_to - col);
            const uint64_t cut = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1; // the group's cell bytes
            const uint64_t mask = masks.of[eight_bits(cell, row, col)] & cut;
            if (!opaque && !mask) continue;
            const uint64_t keep = opaque ? ~cut : ~mask; // bytes that stay as they are
            const uint64_t paint = opaque ? (ink8 & mask) | (background8 & ~mask & cut) : ink8 & mask;
            if (x + col + 8 <= dst.width) {
                uint64_t eight;
                std::memcpy(&eight, out + col, 8);
                eight = (eight & keep) | paint;
                std::memcpy(out + col, &eight, 8);
            } else {
                for (int k = 0; k < n; ++k)
                    if (!(keep >> (8 * k) & 0xFF)) out[col + k] = uint8_t(paint >> (8 * k));
            }
        }
    }
}

// Row `row` of a cell at most 32 columns wide, bit c being column c.
inline uint32_t narrow_row(const cell_rows &cell, int row) { return uint32_t(cell.word(row, 0)); }

// Whether paint_narrow_cell may paint the cell at (x, y): at most 32 columns,
// and every group of eight of its columns inside the surface's row.
inline bool fits_narrow(const surface &dst, long x, const cell_rows &cell) {
    return cell.width <= 32 && x >= 0 && x + ((cell.width + 7) & ~7) <= dst.width;
}

// paint_cell for a cell that fits_narrow: the same bytes, the columns' groups
// known up front, each whole group stored without reading it.
void paint_narrow_cell(const surface &dst, long x, long y, const cell_rows &cell, uint8_t ink, uint8_t background,
                       bool opaque) {
    const int row_from = (int)std::max(0L, -y), row_to = (int)std::min<long>(cell.height, dst.height - y);
    if (cell.width <= 0) return;
    const int groups = (cell.width + 7) >> 3, last_bytes = cell.width - 8 * (groups - 1);
    const uint64_t last_cut = last_bytes == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * last_bytes)) - 1;
    const uint64_t ink8 = uint64_t(0x0101010101010101) * ink;
    const uint64_t background8 = uint64_t(0x0101010101010101) * background;
    const uint64_t flip = ink8 ^ background8;
    for (int row = row_from; row < row_to; ++row) {
        uint8_t *out = dst.pixels + (y + row) * (long)dst.stride + x;
        const uint32_t bits = narrow_row(cell, row);
        for (int g = 0; g < groups; ++g) {
            const bool last = g == groups - 1;
            const uint64_t cut = last ? last_cut : ~uint64_t(0);
            const uint64_t mask = masks.of[bits >> (8 * g) & 0xFF] & cut;
            uint64_t eight;
            if (opaque) {
                const uint64_t paint = background8 ^ (flip & mask);
                if (cut == ~uint64_t(0)) {
                    eight = paint;
                } else {
                    std::memcpy(&eight, out + 8 * g, 8);
                    eight = (eight & ~cut) | (paint & cut);
                }
            } else {
                if (!mask) continue;
                std::memcpy(&eight, out + 8 * g, 8);
                eight = (eight & ~mask) | (ink8 & mask);
            }
            std::memcpy(out + 8 * g, &eight, 8);
        }
    }
}

// Paints the background over the part of a w x h cell at (x, y) that lies inside
// the surface: the cell of a character that is not rasterized.
void paint_blank_cell(const surface &dst, int64_t x, int64_t y, int64_t w, int64_t h, uint8_t background) {
    const int64_t row_from = std::max<int64_t>(0, y), row_to = std::min<int64_t>(dst.height, y + h);
    const int64_t col_from = std::max<int64_t>(0, x), col_to = std::min<int64_t>(dst.width, x + w);
    for (int64_t row = row_from; row < row_to; ++row)
        if (col_from < col_to)
            std::memset(dst.pixels + row * dst.stride + col_from, background, (size_t)(col_to - col_from));
}

// The character at text[i]: a lead byte with a byte after it is one two-byte
// code, any other byte a one-byte code; *bytes says which.
unsigned code_at(const char *text, int length, int i, int *bytes) {
    const unsigned char first = (unsigned char)text[i];
    if (is_lead_byte(first) && i + 1 < length) {
        *bytes = 2;
        return first << 8 | (unsigned char)text[i + 1];
    }
    *bytes = 1;
    return first;
}

// Zeroes the record's 32 row words in eight wide stores, written out: a memset
// of this size, or a loop the compiler takes for one, becomes a call or a
// string instruction whose start costs more than the stores.
inline void clear_rows(uint32_t *rows) {
#if defined(__SSE2__)
    static_assert(VUR_PAINTED_TEXT_MAX == 32, "eight stores of four words");
    __m128i *words = reinterpret_cast<__m128i *>(rows);
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(words + 0, zero), _mm_storeu_si128(words + 1, zero), _mm_storeu_si128(words + 2, zero);
    _mm_storeu_si128(words + 3, zero), _mm_storeu_si128(words + 4, zero), _mm_storeu_si128(words + 5, zero);
    _mm_storeu_si128(words + 6, zero), _mm_storeu_si128(words + 7, zero);
#else
    std::memset(rows, 0, sizeof(uint32_t) * VUR_PAINTED_TEXT_MAX);
#endif
}

// Starts the record's rows for an output `width` columns wide: all zero, or,
// for an output over the record's wider cells at the same place, their
// columns from `width` on kept.
inline void start_rows(vur_painted_text &painted, long width, bool over) {
    if (!over) {
        clear_rows(painted.rows);
        return;
    }
    const uint32_t mine = width >= 32 ? ~0u : (1u << width) - 1;
    for (uint32_t &row : painted.rows) row &= ~mine;
}

// Fills in the record's place, size, inked rows and colours; over the
// record's wider cells, the rows and width are those of both.
inline void finish_record(vur_painted_text &painted, int x, int y, int h, long width, int first_ink, int last_ink,
                          uint8_t ink, uint8_t background, bool over) {
    if (over) {
        if (painted.count > 0) {
            first_ink = std::min(first_ink, painted.first);
            last_ink = std::max(last_ink, painted.first + painted.count - 1);
        }
        width = painted.width;
    }
    painted.x = x;
    painted.y = y;
    painted.width = int(width);
    painted.height = h;
    painted.first = last_ink < 0 ? 0 : first_ink;
    painted.count = last_ink < 0 ? 0 : last_ink - first_ink + 1;
    painted.ink = ink;
    painted.background = background;
}

// Describes opaque text whose cells, `width` columns in all, lie inside the
// surface within 32 columns of x and at most 32 rows high: the cells' rows put
// together into painted's rows, from which paint_text_description paints each
// surface row once.  The same bytes as painting the cells one by one.
void describe_text(renderer &r, int x, int y, int h, long width, const char *text, int length, uint8_t ink,
                   uint8_t background, vur_painted_text &painted, bool over) {
    uint32_t *rows = painted.rows;
    start_rows(painted, width, over);
    int first_ink = h, last_ink = -1;
    int pen = 0;
    for (int i = 0; i < length;) {
        int bytes;
        const unsigned code = code_at(text, length, i, &bytes);
        const int w = cell_width(h, code);
        if (w > 0) {
            const cell_rows cell = cell_for(r, h, code);
            int from = 0, to = h;
            if (!cell.bits) from = cell.plane.first, to = cell.plane.first + cell.plane.count;
            const uint32_t cut = w >= 32 ? ~0u : (1u << w) - 1; // a cell inks no column beyond its own
            if (!cell.bits) {
                const uint32_t *bits = cell.plane.row_bits; // the inked rows only
                for (int row = from; row < to; ++row) rows[row] |= (bits[row - from] & cut) << pen;
            } else {
                for (int row = from; row < to; ++row)
                    rows[row] |= (uint32_t(cell.bits[(size_t)row * cell.words_per_row]) & cut) << pen;
            }
            if (from < to) {
                first_ink = std::min(first_ink, from);
                last_ink = std::max(last_ink, to - 1);
            }
        }
        pen += w;
        i += bytes;
    }
    finish_record(painted, x, y, h, width, first_ink, last_ink, ink, background, over);
}

} // namespace

void paint_text_description(const surface &dst, const vur_painted_text &painted) {
    const int x = painted.x, y = painted.y, h = painted.height;
    const long width = painted.width;
    const uint32_t *rows = painted.rows;
    const uint8_t ink = painted.ink, background = painted.background;
    const cell_rows all{int(width), h, 1, nullptr, plane_cell{int(width), h, 0, h, rows}};
    if (!fits_narrow(dst, x, all)) {
        paint_cell(dst, x, y, all, ink, background, true);
        return;
    }
    uint8_t *out = dst.pixels + (long)y * dst.stride + x;
#if defined(__SSE2__)
    const int halves = width <= 16 ? 1 : 2;
    if (x + 16 * halves <= dst.width) {
        // Sixteen bytes at a time: each bit of the row spread to a byte, the
        // bytes from `width` on written back as they were.
        const __m128i select = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
        const __m128i index = _mm_set_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        const __m128i keep_low = _mm_cmpgt_epi8(index, _mm_set1_epi8(char(width - 1)));
        const __m128i keep_high = _mm_cmpgt_epi8(index, _mm_set1_epi8(char(width - 17)));
        const __m128i background16 = _mm_set1_epi8(char(background)), flip16 = _mm_set1_epi8(char(ink ^ background));
        const auto paint16 = [&](uint8_t *at, unsigned bits, __m128i keep) {
            __m128i v = _mm_cvtsi32_si128(int(bits & 0xFFFF));
            v = _mm_unpacklo_epi8(v, v);
            v = _mm_unpacklo_epi16(v, v);
            v = _mm_unpacklo_epi32(v, v); // byte k holds bit byte k / 8
            const __m128i lit = _mm_cmpeq_epi8(_mm_and_si128(v, select), select);
            const __m128i paint = _mm_xor_si128(background16, _mm_and_si128(flip16, lit));
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(at),
                             _mm_or_si128(_mm_and_si128(old, keep), _mm_andnot_si128(keep, paint)));
        };
        for (int row = 0; row < h; ++row, out += dst.stride) {
            paint16(out, rows[row], keep_low);
            if (halves == 2) paint16(out + 16, rows[row] >> 16, keep_high);
        }
        return;
    }
#endif
    // Every row: its whole groups of eight stored as they are painted, the last
    // one merged with the bytes beyond the cells.
    const int whole = int(width) >> 3, rest = int(width) & 7;
    const uint64_t rest_cut = (uint64_t(1) << (8 * rest)) - 1;
    const uint64_t background8 = uint64_t(0x0101010101010101) * background;
    const uint64_t flip = (uint64_t(0x0101010101010101) * ink) ^ background8;
    for (int row = 0; row < h; ++row, out += dst.stride) {
        const uint32_t bits = rows[row];
        for (int g = 0; g < whole; ++g) {
            const uint64_t eight = background8 ^ (flip & masks.of[bits >> (8 * g) & 0xFF]);
            std::memcpy(out + 8 * g, &eight, 8);
        }
        if (rest) {
            uint64_t eight;
            std::memcpy(&eight, out + 8 * whole, 8);
            const uint64_t paint = background8 ^ (flip & masks.of[bits >> (8 * whole) & 0xFF]);
            eight = (eight & ~rest_cut) | (paint & rest_cut);
            std::memcpy(out + 8 * whole, &eight, 8);
        }
    }
}

void describe_output(int x, int y, int font_height, long width, const char *text, int length, uint8_t ink,
                     uint8_t background, vur_painted_text &painted, bool over) {
    renderer &r = the_renderer();
    std::lock_guard<std::mutex> hold(r.lock);
    open_once(r);
    describe_text(r, x, y, font_height, width, text, length, ink, background, painted, over);
}

bool describe_cached(int x, int y, int font_height, unsigned code, uint8_t ink, uint8_t background,
                     vur_painted_text &painted, bool over) {
    glyph_planes *planes = __atomic_load_n(&readable_planes, __ATOMIC_ACQUIRE);
    const int h = font_height, w = cell_width(h, code);
    if (!planes || w <= 0) return false;
    // The place, size and colours first, which do not hang on the cell; over
    // the record's wider cells, its width stays, and its inked rows are kept
    // until the cell's are known.  A read that fails leaves the rest to
    // describe_output.
    const int kept_first = painted.first, kept_last = over ? painted.first + painted.count - 1 : -1;
    painted.x = x;
    painted.y = y;
    painted.height = h;
    painted.ink = ink;
    painted.background = background;
    if (!over) painted.width = w;
    start_rows(painted, w, over);
    int first, count;
    if (!planes_read(*planes, h, code, over, painted.rows, first, count)) return false;
    int from = count > 0 ? first : h, to = count > 0 ? first + count - 1 : -1;
    if (kept_last >= 0) from = std::min(from, kept_first), to = std::max(to, kept_last);
    painted.first = to < 0 ? 0 : from;
    painted.count = to < 0 ? 0 : to - from + 1;
    return true;
}

bool rasterize_text(const surface &dst, int x, int y, int font_height, int font_width, const char *text, int length,
                    uint8_t ink, uint8_t background, bool opaque, vur_painted_text *painted, bool defer_described) {
    (void)font_width; // cells are h / 2 and h columns wide whatever width was asked
    if (!dst.pixels || !text || length <= 0 || font_height <= 0) return false;
    if (font_height > max_cell_height) {
        // No glyph at this height, but an opaque background still covers the
        // cells, as it would for any character the font lacks.
        if (!opaque) return false;
        int64_t pen = x;
        for (int i = 0; i < length && pen < dst.width; ++i) {
            const unsigned char first = (unsigned char)text[i];
            const bool pair = is_lead_byte(first) && i + 1 < length;
            const int w = cell_width(font_height, pair ? 0x100u : first);
            paint_blank_cell(dst, pen, y, w, font_height, background);
            pen += w;
            i += pair;
        }
        return false;
    }
    renderer &r = the_renderer();
    std::lock_guard<std::mutex> hold(r.lock);
    open_once(r);

    const int h = font_height;
    long width;
    if (painted && describable(dst, x, y, h, text, length, opaque, &width)) {
        describe_text(r, x, y, h, width, text, length, ink, background, *painted, false);
        if (!defer_described) paint_text_description(dst, *painted);
        return true;
    }
    long pen = x;
    for (int i = 0; i < length;) {
        int bytes;
        const unsigned code = code_at(text, length, i, &bytes);
        const int w = cell_width(h, code);
        const bool visible = pen < dst.width && pen + w > 0 && y < dst.height && (long)y + h > 0;
        if (visible) {
            const cell_rows cell = cell_for(r, h, code);
            if (fits_narrow(dst, pen, cell))
                paint_narrow_cell(dst, pen, y, cell, ink, background, opaque);
            else
                paint_cell(dst, pen, y, cell, ink, background, opaque);
        }
        pen += w;
        i += bytes;
    }
    return false;
}

} // namespace vur_glyphs
