// glyph_rows_simd128.cpp -- the row loops of upright glyphs that spread four
// rows' pixel bits at once with WebAssembly's vectors, in the web build: each
// row's 32 bits, four bits to a byte's four 2-bit masks, by two lookups in a
// 16-byte table.  Italic rows, whose places differ row by row, and rows whose
// pixels from their first byte on pass 32 take the table's loops.
#include "text/glyph_rows_kernels.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace {

// Writes one row's masks into its eight bytes.
template <bool Invert>
inline void write_row(uint8_t *line, uint64_t mask, uint64_t fill8) {
    uint64_t eight;
    memcpy(&eight, line, 8);
    eight = Invert ? eight ^ mask : (eight & ~mask) | (fill8 & mask);
    memcpy(line, &eight, 8);
}

// Rows first .. last - 1 with the same place and phase: as write_rows_inside,
// Span 32, not italic.  rows holds 32 words (the glyph's at most 32 rows), so
// four are read from any row before the last three.
template <bool Bold, bool Invert>
uint64_t write_rows_in_vectors(const inside_rows &t, const uint32_t *rows, int first, int last, int64_t left) {
    // For four pixel bits, the byte of their 2-bit masks.
    const v128_t masks_of_four =
        wasm_u8x16_make(0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F, 0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF);
    const v128_t low_four = wasm_u8x16_splat(0x0F);
    const v128_t cols = wasm_u32x4_splat(t.cols);
    const int phase = int(left & 3);
    const int64_t stride = t.stride;
    const uint64_t fill8 = t.fill8;
    uint8_t *line = t.top_row + first * stride + (left >> 2);
    v128_t set = wasm_u32x4_splat(0);
    for (int row = first; row < last; row += 4, line += 4 * stride) {
        const int n = last - row < 4 ? last - row : 4;
        v128_t bits;
        if (row + 4 <= 32) {
            bits = wasm_v128_load(rows + row);
        } else {
            uint32_t four[4] = {0, 0, 0, 0};
            memcpy(four, rows + row, sizeof four[0] * size_t(32 - row));
            bits = wasm_v128_load(four);
        }
        // Rows past `last` are left blank.
        const v128_t kept = wasm_i32x4_gt(wasm_i32x4_splat(n), wasm_i32x4_make(0, 1, 2, 3));
        bits = wasm_v128_and(bits, wasm_v128_and(cols, kept));
        if (Bold) {
            const v128_t next = wasm_i32x4_shl(bits, 1);
            bits = Invert ? wasm_v128_xor(bits, next) : wasm_v128_or(bits, next);
        }
        set = wasm_v128_or(set, bits);
        const v128_t p = wasm_i32x4_shl(bits, phase);
        const v128_t low = wasm_i8x16_swizzle(masks_of_four, wasm_v128_and(p, low_four));
        const v128_t high = wasm_i8x16_swizzle(masks_of_four, wasm_u8x16_shr(p, 4));
        // Rows 0 and 1, then 2 and 3: each row's bytes, low four pixels first.
        const v128_t rows01 = wasm_i8x16_shuffle(low, high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const v128_t rows23 =
            wasm_i8x16_shuffle(low, high, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        write_row<Invert>(line, wasm_u64x2_extract_lane(rows01, 0), fill8);
        if (n > 1) write_row<Invert>(line + stride, wasm_u64x2_extract_lane(rows01, 1), fill8);
        if (n > 2) write_row<Invert>(line + 2 * stride, wasm_u64x2_extract_lane(rows23, 0), fill8);
        if (n > 3) write_row<Invert>(line + 3 * stride, wasm_u64x2_extract_lane(rows23, 1), fill8);
    }
    const v128_t half = wasm_v128_or(set, wasm_i32x4_shuffle(set, set, 2, 3, 0, 1));
    return uint64_t(wasm_u32x4_extract_lane(half, 0) | wasm_u32x4_extract_lane(half, 1));
}

} // namespace

write_rows_inside_fn rows_inside_writer_simd128(bool bold, bool invert) {
    if (bold) return invert ? write_rows_in_vectors<true, true> : write_rows_in_vectors<true, false>;
    return invert ? write_rows_in_vectors<false, true> : write_rows_in_vectors<false, false>;
}
#endif
