// glyph_rows.cpp -- the scratch rows read as bit masks, and the row loops that
// spread bits by the table, or those of glyph_rows_bmi2.cpp or
// glyph_rows_simd128.cpp when asked to.
#include "text/glyph_rows.h"

#include "processor/processor.h"
#include "text/glyph_rows_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(GLYPH_SCRATCH_WIDTH == 32, "a scratch row is read as 32 bytes");

void scratch_rows_bits(const uint8_t *rows, int count, uint32_t *bits) {
    for (int r = 0; r < count; ++r, rows += 32) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows + 16));
        const uint32_t background = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero))) |
                                    uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero))) << 16;
        bits[r] = ~background;
#else
        uint32_t lit = 0;
        for (int c = 0; c < 32; ++c)
            if (rows[c]) lit |= 1u << c;
        bits[r] = lit;
#endif
    }
}

namespace {

// Two table reads for 16 pixel bits, four for 32.
struct table_spread {
    template <int Span>
    static uint64_t low(uint64_t p) {
        using glyph_rows_detail::spread;
        uint64_t mask = uint64_t(spread.of[p & 0xFF]) | uint64_t(spread.of[p >> 8 & 0xFF]) << 16;
        if (Span > 16) mask |= uint64_t(spread.of[p >> 16 & 0xFF]) << 32 | uint64_t(spread.of[p >> 24 & 0xFF]) << 48;
        return mask;
    }
};

} // namespace

bool fast_row_spreading() {
#if defined(__x86_64__)
    return processor().fast_bit_deposit;
#elif defined(__wasm_simd128__)
    return true;
#else
    return false;
#endif
}

write_rows_inside_fn rows_inside_writer(int cols, bool bold, bool italic, bool invert, bool fast) {
    // A row's pixels from its first byte on: the columns, the bold one, and up
    // to three of the byte before the first column.
    const int span = cols + (bold ? 1 : 0) + 3;
#if defined(__x86_64__)
    if (fast) return rows_inside_writer_bmi2(span, bold, italic, invert);
#elif defined(__wasm_simd128__)
    if (fast && !italic && span <= 32) return rows_inside_writer_simd128(bold, invert);
#else
    (void)fast;
#endif
    if (span > 32) return writer_by_style<table_spread, 64>(bold, italic, invert);
    return span <= 16 ? writer_by_style<table_spread, 16>(bold, italic, invert)
                      : writer_by_style<table_spread, 32>(bold, italic, invert);
}
