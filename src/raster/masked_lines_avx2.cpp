// masked_lines_avx2.cpp -- the merge's byte loop compiled for AVX2, which makes
// 32-byte steps of it.
#include "raster/masked_lines_kernels.h"

#if defined(__x86_64__)
#if !defined(__AVX2__)
#error "an AVX2 file built without its flags (vur_instruction_set)"
#endif

namespace vur_raster {

void merge_rows_avx2(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j) {
    merge_rows(dst, dst_stride, rows, j, merge_span);
}

} // namespace vur_raster
#endif
