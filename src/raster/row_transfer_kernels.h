// row_transfer_kernels.h -- the word loops of a transfer's row middles, one
// kernel per instruction set: the baseline one in row_transfer.cpp, which picks
// the widest the processor has, and those of row_transfer_avx2.cpp (the same
// loop compiled for four words an instruction) and row_transfer_avx512.cpp
// (written for eight).
//
// A word loop makes destination words 0 .. words - 1 of a run of whole bytes:
// word w takes the source bits from bit `shift` of p[8 w] on (p[8 w .. 8 w + 15]
// when shift > 0), and with a colour key (keyword: the key in every pixel) only
// the pixels that differ from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vur_raster {

using words_kernel = void (*)(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword);

void opaque_words_avx2(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword);
void keyed_words_avx2(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword);
void opaque_words_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword);
void keyed_words_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword);

// The words of a run (with a key or without) that crosses the joins of rows
// lying end to end: destination byte i takes only the bits that
// rect[(phase + i) % period]
// allows (the rectangle's bits of that byte of a row, none in the gap between
// rows), so that the bits around the joins keep their values.  rect holds
// period + 64 bytes, the first 64 repeated after the period; the period is a
// multiple of 64.
struct run_rect {
    const uint8_t *bytes;
    size_t period, phase;
};
void words_within_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword, bool keyed,
                         const run_rect &rect);

// The loop and what it uses, compiled by each file that includes it for that
// file's instruction set: internal linkage, so that every file keeps its own copy.
namespace {

constexpr uint64_t low_bit_of_each_pixel = 0x5555555555555555ull;

inline uint64_t load_word(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void store_word(uint8_t *p, uint64_t v) { std::memcpy(p, &v, 8); }

// The bits of the pixels of v whose value is not the key (keyword: the key in
// every pixel).
inline uint64_t differing_pixels(uint64_t v, uint64_t keyword) {
    uint64_t x = v ^ keyword;
    uint64_t any = (x | (x >> 1)) & low_bit_of_each_pixel;
    return any | (any << 1);
}

// The destination value o with the bits of mask m taken from v.
inline uint64_t merged(uint64_t o, uint64_t v, uint64_t m) { return o ^ ((o ^ v) & m); }

template <bool Transparent>
inline void put_word(uint8_t *d, uint64_t v, uint64_t keyword) {
    if (Transparent) {
        uint64_t o = load_word(d);
        store_word(d, merged(o, v, differing_pixels(v, keyword)));
    } else {
        store_word(d, v);
    }
}

template <bool Transparent>
inline __attribute__((always_inline)) void middle_words(uint8_t *d, const uint8_t *p, size_t words, unsigned shift,
                                                        uint64_t keyword) {
    if (shift == 0) {
        for (size_t w = 0; w < words; ++w) put_word<Transparent>(d + 8 * w, load_word(p + 8 * w), keyword);
        return;
    }
    unsigned up = 64 - shift;
    for (size_t w = 0; w < words; ++w) {
        uint64_t v = (load_word(p + 8 * w) >> shift) | (load_word(p + 8 * w + 8) << up);
        put_word<Transparent>(d + 8 * w, v, keyword);
    }
}

} // namespace
} // namespace vur_raster
