// row_transfer_avx512.cpp -- the word loops written for AVX-512 with its double
// shifts: a shifted word is one instruction on a source vector and the one eight
// bytes further on, which an alignment step makes from it and the next source
// vector (so each source byte is loaded once), and each merge one ternary-logic
// step.  The last words of a run, fewer than eight, go through the plain loop.
#include "raster/row_transfer_kernels.h"

#if defined(__x86_64__)
#if !defined(__AVX512BW__) || !defined(__AVX512VBMI2__) || !defined(__GFNI__)
#error "an AVX-512 file built without its flags (vur_instruction_set)"
#endif
#include "raster/vector_intrinsics.h"

namespace vur_raster {
namespace {

// The source words of destination words w .. w + 7, from the vector at p + 8 w
// (here) and the one after it (next).
inline __m512i shifted(__m512i here, __m512i next, __m512i by) {
    // The zero-masked form with every lane kept is the plain alignment; the plain
    // intrinsic leaves its pass-through undefined, which GCC warns of in every
    // program linked with the library once link-time optimisation inlines it.
    return _mm512_shrdv_epi64(here, _mm512_maskz_alignr_epi64(0xFF, next, here, 1), by);
}

// Destination words w .. w + 7 of a run: the pixels of v that `allowed` lets
// through and, with a key (in every pixel of `key`), differ from it, over the
// destination's.  A pixel differs when either bit of x = v ^ key is set; each
// bit's partner in the other half of the pixel comes from swapping each pair of
// bits, one affine step of the Galois-field instructions.
template <bool Keyed>
inline void put_vector(uint8_t *d, __m512i v, __m512i key, __m512i allowed) {
    if (!Keyed) {
        _mm512_storeu_si512(d, _mm512_ternarylogic_epi64(allowed, v, _mm512_loadu_si512(d), 0xCA)); // m ? v : o
        return;
    }
    // Output bit b of each byte is input bit b ^ 1 (row b of the matrix in byte 7 - b).
    const __m512i swap_pairs = _mm512_set1_epi64(0x0201080420108040ll);
    const __m512i x = _mm512_xor_si512(v, key);
    const __m512i partner = _mm512_gf2p8affine_epi64_epi8(x, swap_pairs, 0);
    const __m512i m = _mm512_ternarylogic_epi64(x, partner, allowed, 0xA8); // (a | b) & c
    const __m512i o = _mm512_loadu_si512(d);
    _mm512_storeu_si512(d, _mm512_ternarylogic_epi64(m, v, o, 0xCA)); // m ? v : o
}

// The bits that a run's rectangle allows from word w on.  The vector loops go
// in stretches that end where the pattern starts again, so that within one the
// place in the pattern moves by a constant step instead of a chain of dependent
// wraps.  (Its own copies of the rectangle's fields: the stores through byte
// pointers could otherwise alias them.)
template <bool Within>
struct allowed_bits {
    const uint8_t *bytes, *at;
    size_t period;
    explicit allowed_bits(const run_rect *r)
        : bytes(r ? r->bytes : nullptr), at(r ? r->bytes + r->phase % r->period : nullptr), period(r ? r->period : 0) {}
    // Vectors before the pattern starts again.
    size_t stretch() const {
        if (!Within) return ~size_t(0);
        return (static_cast<size_t>(bytes + period - at) + 63) / 64;
    }
    __m512i vector(size_t k) const {
        if (!Within) return _mm512_set1_epi8(-1);
        return _mm512_loadu_si512(at + 64 * k);
    }
    void move(size_t vectors) {
        if (!Within) return;
        at += 64 * vectors;
        if (at >= bytes + period) at -= period;
    }
    uint64_t word() const {
        uint64_t v = ~uint64_t(0);
        if (Within) std::memcpy(&v, at, 8);
        return v;
    }
    void word_step() {
        if (!Within) return;
        at += 8;
        if (at >= bytes + period) at -= period;
    }
};

template <bool Keyed, bool Within>
void words_of_run(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword, const run_rect *rect) {
    const __m512i key = _mm512_set1_epi64(static_cast<long long>(keyword));
    allowed_bits<Within> allowed(rect);
    size_t w = 0;
    // Unshifted runs go the same way with a shift of 0 (the double shift then
    // gives its first operand), which loads each source vector once.
    if (words >= 8) {
        const __m512i by = _mm512_set1_epi64(shift);
        __m512i here = _mm512_loadu_si512(p);
        while (w + 16 <= words) {
            const size_t n = allowed.stretch();
            size_t k = 0;
            for (; k < n && w + 16 <= words; ++k, w += 8) {
                const __m512i next = _mm512_loadu_si512(p + 8 * w + 64);
                put_vector<Keyed>(d + 8 * w, shifted(here, next, by), key, allowed.vector(k));
                here = next;
            }
            allowed.move(k);
        }
        if (w + 8 <= words) {
            // The words after the last eight are read only when shifted.
            if (shift) here = _mm512_shrdv_epi64(here, _mm512_loadu_si512(p + 8 * w + 8), by);
            put_vector<Keyed>(d + 8 * w, here, key, allowed.vector(0));
            allowed.move(1);
            w += 8;
        }
    }
    if (!Within) {
        middle_words<Keyed>(d + 8 * w, p + 8 * w, words - w, shift, keyword);
        return;
    }
    for (; w < words; ++w, allowed.word_step()) {
        const uint64_t v =
            shift ? (load_word(p + 8 * w) >> shift) | (load_word(p + 8 * w + 8) << (64 - shift)) : load_word(p + 8 * w);
        const uint64_t o = load_word(d + 8 * w);
        store_word(d + 8 * w, merged(o, v, (Keyed ? differing_pixels(v, keyword) : ~uint64_t(0)) & allowed.word()));
    }
}

} // namespace

void opaque_words_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    size_t w = 0;
    if (shift && words >= 8) {
        const __m512i by = _mm512_set1_epi64(shift);
        __m512i here = _mm512_loadu_si512(p);
        // A vector past the last eight words would read beyond the run's source.
        for (; w + 16 <= words; w += 8) {
            const __m512i next = _mm512_loadu_si512(p + 8 * w + 64);
            _mm512_storeu_si512(d + 8 * w, shifted(here, next, by));
            here = next;
        }
        if (w + 8 <= words) {
            _mm512_storeu_si512(d + 8 * w, _mm512_shrdv_epi64(here, _mm512_loadu_si512(p + 8 * w + 8), by));
            w += 8;
        }
    }
    middle_words<false>(d + 8 * w, p + 8 * w, words - w, shift, keyword);
}

void keyed_words_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    words_of_run<true, false>(d, p, words, shift, keyword, nullptr);
}

void words_within_avx512(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword, bool keyed,
                         const run_rect &rect) {
    if (keyed)
        words_of_run<true, true>(d, p, words, shift, keyword, &rect);
    else
        words_of_run<false, true>(d, p, words, shift, keyword, &rect);
}

} // namespace vur_raster
#endif
