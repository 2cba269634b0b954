// masked_lines_kernels.h -- the merge of rows with repeating lines, one kernel
// per instruction set: the baseline one in masked_lines.cpp, which picks the
// widest the processor has, and those of masked_lines_avx2.cpp (the byte loop
// compiled for 32-byte steps) and masked_lines_avx512.cpp (written for 64-byte
// steps).
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/masked_lines.h"

namespace vur_raster {

using rows_kernel = void (*)(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j);

void merge_rows_avx2(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j);
void merge_rows_avx512(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j);

// The loops, compiled by each file that includes them for that file's
// instruction set: internal linkage, so that every file keeps its own copy.
namespace {

// Bytes of a span: d[i] takes the bits of v[i] that m[i] selects.
inline __attribute__((always_inline)) void merge_span(uint8_t *__restrict d, const uint8_t *__restrict v,
                                                      const uint8_t *__restrict m, size_t n) {
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(d[i] ^ ((d[i] ^ v[i]) & m[i]));
}

// The rows as spans: one run through the repeating block of lines when the rows
// lie end to end, else a span a row.
template <class Span>
inline __attribute__((always_inline)) void merge_rows(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows,
                                                      const repeating_lines &j, Span &&span) {
    const size_t count = j.count, lines = j.lines;
    if (rows > 1 && dst_stride == static_cast<ptrdiff_t>(count)) {
        const size_t block = lines * count;
        for (size_t left = static_cast<size_t>(rows) * count; left > 0;) {
            size_t n = block < left ? block : left;
            span(dst, j.values, j.masks, n);
            dst += n;
            left -= n;
        }
        return;
    }
    size_t l = 0;
    for (int64_t r = 0; r < rows; ++r, dst += dst_stride) {
        span(dst, j.values + l * count, j.masks + l * count, count);
        if (++l == lines) l = 0;
    }
}

} // namespace
} // namespace vur_raster
