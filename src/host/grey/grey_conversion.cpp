// grey_conversion.cpp -- the kernel table and the run that picks from it: the
// widest kernel the processor has for the whole blocks, narrower ones after it.
#include "host/grey/grey_conversion.h"

#include "host/grey/grey_kernels.h"

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
bool cpu_has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
bool cpu_has_avx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw");
}
#else
bool cpu_has_avx2() { return false; }
bool cpu_has_avx512() { return false; }
#endif

} // namespace

const grey_kernel grey_kernels[] = {
    {"scalar", 1, true, grey_convert_scalar},
    {"sse2", 16, grey_have_sse2, grey_convert_sse2},
    {"avx2", 32, (grey_have_wide && cpu_has_avx2()), grey_convert_avx2},
    {"avx512", 64, (grey_have_wide && cpu_has_avx512()), grey_convert_avx512},
};
const int grey_kernel_count = sizeof grey_kernels / sizeof grey_kernels[0];

namespace {

// The widest wide kernel this processor offers, if any; found once.
const grey_kernel *widest_wide_kernel() {
    static const grey_kernel *const widest = [] {
        for (int k = grey_kernel_count - 1; k >= 2; --k)
            if (grey_kernels[k].available) return &grey_kernels[k];
        return static_cast<const grey_kernel *>(nullptr);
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
