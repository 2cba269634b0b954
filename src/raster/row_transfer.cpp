// row_transfer.cpp -- rows of a block transfer, byte-wise for any pair of phases.
//
// Destination byte B of a row takes the source pixels 4B + delta .. 4B + delta + 3,
// where delta is the source column minus the destination column: the source
// bytes B + qd and B + qd + 1 (qd = floor(delta / 4)) shifted by 2 * (delta mod 4)
// bits.  The bytes wholly inside the rectangle are made eight at a time from
// 64-bit words (pixel 0 is the low bits of byte 0, so in a little-endian word the
// pixels run from the low bits up and one shift moves them all); the first and
// last byte of each row are merged under edge masks and read only the source
// bytes that hold pixels of the rectangle.  A colour key becomes a mask of the
// pixels whose value differs from it, merged like the edges.  Rows of at most
// seven bytes are done whole in one 64-bit register; rows that lie end to end
// in both rasters (the gaps between them at most a few bytes) are done as one
// run, with the bits around the joins kept and put back, or, with the AVX-512
// kernel and shifted or keyed pixels, with each byte of the run cut to the bits
// of the rectangle.
#include "raster/row_transfer.h"

#include <array>
#include <cstring>
#include <utility>

#include "processor/processor.h"
#include "raster/row_transfer_kernels.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are read in little-endian byte order");

