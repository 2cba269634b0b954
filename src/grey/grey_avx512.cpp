// grey_avx512.cpp -- the AVX-512 kernel, 64 source bytes at a time, chosen at
// run time when the processor has AVX-512 BW.  It works as the AVX2 kernel
// does (grey_avx2.cpp), over four 128-bit lanes.
#include "grey/grey_kernels.h"

#if defined(__x86_64__)
#if !defined(__AVX512BW__)
#error "an AVX-512 file built without its flags (vur_instruction_set)"
#endif
#include <immintrin.h>

void grey_convert_avx512(const uint8_t *src, int count, uint8_t *dst) {
    const __m512i three = _mm512_set1_epi8(3);
    const __m512i greys = _mm512_set1_epi32(0x0055AAFF); // bytes 0..3 of each lane: 255, 170, 85, 0
    const __m512i spread = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int i = 0; i + 64 <= count; i += 64, src += 64, dst += 256) {
        __m512i s = _mm512_loadu_si512(src);
        __m512i t = _mm512_maskz_permutexvar_epi32(0xFFFF, spread, s);
        __m512i p0 = _mm512_shuffle_epi8(greys, _mm512_and_si512(t, three));
        __m512i p1 = _mm512_shuffle_epi8(greys, _mm512_and_si512(_mm512_srli_epi16(t, 2), three));
        __m512i p2 = _mm512_shuffle_epi8(greys, _mm512_and_si512(_mm512_srli_epi16(t, 4), three));
        __m512i p3 = _mm512_shuffle_epi8(greys, _mm512_and_si512(_mm512_srli_epi16(t, 6), three));
        __m512i q01lo = _mm512_unpacklo_epi8(p0, p1), q01hi = _mm512_unpackhi_epi8(p0, p1);
        __m512i q23lo = _mm512_unpacklo_epi8(p2, p3), q23hi = _mm512_unpackhi_epi8(p2, p3);
        _mm512_storeu_si512(dst + 0, _mm512_unpacklo_epi16(q01lo, q23lo));
        _mm512_storeu_si512(dst + 64, _mm512_unpackhi_epi16(q01lo, q23lo));
        _mm512_storeu_si512(dst + 128, _mm512_unpacklo_epi16(q01hi, q23hi));
        _mm512_storeu_si512(dst + 192, _mm512_unpackhi_epi16(q01hi, q23hi));
    }
}
#endif
