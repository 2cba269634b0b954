// grey_avx2.cpp -- the AVX2 kernel, 32 source bytes at a time, chosen at run
// time when the processor has AVX2.
//
// Unpacking works within 128-bit lanes, so the source's 4-byte groups are first
// spread over the lanes (group g of lane L is source group g * lanes + L); each
// interleaved result then covers consecutive groups and is stored whole.  A pixel
// field v (two bits, shifted down and masked) becomes its grey 255 - 85 v by a
// byte shuffle from a table of the four greys, which costs less than a multiply.
#include "grey/grey_kernels.h"

#if defined(__x86_64__)
#if !defined(__AVX2__)
#error "an AVX2 file built without its flags (vur_instruction_set)"
#endif
#include <immintrin.h>

void grey_convert_avx2(const uint8_t *src, int count, uint8_t *dst) {
    const __m256i three = _mm256_set1_epi8(3);
    const __m256i greys = _mm256_set1_epi32(0x0055AAFF); // bytes 0..3 of each lane: 255, 170, 85, 0
    const __m256i spread = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    for (int i = 0; i + 32 <= count; i += 32, src += 32, dst += 128) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src));
        __m256i t = _mm256_permutevar8x32_epi32(s, spread);
        __m256i p0 = _mm256_shuffle_epi8(greys, _mm256_and_si256(t, three));
        __m256i p1 = _mm256_shuffle_epi8(greys, _mm256_and_si256(_mm256_srli_epi16(t, 2), three));
        __m256i p2 = _mm256_shuffle_epi8(greys, _mm256_and_si256(_mm256_srli_epi16(t, 4), three));
        __m256i p3 = _mm256_shuffle_epi8(greys, _mm256_and_si256(_mm256_srli_epi16(t, 6), three));
        __m256i q01lo = _mm256_unpacklo_epi8(p0, p1), q01hi = _mm256_unpackhi_epi8(p0, p1);
        __m256i q23lo = _mm256_unpacklo_epi8(p2, p3), q23hi = _mm256_unpackhi_epi8(p2, p3);
        __m256i *out = reinterpret_cast<__m256i *>(dst);
        _mm256_storeu_si256(out + 0, _mm256_unpacklo_epi16(q01lo, q23lo));
        _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi16(q01lo, q23lo));
        _mm256_storeu_si256(out + 2, _mm256_unpacklo_epi16(q01hi, q23hi));
        _mm256_storeu_si256(out + 3, _mm256_unpackhi_epi16(q01hi, q23hi));
    }
}
#endif
