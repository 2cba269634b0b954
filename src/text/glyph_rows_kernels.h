// glyph_rows_kernels.h -- the row loops of glyphs wholly inside the target, one
// set per way of spreading pixel bits to their 2-bit masks: by the table in
// glyph_rows.cpp, which picks among the sets, by BMI2's bit deposit in
// glyph_rows_bmi2.cpp, and four rows at a time by WebAssembly's vectors in
// glyph_rows_simd128.cpp.
#pragma once

#include "text/glyph_rows.h"

#include <stdint.h>
#include <string.h>

// The loop for rows of `span` pixels from their first byte on (32 or 64), the
// bits spread with the bit deposit instruction.
write_rows_inside_fn rows_inside_writer_bmi2(int span, bool bold, bool italic, bool invert);

// The loop for rows of at most 32 pixels from their first byte on, not italic,
// four rows' bits spread at once with WebAssembly's vectors.
write_rows_inside_fn rows_inside_writer_simd128(bool bold, bool invert);

// The loops, compiled by each file that includes them with that file's way of
// spreading: internal linkage, so that every file keeps its own copy.
namespace {

// Specialised by what a string shares, so that each row is a few register
// operations and one read and write of eight bytes: Span is 16 when a row's
// pixels from its first byte on fit 16 bits, 32 when they fit 32, else 64;
// Spread::low<Span>(p) gives the 2-bit masks of the low 16 (Span 16) or 32
// pixel bits of p.  Returns the rows' pixels OR-ed together, each row's moved
// by its slant: bit c set when some row set the pixel at column left + c.
template <class Spread, int Span, bool Bold, bool Italic, bool Invert>
uint64_t write_rows_inside(const inside_rows &t, const uint32_t *rows, int first, int last, int64_t left) {
    using glyph_rows_detail::spread;
    const int64_t stride = t.stride;
    const uint64_t fill8 = t.fill8;
    const uint32_t cols = t.cols;
    const int64_t *const shifts = t.shifts;
    uint8_t *line = t.top_row + first * stride;
    uint64_t set = 0;
    // Four rows a turn of the loop, which share its count and jump.
#pragma GCC unroll 4
    for (int row = first; row < last; ++row, line += stride) {
        uint64_t bits = rows[row] & cols;
        if (Bold) bits = Invert ? bits ^ (bits << 1) : bits | (bits << 1);
        const int64_t x0 = Italic ? left + shifts[row] : left;
        set |= Italic ? bits << shifts[row] : bits;
        const uint64_t p = bits << (x0 & 3);
        uint8_t *out = line + (x0 >> 2);
        const uint64_t mask = Spread::template low<Span>(p);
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
    return set;
}

template <class Spread, int Span, bool Bold, bool Italic>
write_rows_inside_fn writer_by_mode(bool invert) {
    return invert ? write_rows_inside<Spread, Span, Bold, Italic, true>
                  : write_rows_inside<Spread, Span, Bold, Italic, false>;
}

template <class Spread, int Span>
write_rows_inside_fn writer_by_style(bool bold, bool italic, bool invert) {
    if (bold)
        return italic ? writer_by_mode<Spread, Span, true, true>(invert)
                      : writer_by_mode<Spread, Span, true, false>(invert);
    return italic ? writer_by_mode<Spread, Span, false, true>(invert)
                  : writer_by_mode<Spread, Span, false, false>(invert);
}

} // namespace
