// grey_sse2.cpp -- the SSE2 kernel, sixteen source bytes at a time.  Every x86-64
// processor has SSE2, so the build enables it there without a run-time check; the
// web build compiles it into WebAssembly's vector instructions.
#include "grey/grey_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

const bool grey_have_sse2 = true;

namespace {

// Sixteen source bytes to 64 grey bytes.  With t = ~source each pixel field holds
// 3 - v, and (3 - v) * 85 = 255 - 85 v; the product of two such fields in a 16-bit
// lane never carries out of its byte, so one 16-bit multiply handles 16 pixels.
// The four products (pixels 0, 1, 2, 3 of each byte) are then interleaved.
inline void convert_16(const uint8_t *src, uint8_t *dst) {
    const __m128i three = _mm_set1_epi8(3);
    const __m128i k85 = _mm_set1_epi16(85);
    __m128i t = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)), _mm_set1_epi8(-1));
    __m128i p0 = _mm_mullo_epi16(_mm_and_si128(t, three), k85);
    __m128i p1 = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(t, 2), three), k85);
    __m128i p2 = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(t, 4), three), k85);
    __m128i p3 = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(t, 6), three), k85);
    __m128i q01lo = _mm_unpacklo_epi8(p0, p1), q01hi = _mm_unpackhi_epi8(p0, p1);
    __m128i q23lo = _mm_unpacklo_epi8(p2, p3), q23hi = _mm_unpackhi_epi8(p2, p3);
    __m128i *out = reinterpret_cast<__m128i *>(dst);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(q01lo, q23lo));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(q01lo, q23lo));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(q01hi, q23hi));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(q01hi, q23hi));
}

} // namespace

void grey_convert_sse2(const uint8_t *src, int count, uint8_t *dst) {
    for (int i = 0; i + 16 <= count; i += 16) convert_16(src + i, dst + 4 * i);
}
#else
const bool grey_have_sse2 = false;

void grey_convert_sse2(const uint8_t *, int, uint8_t *) {}
#endif