namespace vur_raster {
namespace {

template <bool Transparent>
inline void put_byte(uint8_t *d, uint8_t v, uint8_t mask, uint64_t keyword) {
    uint64_t m = mask;
    if (Transparent) m &= differing_pixels(v, keyword);
    *d = static_cast<uint8_t>(merged(*d, v, m));
}

// Bytes 0 .. n-1 of a row's middle, every pixel inside the rectangle: d[i] takes
// the bits from bit `shift` of p[i] on, topped up from p[i + 1] (read only when
// shift > 0, so p[0 .. n] are then the source's).  Words cover the bytes up to
// `words` * 8, single bytes the rest; forward runs up, backward down.
inline size_t word_count(size_t n, unsigned shift) {
    if (shift == 0) return n / 8;
    return n >= 7 ? (n - 7) / 8 : 0; // a word at i reads p[i .. i + 15], which needs i + 15 <= n
}

template <bool Transparent>
inline void middle_byte(uint8_t *d, const uint8_t *p, size_t i, unsigned shift, uint64_t keyword) {
    unsigned v = shift ? (p[i] >> shift) | (p[i + 1] << (8 - shift)) : p[i];
    put_byte<Transparent>(d + i, static_cast<uint8_t>(v), 0xFF, keyword);
}

// The baseline word loops, and the widest kernel the processor has.
void opaque_words(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    middle_words<false>(d, p, words, shift, keyword);
}
void keyed_words(uint8_t *d, const uint8_t *p, size_t words, unsigned shift, uint64_t keyword) {
    middle_words<true>(d, p, words, shift, keyword);
}

using within_kernel = void (*)(uint8_t *, const uint8_t *, size_t, unsigned, uint64_t, bool, const run_rect &);

struct word_kernels {
    words_kernel opaque = opaque_words, keyed = keyed_words;
    within_kernel within = nullptr; // where the processor has one
};

word_kernels widest_kernels() {
    word_kernels k;
#if defined(__x86_64__)
    if (processor().avx512vbmi2 && processor().gfni) {
        k.opaque = opaque_words_avx512;
        k.keyed = keyed_words_avx512;
        k.within = words_within_avx512;
    } else if (processor().avx2) {
        k.opaque = opaque_words_avx2;
        k.keyed = keyed_words_avx2;
    }
#endif
    return k;
}

// Chosen on first use, so that a transfer made while the program's static
// objects are still being constructed finds them chosen too.
const word_kernels &kernels() {
    static const word_kernels chosen = widest_kernels();
    return chosen;
}

// Destination word at byte a of a run whose source bytes end at p[a + 8] (the
// word loops read a further seven bytes).
inline uint64_t last_source_word(const uint8_t *p, size_t a, unsigned shift) {
    uint64_t v = load_word(p + a);
    return shift ? (v >> shift) | (static_cast<uint64_t>(p[a + 8]) << (64 - shift)) : v;
}

// A run of whole destination bytes in increasing order (see word_count).  When
// the rasters share no memory, the bytes after the last whole word are done as
// one more word ending with the run, which writes some bytes a second time with
// the same value.
template <bool Transparent>
void middle_forward(uint8_t *d, const uint8_t *p, size_t n, unsigned shift, uint64_t keyword, bool separate) {
    if (!Transparent && shift == 0) {
        std::memmove(d, p, n);
        return;
    }
    if (separate && n >= 64) {
        // Words up to a 64-byte boundary of the destination first, so that the
        // wide stores do not straddle cache lines.
        size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(d) & 63);
        for (size_t a = 0; a < head; a += 8) put_word<Transparent>(d + a, last_source_word(p, a, shift), keyword);
        d += head;
        p += head;
        n -= head;
    }
    size_t words = word_count(n, shift);
    if (words) (Transparent ? kernels().keyed : kernels().opaque)(d, p, words, shift, keyword);
    size_t i = 8 * words;
    for (; i + 8 <= n; i += 8) put_word<Transparent>(d + i, last_source_word(p, i, shift), keyword);
    if (i < n && separate && n >= 8) {
        put_word<Transparent>(d + n - 8, last_source_word(p, n - 8, shift), keyword);
        return;
    }
    for (; i < n; ++i) middle_byte<Transparent>(d, p, i, shift, keyword);
}

// The same in decreasing order, for copies to the right within one row.
template <bool Transparent>
void middle_backward(uint8_t *d, const uint8_t *p, size_t n, unsigned shift, uint64_t keyword) {
    if (!Transparent && shift == 0) {
        std::memmove(d, p, n);
        return;
    }
    size_t words = word_count(n, shift);
    for (size_t i = n; i > 8 * words; --i) middle_byte<Transparent>(d, p, i - 1, shift, keyword);
    for (size_t w = words; w > 0; --w) {
        size_t at = 8 * (w - 1);
        uint64_t v = shift ? (load_word(p + at) >> shift) | (load_word(p + at + 8) << (64 - shift)) : load_word(p + at);
        put_word<Transparent>(d + at, v, keyword);
    }
}

// 1 to 7 bytes as one little-endian value, without touching any byte past them:
// two loads that may overlap (an overlapping byte gives the same bits twice).
inline uint32_t load_u32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint16_t load_u16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline uint64_t load_bytes(const uint8_t *p, unsigned n) {
    if (n >= 4) return load_u32(p) | static_cast<uint64_t>(load_u32(p + n - 4)) << (8 * (n - 4));
    if (n >= 2) return load_u16(p) | static_cast<uint64_t>(load_u16(p + n - 2)) << (8 * (n - 2));
    return p[0];
}

// The same for stores: an overlapping byte is written twice with the same value.
inline void store_bytes(uint8_t *p, uint64_t v, unsigned n) {
    if (n >= 4) {
        uint32_t lo = static_cast<uint32_t>(v), hi = static_cast<uint32_t>(v >> (8 * (n - 4)));
        std::memcpy(p + n - 4, &hi, 4);
        std::memcpy(p, &lo, 4);
    } else if (n >= 2) {
        uint16_t lo = static_cast<uint16_t>(v), hi = static_cast<uint16_t>(v >> (8 * (n - 2)));
        std::memcpy(p + n - 2, &hi, 2);
        std::memcpy(p, &lo, 2);
    } else {
        p[0] = static_cast<uint8_t>(v);
    }
}

// Exactly N bytes (1 to 7) as one little-endian value, and back.
template <unsigned N>
inline uint64_t load_n(const uint8_t *p) {
    uint64_t v = 0;
    if (N & 4) v = load_u32(p);
    if (N & 2) v |= static_cast<uint64_t>(load_u16(p + (N & 4))) << (8 * (N & 4));
    if (N & 1) v |= static_cast<uint64_t>(p[N - 1]) << (8 * (N - 1));
    return v;
}

template <unsigned N>
inline void store_n(uint8_t *p, uint64_t v) {
    if (N & 4) {
        uint32_t a = static_cast<uint32_t>(v);
        std::memcpy(p, &a, 4);
    }
    if (N & 2) {
        uint16_t a = static_cast<uint16_t>(v >> (8 * (N & 4)));
        std::memcpy(p + (N & 4), &a, 2);
    }
    if (N & 1) p[N - 1] = static_cast<uint8_t>(v >> (8 * (N - 1)));
}

// What every row of a job shares.
struct row_plan {
    int64_t first, last;               // destination bytes of a row
    int64_t source_first, source_last; // source bytes that hold the rectangle's pixels
    int64_t byte_offset;               // qd: source byte B + qd starts destination byte B
    unsigned shift;                    // 2 * (delta mod 4)
    uint8_t first_mask, last_mask;
    uint64_t keyword;

