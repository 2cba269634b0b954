// glyph_rows.h -- a glyph as bit rows: the lit pixels of one scratch row read as
// a bit mask, and a bit mask of pixels written into one raster row at once.
//
// The copy of a character then costs a few word operations a row instead of a
// call per lit pixel, and sets exactly the pixels the per-pixel copy sets.
#pragma once

#include <vur.h>

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The pixels of one glyph row as the copy applies them: bits at columns x0 + k of
// row y.  Drawing sets each to fill; invert mode complements each once, so a row
// whose bold column overlaps its own ink passes the overlap as "inverted twice",
// that is, not at all (see glyph_row_effect).
struct glyph_row_target {
    uint8_t *pixels;
    int64_t stride;
    int64_t width, height;
    bool invert;
    uint8_t fill;
    int64_t clip_left, clip_right; // columns kept: clip_left <= x < clip_right (already inside the raster)
    int64_t clip_top, clip_bottom; // rows kept likewise
};

// The pixels a row of lit bits changes: with bold, each bit's right-hand
// neighbour too; in invert mode a pixel reached twice keeps its value.
inline uint64_t glyph_row_effect(uint64_t bits, bool bold, bool invert) {
    if (!bold) return bits;
    return invert ? bits ^ (bits << 1) : bits | (bits << 1);
}

namespace glyph_rows_detail {

// For each byte of 8 pixel bits, the 16 bits those pixels occupy in a raster row.
// Worked out by the compiler, so that the table is plain read-only data.
struct spread_table {
    uint16_t of[256];
    constexpr spread_table() : of() {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                if (b >> k & 1) of[b] = uint16_t(of[b] | 3u << (2 * k));
    }
};
inline constexpr spread_table spread{};

// The 2-bit masks of 32 pixel bits.
inline uint64_t spread32(uint32_t p) {
    return uint64_t(spread.of[p & 0xFF]) | uint64_t(spread.of[p >> 8 & 0xFF]) << 16 |
           uint64_t(spread.of[p >> 16 & 0xFF]) << 32 | uint64_t(spread.of[p >> 24]) << 48;
}

inline uint8_t apply(uint8_t old, uint8_t mask, bool invert, uint8_t fill) {
    return invert ? uint8_t(old ^ mask) : uint8_t((old & ~mask) | (fill & mask));
}

} // namespace glyph_rows_detail

// Bit c is set where column c (0 <= c < cols <= 32) of the 32-byte scratch row
// holds a byte other than 0.
inline uint32_t scratch_row_bits(const uint8_t *row, int cols) {
    if (cols <= 0) return 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 16));
    const uint32_t background = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero))) |
                                uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero))) << 16;
    uint32_t bits = ~background;
#else
    uint32_t bits = 0;
    for (int c = 0; c < 32; ++c)
        if (row[c]) bits |= 1u << c;
#endif
    return cols >= 32 ? bits : bits & ((1u << cols) - 1);
}

// The target for drawing into r in the current colour, clipped to r and to the
// half-open rectangle given.
inline glyph_row_target glyph_target_of(raster *r, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    glyph_row_target t;
    t.pixels = r->pixels;
    t.stride = r->stride;
    t.width = r->width;
    t.height = r->height;
    t.invert = current_color == INVERT_MODE;
    t.fill = fill_byte;
    t.clip_left = left > 0 ? left : 0;
    t.clip_right = right < t.width ? right : t.width;
    t.clip_top = top > 0 ? top : 0;
    t.clip_bottom = bottom < t.height ? bottom : t.height;
    return t;
}

