// row_transfer_avx2.cpp -- the word loops compiled for AVX2, which makes four
// words an instruction of them.
#include "raster/row_transfer_kernels.h"

#if defined(__x86_64__)
#if !defined(__AVX2__)
#error "an AVX2 file built without its flags (vur_instruction_set)"
#endif

namespace vur_raster {

void opaque_words_avx2(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    middle_words<false>(d, p, words, shift, keyword);
}

void keyed_words_avx2(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    middle_words<true>(d, p, words, shift, keyword);
}

} // namespace vur_raster
#endif
