// masked_lines_avx512.cpp -- the merge written for AVX-512: 64-byte steps on
// the destination's 64-byte boundaries, the first and last overlapping the ones
// next to them, or one masked step for fewer than 64 bytes; rows lying end to
// end are one such run through the repeating block of lines.
#include "raster/masked_lines_kernels.h"

#if defined(__x86_64__)
#if !defined(__AVX512BW__)
#error "an AVX-512 file built without its flags (vur_instruction_set)"
#endif
#include "raster/vector_intrinsics.h"

namespace vur_raster {
namespace {

inline __m512i merged_vector(__m512i o, __m512i v, __m512i m) {
    return _mm512_ternarylogic_epi64(m, v, o, 0xCA); // m ? v : o
}

inline __m512i load(const uint8_t *p) { return _mm512_loadu_si512(p); }

// The first and last vectors of a span are read before the ones they overlap
// are written (merging a byte twice gives it the same value, and a read of
// bytes just written in part would wait for the write), and written after
// them; the vectors between start at the first 64-byte boundary of d, so that
// none of them crosses a cache line (nor do those of v and m when the lines are
// laid out at d's alignment).
inline void merge_span_avx512(uint8_t *d, const uint8_t *v, const uint8_t *m, size_t n) {
    if (n < 64) {
        const __mmask64 part = (__mmask64(1) << n) - 1;
        __m512i o = _mm512_maskz_loadu_epi8(part, d);
        _mm512_mask_storeu_epi8(d, part,
                                merged_vector(o, _mm512_maskz_loadu_epi8(part, v), _mm512_maskz_loadu_epi8(part, m)));
        return;
    }
    const size_t end = n - 64;
    __m512i first = merged_vector(load(d), load(v), load(m));
    __m512i last = merged_vector(load(d + end), load(v + end), load(m + end));
    for (size_t i = 64 - (reinterpret_cast<uintptr_t>(d) & 63); i < end; i += 64)
        _mm512_storeu_si512(d + i, merged_vector(load(d + i), load(v + i), load(m + i)));
    _mm512_storeu_si512(d, first);
    _mm512_storeu_si512(d + end, last);
}

// Rows lying end to end, n bytes from d, through a block of lines of at least 64
// bytes (followed by its first 64 again): one run whose vectors between the
// first and the last start at d's 64-byte boundaries, as in a span, while the
// place p in the block moves by 64 a step and wraps, instead of a span (with its
// own first and last vectors across cache lines) for every block.
inline void merge_run_avx512(uint8_t *d, size_t n, const uint8_t *v, const uint8_t *m, size_t block) {
    const size_t end = n - 64, last_at = end % block;
    __m512i first = merged_vector(load(d), load(v), load(m));
    __m512i last = merged_vector(load(d + end), load(v + last_at), load(m + last_at));
    size_t i = 64 - (reinterpret_cast<uintptr_t>(d) & 63), p = i < block ? i : i - block;
    while (i < end) {
        // The vectors before p passes the block's end, in one stretch.
        size_t stretch = (block - p + 63) / 64, left = (end - i + 63) / 64;
        if (stretch > left) stretch = left;
        uint8_t *dd = d + i;
        const uint8_t *vv = v + p, *mm = m + p;
        for (size_t k = 0; k < 64 * stretch; k += 64)
            _mm512_storeu_si512(dd + k, merged_vector(load(dd + k), load(vv + k), load(mm + k)));
        i += 64 * stretch;
        p += 64 * stretch;
        if (p >= block) p -= block;
    }
    _mm512_storeu_si512(d, first);
    _mm512_storeu_si512(d + end, last);
}

} // namespace

void merge_rows_avx512(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j) {
    const size_t block = j.lines * j.count;
    if (rows > 1 && dst_stride == static_cast<ptrdiff_t>(j.count) && block >= 64) {
        merge_run_avx512(dst, static_cast<size_t>(rows) * j.count, j.values, j.masks, block);
        return;
    }
    merge_rows(dst, dst_stride, rows, j, merge_span_avx512);
}

} // namespace vur_raster
#endif