// Applies the pixels of `bits` (at most 60 of them, bit k at column x0 + k) to row
// y of the target, within its clip.
inline void write_glyph_row(const glyph_row_target &t, int64_t x0, int64_t y, uint64_t bits) {
    if (!bits || y < t.clip_top || y >= t.clip_bottom) return;
    if (x0 < t.clip_left) {
        const int64_t cut = t.clip_left - x0;
        if (cut >= 64) return;
        bits >>= cut;
        x0 = t.clip_left;
    }
    const int64_t room = t.clip_right - x0;
    if (room <= 0) return;
    if (room < 64) bits &= (uint64_t(1) << room) - 1;
    if (!bits) return;
    const int skip = __builtin_ctzll(bits);
    bits >>= skip;
    x0 += skip;

    // Pixels from the start of x0's byte: at most 60 + 3 of them.
    const uint64_t p = bits << (x0 & 3);
    uint8_t *out = t.pixels + y * t.stride + (x0 >> 2);
    const int64_t bytes_left = ((t.width + 3) >> 2) - (x0 >> 2); // bytes of this row from out on
    const uint64_t low = glyph_rows_detail::spread32(uint32_t(p));
    if (bytes_left >= 8) {
        uint64_t eight;
        memcpy(&eight, out, 8);
        const uint64_t fill8 = uint64_t(0x0101010101010101) * t.fill;
        eight = t.invert ? eight ^ low : (eight & ~low) | (fill8 & low);
        memcpy(out, &eight, 8);
    } else {
        for (int k = 0; k < 8 && k < bytes_left; ++k)
            if (const uint8_t m = uint8_t(low >> (8 * k)))
                out[k] = glyph_rows_detail::apply(out[k], m, t.invert, t.fill);
    }
    if (!(p >> 32)) return;
    const uint64_t high = glyph_rows_detail::spread32(uint32_t(p >> 32));
    for (int k = 0; k < 8; ++k)
        if (const uint8_t m = uint8_t(high >> (8 * k)))
            out[8 + k] = glyph_rows_detail::apply(out[8 + k], m, t.invert, t.fill);
}

// write_glyph_row for a row whose pixels all lie inside the target and its clip,
// x0 >= 0, with at least 8 bytes of the row from x0's byte on: one read and one
// write of eight bytes, and the bytes after them only when pixels reach them.
inline void write_glyph_row_inside(const glyph_row_target &t, int64_t x0, int64_t y, uint64_t bits) {
    const uint64_t p = bits << (x0 & 3);
    uint8_t *out = t.pixels + y * t.stride + (x0 >> 2);
    const uint64_t low = glyph_rows_detail::spread32(uint32_t(p));
    uint64_t eight;
    memcpy(&eight, out, 8);
    const uint64_t fill8 = uint64_t(0x0101010101010101) * t.fill;
    eight = t.invert ? eight ^ low : (eight & ~low) | (fill8 & low);
    memcpy(out, &eight, 8);
    if (!(p >> 32)) return;
    const uint64_t high = glyph_rows_detail::spread32(uint32_t(p >> 32));
    for (int k = 0; k < 8; ++k)
        if (const uint8_t m = uint8_t(high >> (8 * k)))
            out[8 + k] = glyph_rows_detail::apply(out[8 + k], m, t.invert, t.fill);
}

// The pixels of 16 bits p (bit k: the k-th pixel from the start of out's byte)
// applied to the eight bytes from out on, all of them the row's own.
inline void write_narrow_glyph_row(uint8_t *out, uint32_t p, bool invert, uint8_t fill) {
    const uint64_t mask =
        uint64_t(glyph_rows_detail::spread.of[p & 0xFF]) | uint64_t(glyph_rows_detail::spread.of[p >> 8 & 0xFF]) << 16;
    uint64_t eight;
    memcpy(&eight, out, 8);
    eight = invert ? eight ^ mask : (eight & ~mask) | (uint64_t(0x0101010101010101) * fill & mask);
    memcpy(out, &eight, 8);
}

// What the row loops of characters wholly inside the target share for a string:
// the target row of the characters' top, the colour and the glyph columns kept.
struct inside_rows {
    uint8_t *top_row;
    int64_t stride;
    uint64_t fill8;        // the fill byte in each of eight bytes
    uint32_t cols;         // mask of the glyph columns copied
    const int64_t *shifts; // italic: columns that each glyph row moves right
};

namespace glyph_rows_detail {

// Whether this processor has the bit deposit instruction (BMI2), which spreads
// 32 pixel bits to their 2-bit masks in one step.
inline bool can_deposit() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

// Whether depositing is faster than the table here: the processors of AMD's
// families 15h and 17h run it as a long microcoded sequence.
inline bool deposit_is_fast() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return can_deposit() && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
#else
    return false;
#endif
}

// The 2-bit masks of 32 pixel bits p, by the deposit instruction; only called
// where can_deposit() holds.  Written as the instruction itself, so that the
// rest of the build need not assume it.
inline uint64_t deposit32(uint64_t p) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    uint64_t pairs;
    __asm__("pdep %2, %1, %0" : "=r"(pairs) : "r"(p), "r"(uint64_t(0x5555555555555555)));
    return pairs * 3;
