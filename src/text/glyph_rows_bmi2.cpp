// glyph_rows_bmi2.cpp -- the row loops that spread 32 pixel bits to their 2-bit
// masks in one step, with BMI2's bit deposit.
#include "text/glyph_rows_kernels.h"

#if defined(__x86_64__)
#if !defined(__BMI2__)
#error "a BMI2 file built without its flags (vur_instruction_set)"
#endif
#include <immintrin.h>

namespace {

struct deposit_spread {
    template <int Span>
    static uint64_t low(uint64_t p) {
        return _pdep_u64(Span > 32 ? p & 0xFFFFFFFF : p, 0x5555555555555555ull) * 3;
    }
};

} // namespace

write_rows_inside_fn rows_inside_writer_bmi2(int span, bool bold, bool italic, bool invert) {
    return span > 32 ? writer_by_style<deposit_spread, 64>(bold, italic, invert)
                     : writer_by_style<deposit_spread, 32>(bold, italic, invert);
}
#endif
