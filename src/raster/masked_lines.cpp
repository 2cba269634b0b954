// masked_lines.cpp -- rows merged under lines of masks that repeat down the
// rectangle.  Rows that lie end to end (no bytes between them) are one run, in
// which the block of all the lines repeats; other rows go one by one.  The merge
// of a span of bytes is compiled for the baseline processor, for AVX2 (the
// compiler makes 32-byte steps of the byte loop) and written for AVX-512
// (64-byte steps, the last one overlapping the one before it, or one masked step
// for fewer than 64 bytes); the widest the processor has is chosen on first use.
#include "raster/masked_lines.h"

#include "raster/vector_intrinsics.h"

namespace vur_raster {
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

using rows_kernel = void (*)(uint8_t *, ptrdiff_t, int64_t, const repeating_lines &);

void merge_rows_baseline(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j) {
    merge_rows(dst, dst_stride, rows, j, merge_span);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void merge_rows_avx2(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows,
                                                     const repeating_lines &j) {
    merge_rows(dst, dst_stride, rows, j, merge_span);
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i merged_vector(__m512i o, __m512i v, __m512i m) {
    return _mm512_ternarylogic_epi64(m, v, o, 0xCA); // m ? v : o
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i load(const uint8_t *p) { return _mm512_loadu_si512(p); }

// The last vector of a span is read before the ones it overlaps are written
// (merging a byte twice gives it the same value, and a read of bytes just
// written in part would wait for the write), and written after them.
__attribute__((target("avx512f,avx512bw"))) inline void merge_span_avx512(uint8_t *d, const uint8_t *v,
                                                                          const uint8_t *m, size_t n) {
    if (n < 64) {
        const __mmask64 part = (__mmask64(1) << n) - 1;
        __m512i o = _mm512_maskz_loadu_epi8(part, d);
        _mm512_mask_storeu_epi8(d, part,
                                merged_vector(o, _mm512_maskz_loadu_epi8(part, v), _mm512_maskz_loadu_epi8(part, m)));
        return;
    }
    const size_t end = n - 64;
    __m512i last = merged_vector(load(d + end), load(v + end), load(m + end));
    for (size_t i = 0; i < end; i += 64)
        _mm512_storeu_si512(d + i, merged_vector(load(d + i), load(v + i), load(m + i)));
    _mm512_storeu_si512(d + end, last);
}

__attribute__((target("avx512f,avx512bw"))) void merge_rows_avx512(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows,
                                                                   const repeating_lines &j) {
    merge_rows(
        dst, dst_stride, rows, j,
        [](uint8_t * d, const uint8_t *v, const uint8_t *m, size_t n)
            __attribute__((target("avx512f,avx512bw"))) { merge_span_avx512(d, v, m, n); });
}

rows_kernel choose() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return merge_rows_avx512;
    if (__builtin_cpu_supports("avx2")) return merge_rows_avx2;
    return merge_rows_baseline;
}
#else
rows_kernel choose() { return merge_rows_baseline; }
#endif

} // namespace

void key_masks(const uint8_t *values, uint8_t *masks, size_t n, unsigned key) {
    const unsigned keyed = (key & 3u) * 0x55u;
    for (size_t i = 0; i < n; ++i) {
        unsigned x = values[i] ^ keyed;
        unsigned any = (x | (x >> 1)) & 0x55u;
        masks[i] = static_cast<uint8_t>(any | (any << 1));
    }
}

void merge_repeating_lines(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &lines) {
    if (rows <= 0 || lines.count == 0 || lines.lines == 0) return;
    // Chosen on first use, so that a transfer made while static objects are
    // still being constructed finds it chosen too.
    static const rows_kernel kernel = choose();
    kernel(dst, dst_stride, rows, lines);
}

} // namespace vur_raster
