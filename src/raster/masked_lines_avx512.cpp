// masked_lines_avx512.cpp -- the merge written for AVX-512: 64-byte steps, the
// last one overlapping the one before it, or one masked step for fewer than 64
// bytes.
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

} // namespace

void merge_rows_avx512(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j) {
    merge_rows(dst, dst_stride, rows, j, merge_span_avx512);
}

} // namespace vur_raster
#endif
