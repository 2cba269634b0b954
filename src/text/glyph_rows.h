// glyph_rows.h -- a glyph as bit rows: the lit pixels of one scratch row read as
// a bit mask, and a bit mask of pixels written into one raster row at once.
//
// The copy of a character then costs a few word operations a row instead of a
// call per lit pixel, and sets exactly the pixels the per-pixel copy sets.
#pragma once

#include <vur.h>

#include <stdint.h>
#include <string.h>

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

// For rows 0 .. count - 1 of the 32-byte scratch rows from `rows` on: bit c of
// bits[r] is set where column c of row r holds a byte other than 0.
void scratch_rows_bits(const uint8_t *rows, int count, uint32_t *bits);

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

// What the row loops of characters wholly inside the target share for a string:
// the target row of the characters' top, the colour and the glyph columns kept.
struct inside_rows {
    uint8_t *top_row;
    int64_t stride;
    uint64_t fill8;        // the fill byte in each of eight bytes
    uint32_t cols;         // mask of the glyph columns copied
    const int64_t *shifts; // italic: columns that each glyph row moves right
};

using write_rows_inside_fn = uint64_t (*)(const inside_rows &, const uint32_t *, int, int, int64_t);

// The loop that writes rows first .. last - 1 of a glyph `cols` columns wide in
// the given style and mode, placed with column 0 at `left`, every pixel of them
// (bold and slant included) inside the target with eight bytes of row from each
// row's first byte on; rows without ink go through unchanged.  `rows` holds the
// 32 row words a glyph can have, of which only first .. last - 1 are used (the
// vector loop reads four at a time).  It returns the
// columns from `left` on that it set a pixel in, as bits.  `fast` spreads the
// pixel bits to their 2-bit masks the faster way this build has, instead of
// the table: BMI2's bit deposit (only where processor() has BMI2), or in the
// web build WebAssembly's vectors, four rows at a time (upright rows of up to
// 32 pixels from their first byte on).
write_rows_inside_fn rows_inside_writer(int cols, bool bold, bool italic, bool invert, bool fast);

// Whether `fast` is the faster way here: BMI2's bit deposit where the
// processor runs it fast, WebAssembly's vectors in the web build.
bool fast_row_spreading();