    explicit row_plan(const row_job &j) {
        int64_t delta = j.c0 - j.x0;
        first = j.x0 >> 2;
        last = j.x1 >> 2;
        source_first = j.c0 >> 2;
        source_last = (j.c0 + (j.x1 - j.x0)) >> 2;
        byte_offset = delta >> 2;
        shift = static_cast<unsigned>(2 * (delta & 3));
        first_mask = static_cast<uint8_t>(0xFF << (2 * (j.x0 & 3)));
        last_mask = static_cast<uint8_t>(0xFF >> (6 - 2 * (j.x1 & 3)));
        keyword = (j.key & 3u) * low_bit_of_each_pixel;
    }

    // Source byte b of a row, or 0 where it holds no pixel of the rectangle (those
    // bits land outside the edge masks).
    unsigned source_byte(const uint8_t *s, int64_t b) const {
        return b >= source_first && b <= source_last ? s[b] : 0u;
    }

    // Destination byte b of a row as the source gives it, for the end bytes.
    uint8_t aligned_end(const uint8_t *s, int64_t b) const {
        unsigned lo = source_byte(s, b + byte_offset);
        if (shift == 0) return static_cast<uint8_t>(lo);
        return static_cast<uint8_t>((lo >> shift) | (source_byte(s, b + byte_offset + 1) << (8 - shift)));
    }
};

template <bool Transparent>
void rows_bytewise(const row_job &j, const row_plan &plan) {
    const int64_t first = plan.first, last = plan.last;
    const size_t middle = last > first + 1 ? static_cast<size_t>(last - first - 1) : 0;
    for (int64_t r = 0; r < j.rows; ++r) {
        int64_t i = j.backward ? j.rows - 1 - r : r;
        uint8_t *d = j.dst + i * j.dst_stride;
        const uint8_t *s = j.src + i * j.src_stride;
        if (first == last) {
            put_byte<Transparent>(d + first, plan.aligned_end(s, first), plan.first_mask & plan.last_mask,
                                  plan.keyword);
            continue;
        }
        const uint8_t *p = s + first + 1 + plan.byte_offset;
        if (!j.backward) {
            put_byte<Transparent>(d + first, plan.aligned_end(s, first), plan.first_mask, plan.keyword);
            middle_forward<Transparent>(d + first + 1, p, middle, plan.shift, plan.keyword, j.separate);
            put_byte<Transparent>(d + last, plan.aligned_end(s, last), plan.last_mask, plan.keyword);
        } else {
            put_byte<Transparent>(d + last, plan.aligned_end(s, last), plan.last_mask, plan.keyword);
            middle_backward<Transparent>(d + first + 1, p, middle, plan.shift, plan.keyword);
            put_byte<Transparent>(d + first, plan.aligned_end(s, first), plan.first_mask, plan.keyword);
        }
    }
}

// Rows of two rasters with equal strides and no shared memory, whose runs leave
// at most `max_gap` bytes between one row's end and the next row's start: the
// block from the first row's first byte to the last row's last byte is done as
// one run, and so are its source bytes.  Only around the joins between rows do
// bits outside the rectangle lie in it (the gap bytes, and the end bytes' bits
// beyond the edge masks); they are kept before the run is written and put back
// after it, as one window of at most seven bytes per join.  The block's own first
// and last bytes are done as end bytes, so nothing outside the source's rows is
// read.  Long blocks go in chunks so that the kept bits fit a small buffer.
constexpr int64_t max_gap = 5;

// A run of whole destination bytes (n >= 128, rasters that share no memory)
// that crosses the joins of rows lying end to end, as middle_forward does it,
// each byte also cut to the bits the rectangle allows (run_rect).
template <bool Transparent>
void forward_within(uint8_t *d, const uint8_t *p, size_t n, unsigned shift, uint64_t keyword, const run_rect &rect) {
    auto allowed = [&](size_t i) { return load_word(rect.bytes + (rect.phase + i) % rect.period); };
    auto put = [&](size_t a) {
        const uint64_t v = last_source_word(p, a, shift);
        const uint64_t m = Transparent ? differing_pixels(v, keyword) : ~uint64_t(0);
        store_word(d + a, merged(load_word(d + a), v, m & allowed(a)));
    };
    const size_t head = static_cast<size_t>(-reinterpret_cast<uintptr_t>(d) & 63);
    for (size_t a = 0; a < head; a += 8) put(a);
    const size_t words = word_count(n - head, shift);
    kernels().within(d + head, p + head, words, shift, keyword, Transparent,
                     run_rect{rect.bytes, rect.period, (rect.phase + head) % rect.period});
    size_t i = head + 8 * words;
    for (; i + 8 <= n; i += 8) put(i);
    if (i < n) put(n - 8);
}

// Rows lying end to end, as one run whose bytes are cut to the rectangle's
// bits, so that nothing around the joins needs keeping; false, with nothing
// done, where the processor has no kernel for it or the rows do not suit its
// pattern of the rectangle's bits.
template <bool Transparent>
bool rows_within(const row_job &j, const row_plan &plan) {
    constexpr int64_t max_period = 4096;
    const int64_t stride = j.dst_stride, run = plan.last - plan.first + 1;
    const int64_t end = (j.rows - 1) * stride + run - 1; // the block's last byte
    // The pattern's period: whole rows and whole vectors.
    int64_t period = stride;
    while (period % 64) period += stride;
    if (!kernels().within || period > max_period || end - 1 < 128) return false;
    // rect[i] for block byte i + 1 (the block's first byte is an end byte of its
    // own), placed so that the bytes of the run's vectors, which start at a
    // 64-byte boundary of the destination, are read from 64-byte boundaries.
    uint8_t *d = j.dst + plan.first;
    alignas(64) uint8_t rect_space[max_period + 128];
    uint8_t *rect = rect_space + (reinterpret_cast<uintptr_t>(d + 1) & 63);
    uint8_t row[max_period];
    std::memset(row, 0xFF, static_cast<size_t>(run));
    std::memset(row + run, 0, static_cast<size_t>(stride - run));
    row[0] = plan.first_mask;
    row[run - 1] = plan.last_mask;
    for (int64_t at = 0; at < period + 64; at += stride) {
        const int64_t n = period + 64 - at < stride ? period + 64 - at : stride;
        // Block byte at + 1 + k is row byte (1 + k) % stride.
        std::memcpy(rect + at, row + 1, static_cast<size_t>(n < stride - 1 ? n : stride - 1));
        if (n == stride) rect[at + stride - 1] = row[0];
    }
    forward_within<Transparent>(d + 1, j.src + plan.first + 1 + plan.byte_offset, static_cast<size_t>(end - 1),
                                plan.shift, plan.keyword, run_rect{rect, static_cast<size_t>(period), 0});
    put_byte<Transparent>(d, plan.aligned_end(j.src, plan.first), plan.first_mask, plan.keyword);
    put_byte<Transparent>(d + end, plan.aligned_end(j.src + (j.rows - 1) * stride, plan.last), plan.last_mask,
                          plan.keyword);
    return true;
}

template <bool Transparent, unsigned Window>
void rows_as_one_run(const row_job &j, const row_plan &plan) {
    constexpr int64_t chunk = 128;
    uint64_t kept[chunk];
    const ptrdiff_t stride = j.dst_stride;
    const int64_t run = plan.last - plan.first + 1;
    uint64_t keep = static_cast<uint8_t>(~plan.last_mask);
    for (unsigned g = 1; g + 1 < Window; ++g) keep |= uint64_t(0xFF) << (8 * g);
    keep |= static_cast<uint64_t>(static_cast<uint8_t>(~plan.first_mask)) << (8 * (Window - 1));
    const bool joins = keep != 0;
    const bool whole_ends = plan.first_mask == 0xFF && plan.last_mask == 0xFF;
    for (int64_t r0 = 0; r0 < j.rows; r0 += chunk) {
        int64_t n = j.rows - r0 < chunk ? j.rows - r0 : chunk;
        uint8_t *d = j.dst + r0 * stride + plan.first;
        const uint8_t *s = j.src + r0 * stride;
        size_t end = static_cast<size_t>((n - 1) * stride + run - 1);
        uint8_t *join = d + stride - (Window - 1);
        if constexpr (Window > 2) {
            if (whole_ends) {
                // Only the gap between the rows is kept: copied aside and back.
                for (int64_t k = 1; k < n; ++k) kept[k] = load_n<Window - 2>(join + 1 + (k - 1) * stride);
                middle_forward<Transparent>(d + 1, s + plan.first + 1 + plan.byte_offset, end - 1, plan.shift,
                                            plan.keyword, true);
                for (int64_t k = 1; k < n; ++k) store_n<Window - 2>(join + 1 + (k - 1) * stride, kept[k]);
                put_byte<Transparent>(d, plan.aligned_end(s, plan.first), plan.first_mask, plan.keyword);
                put_byte<Transparent>(d + end, plan.aligned_end(s + (n - 1) * stride, plan.last), plan.last_mask,
                                      plan.keyword);
                continue;
            }
        }
        if (joins)
            for (int64_t k = 1; k < n; ++k) kept[k] = load_bytes(join + (k - 1) * stride, Window) & keep;
        middle_forward<Transparent>(d + 1, s + plan.first + 1 + plan.byte_offset, end - 1, plan.shift, plan.keyword,
                                    true);
        if (joins)
            for (int64_t k = 1; k < n; ++k) {
                uint8_t *at = join + (k - 1) * stride;
                store_bytes(at, kept[k] | (load_bytes(at, Window) & ~keep), Window);
            }
        put_byte<Transparent>(d, plan.aligned_end(s, plan.first), plan.first_mask, plan.keyword);
        put_byte<Transparent>(d + end, plan.aligned_end(s + (n - 1) * stride, plan.last), plan.last_mask, plan.keyword);
    }
}

// The join's window (the gap and the two end bytes) as a constant, so that its
// loads and stores are single instructions.
template <bool Transparent>
void rows_as_one_run(const row_job &j, const row_plan &plan) {
    switch (j.dst_stride - (plan.last - plan.first + 1)) {
    case 0: rows_as_one_run<Transparent, 2>(j, plan); break;
    case 1: rows_as_one_run<Transparent, 3>(j, plan); break;
    case 2: rows_as_one_run<Transparent, 4>(j, plan); break;
    case 3: rows_as_one_run<Transparent, 5>(j, plan); break;
    case 4: rows_as_one_run<Transparent, 6>(j, plan); break;
    default: rows_as_one_run<Transparent, 7>(j, plan); break;
    }
}

// Rows of at most seven destination and seven source bytes (register_rows):
// each row's source bytes are read into one register before its destination
// bytes are written, so the order within a row does not matter.  The byte
// counts are constants of each loop.
// The source bytes of a row read as one 4- or 8-byte load: the bytes past the
// row's own ones land above the destination's mask.
template <unsigned SrcBytes>
inline uint64_t load_wide(const uint8_t *p) {
    if constexpr (SrcBytes <= 4)
        return load_u32(p);
    else
        return load_word(p);
}

template <bool Transparent, unsigned SrcBytes, unsigned DstBytes>
void rows_in_register_n(const register_rows &r) {
    // Locals: the stores through byte pointers could otherwise alias r.
    const uint8_t *s = r.src;
    uint8_t *d = r.dst;
    const ptrdiff_t src_step = r.src_step, dst_step = r.dst_step;
    const unsigned right = r.right;
    const uint64_t mask = r.mask, keyword = r.keyword, low_bits = mask & low_bit_of_each_pixel;
    // The source's pixels are shifted up a byte and back down, so that one
    // variable shift moves them to the destination's bit (bits below the
    // source's first pixel land below the mask).
    auto put_row = [&](uint64_t source) {
        uint64_t v = (source << 8) >> right;
        uint64_t m = mask;
        if (Transparent) {
            uint64_t x = v ^ keyword;
            m = ((x | (x >> 1)) & low_bits) * 3; // both bits of each pixel in the mask that differs from the key
        }
        store_n<DstBytes>(d, merged(load_n<DstBytes>(d), v, m));
        s += src_step;
        d += dst_step;
    };
    int64_t k = r.rows;
    if (r.wide_loads)
        for (; k > 1; --k) put_row(load_wide<SrcBytes>(s));
    for (; k > 0; --k) put_row(load_n<SrcBytes>(s));
}

// Loop I has (I / 7) + 1 source bytes and (I % 7) + 1 destination bytes.
template <bool Transparent, size_t... I>
constexpr std::array<register_loop, sizeof...(I)> register_loop_table(std::index_sequence<I...>) {
    return {{rows_in_register_n<Transparent, I / 7 + 1, I % 7 + 1>...}};
}

} // namespace

const std::array<register_loop, 49> opaque_register_loops = register_loop_table<false>(std::make_index_sequence<49>{});
const std::array<register_loop, 49> keyed_register_loops = register_loop_table<true>(std::make_index_sequence<49>{});

void transfer_long_rows(const row_job &job) {
    const row_plan plan(job);
    int64_t dst_bytes = (job.x1 >> 2) - (job.x0 >> 2) + 1;
    if (job.separate && !job.backward && job.rows > 1 && job.src_stride == job.dst_stride &&
        dst_bytes <= job.dst_stride && dst_bytes + max_gap >= job.dst_stride) {
        if (job.transparent) {
            if (!rows_within<true>(job, plan)) rows_as_one_run<true>(job, plan);
        } else if (plan.shift == 0 || !rows_within<false>(job, plan)) {
            rows_as_one_run<false>(job, plan);
        }
    } else if (job.transparent) {
        rows_bytewise<true>(job, plan);
    } else {
        rows_bytewise<false>(job, plan);
    }
}

} // namespace vur_raster
