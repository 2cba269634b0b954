// masked_lines.cpp -- rows merged under lines of masks that repeat down the
// rectangle.  Rows that lie end to end (no bytes between them) are one run, in
// which the block of all the lines repeats; other rows go one by one.  The merge
// of a span of bytes is compiled for the baseline processor here and for wider
// instruction sets in files of their own (masked_lines_kernels.h); the widest
// the processor has is chosen on first use.
#include "raster/masked_lines.h"

#include "processor/processor.h"
#include "raster/masked_lines_kernels.h"

namespace vur_raster {
namespace {

void merge_rows_baseline(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &j) {
    merge_rows(dst, dst_stride, rows, j, merge_span);
}

rows_kernel choose() {
#if defined(__x86_64__)
    if (processor().avx512bw) return merge_rows_avx512;
    if (processor().avx2) return merge_rows_avx2;
#endif
    return merge_rows_baseline;
}

} // namespace

void key_masks(const uint8_t *values, uint8_t *masks, size_t n, unsigned key) {
    const unsigned keyed = (key & 3u) * 0x55u;
    for (size_t i = 0; i < n; ++i) {
        unsigned x = values[i] ^ keyed;
        unsigned any = (x | (x >> 1)) & 0x55u;
        masks[i] = static_cast<uint8_t>(any | (any << 1));
    }
}

void merge_repeating_lines(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &lines) {
    if (rows <= 0 || lines.count == 0 || lines.lines == 0) return;
    // Chosen on first use, so that a transfer made while static objects are
    // still being constructed finds it chosen too.
    static const rows_kernel kernel = choose();
    kernel(dst, dst_stride, rows, lines);
}

} // namespace vur_raster
