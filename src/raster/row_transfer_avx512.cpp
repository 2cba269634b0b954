// row_transfer_avx512.cpp -- the word loops written for AVX-512 with its double
// shifts: a shifted word is one instruction on the two overlapping loads, and
// each merge one ternary-logic step.  The last words of a run, fewer than eight,
// go through the plain loop.
#include "raster/row_transfer_kernels.h"

#if defined(__x86_64__)
#if !defined(__AVX512BW__) || !defined(__AVX512VBMI2__)
#error "an AVX-512 file built without its flags (vur_instruction_set)"
#endif
#include "raster/vector_intrinsics.h"

namespace vur_raster {
namespace {

inline __m512i shifted_source(const uint8_t *p, __m512i shift) {
    return _mm512_shrdv_epi64(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 8), shift);
}

} // namespace

void opaque_words_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    size_t w = 0;
    if (shift) {
        const __m512i by = _mm512_set1_epi64(shift);
        for (; w + 8 <= words; w += 8) _mm512_storeu_si512(d + 8 * w, shifted_source(p + 8 * w, by));
    }
    middle_words<false>(d + 8 * w, p + 8 * w, words - w, shift, keyword);
}

void keyed_words_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    const __m512i by = _mm512_set1_epi64(shift);
    const __m512i key = _mm512_set1_epi64(static_cast<long long>(keyword));
    const __m512i low_bits = _mm512_set1_epi64(static_cast<long long>(low_bit_of_each_pixel));
    size_t w = 0;
    for (; w + 8 <= words; w += 8) {
        __m512i v = shift ? shifted_source(p + 8 * w, by) : _mm512_loadu_si512(p + 8 * w);
        __m512i x = _mm512_xor_si512(v, key);
        __m512i any = _mm512_ternarylogic_epi64(x, _mm512_srli_epi64(x, 1), low_bits, 0xA8); // (a | b) & c
        __m512i m = _mm512_or_si512(any, _mm512_slli_epi64(any, 1));
        __m512i o = _mm512_loadu_si512(d + 8 * w);
        _mm512_storeu_si512(d + 8 * w, _mm512_ternarylogic_epi64(m, v, o, 0xCA)); // m ? v : o
    }
    middle_words<true>(d + 8 * w, p + 8 * w, words - w, shift, keyword);
}

} // namespace vur_raster
#endif