#else
    return spread32(uint32_t(p));
#endif
}

} // namespace glyph_rows_detail

// The rows first .. last - 1 of a glyph placed with column 0 at `left`, every
// pixel of them (bold and slant included) inside the target with eight bytes of
// row from each row's first byte on.  Specialised by what a string shares, so
// that each row is a few register operations and one read and write of eight
// bytes: Span is 16 when a row's pixels from its first byte on fit 16 bits, 32
// when they fit 32, else 64; Deposit spreads the pixel bits with the deposit
// instruction instead of the table.  Rows without ink go through unchanged:
// their mask is empty.
template <int Span, bool Deposit, bool Bold, bool Italic, bool Invert>
void write_rows_inside(const inside_rows &t, const uint32_t *rows, int first, int last, int64_t left) {
    using glyph_rows_detail::spread;
    const int64_t stride = t.stride;
    const uint64_t fill8 = t.fill8;
    const uint32_t cols = t.cols;
    const int64_t *const shifts = t.shifts;
    uint8_t *line = t.top_row + first * stride;
    // Four rows a turn of the loop, which share its count and jump.
#pragma GCC unroll 4
    for (int row = first; row < last; ++row, line += stride) {
        uint64_t bits = rows[row] & cols;
        if (Bold) bits = Invert ? bits ^ (bits << 1) : bits | (bits << 1);
        const int64_t x0 = Italic ? left + shifts[row] : left;
        const uint64_t p = bits << (x0 & 3);
        uint8_t *out = line + (x0 >> 2);
        uint64_t mask;
        if (Deposit) {
            mask = glyph_rows_detail::deposit32(Span > 32 ? p & 0xFFFFFFFF : p);
        } else {
            mask = uint64_t(spread.of[p & 0xFF]) | uint64_t(spread.of[p >> 8 & 0xFF]) << 16;
            if (Span > 16)
                mask |= uint64_t(spread.of[p >> 16 & 0xFF]) << 32 | uint64_t(spread.of[p >> 24 & 0xFF]) << 48;
        }
        uint64_t eight;
        memcpy(&eight, out, 8);
        eight = Invert ? eight ^ mask : (eight & ~mask) | (fill8 & mask);
        memcpy(out, &eight, 8);
        if (Span > 32) {
            // At most 32 columns, the bold one and the phase: four pixels more.
            if (const uint8_t high = uint8_t(spread.of[p >> 32 & 0xFF]))
                out[8] = Invert ? uint8_t(out[8] ^ high) : uint8_t((out[8] & ~high) | (fill8 & high));
        }
    }
}

using write_rows_inside_fn = void (*)(const inside_rows &, const uint32_t *, int, int, int64_t);

namespace glyph_rows_detail {

template <int Span, bool Deposit, bool Bold, bool Italic>
write_rows_inside_fn writer_by_mode(bool invert) {
    return invert ? write_rows_inside<Span, Deposit, Bold, Italic, true>
                  : write_rows_inside<Span, Deposit, Bold, Italic, false>;
}

template <int Span, bool Deposit>
write_rows_inside_fn writer_by_style(bool bold, bool italic, bool invert) {
    if (bold)
        return italic ? writer_by_mode<Span, Deposit, true, true>(invert)
                      : writer_by_mode<Span, Deposit, true, false>(invert);
    return italic ? writer_by_mode<Span, Deposit, false, true>(invert)
                  : writer_by_mode<Span, Deposit, false, false>(invert);
}

} // namespace glyph_rows_detail

// The row loop for glyphs `cols` columns wide in the given style and mode;
// `deposit` (only where glyph_rows_detail::can_deposit()) spreads the bits with
// the deposit instruction.
inline write_rows_inside_fn rows_inside_writer(int cols, bool bold, bool italic, bool invert, bool deposit) {
    using namespace glyph_rows_detail;
    // A row's pixels from its first byte on: the columns, the bold one, and up
    // to three of the byte before the first column.
    const int span = cols + (bold ? 1 : 0) + 3;
    if (span > 32)
        return deposit ? writer_by_style<64, true>(bold, italic, invert)
                       : writer_by_style<64, false>(bold, italic, invert);
    if (deposit) return writer_by_style<32, true>(bold, italic, invert);
    return span <= 16 ? writer_by_style<16, false>(bold, italic, invert)
                      : writer_by_style<32, false>(bold, italic, invert);
}
