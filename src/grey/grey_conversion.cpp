// grey_conversion.cpp -- the kernel table and the run that picks from it: the
// widest kernel the processor has for the whole blocks, narrower ones after it.
#include "grey/grey_conversion.h"

#include "grey/grey_kernels.h"
#include "processor/processor.h"

namespace {

bool always() { return true; }
bool sse2_runs() { return grey_have_sse2; }
#if defined(__x86_64__)
bool avx2_runs() { return processor().avx2; }
bool avx512_runs() { return processor().avx512bw; }
#endif

} // namespace

// Constant: usable while static objects are still being constructed.
const grey_kernel grey_kernels[] = {
    {"scalar", 1, always, grey_convert_scalar},
    {"sse2", 16, sse2_runs, grey_convert_sse2},
#if defined(__x86_64__)
    {"avx2", 32, avx2_runs, grey_convert_avx2},
    {"avx512", 64, avx512_runs, grey_convert_avx512},
#endif
};
const int grey_kernel_count = sizeof grey_kernels / sizeof grey_kernels[0];

namespace {

// The widest of the wide kernels (AVX2, AVX-512) that runs here, if any; found
// on first use.
const grey_kernel *widest_wide_kernel() {
    static const grey_kernel *const widest = []() -> const grey_kernel * {
        for (int k = grey_kernel_count - 1; k >= 2; --k)
            if (grey_kernels[k].runs()) return &grey_kernels[k];
        return nullptr;
    }();
    return widest;
}

} // namespace

void grey_convert_run(const uint8_t *src, int count, uint8_t *dst) {
    int i = 0;
    if (const grey_kernel *wide = widest_wide_kernel()) {
        if (count >= wide->block) {
            i = count - count % wide->block;
            wide->convert(src, i, dst);
        }
    }
    if (grey_have_sse2) {
        const int n = (count - i) - (count - i) % 16;
        grey_convert_sse2(src + i, n, dst + 4 * i);
        i += n;
    }
    grey_convert_scalar(src + i, count - i, dst + 4 * i);
}
