// processor.cpp -- the processor's instruction sets, from the compiler's
// run-time probe.
#include "processor/processor.h"

namespace {

processor_features probe() {
    processor_features f{};
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    f.avx2 = __builtin_cpu_supports("avx2");
    f.avx512bw = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    f.avx512vbmi2 = f.avx512bw && __builtin_cpu_supports("avx512vbmi2");
    f.gfni = __builtin_cpu_supports("gfni");
    f.bmi2 = __builtin_cpu_supports("bmi2");
    // AMD's families 15h and 17h run the bit deposit as a long microcoded
    // sequence, slower than the table it replaces.
    f.fast_bit_deposit = f.bmi2 && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
#endif
    return f;
}

} // namespace

const processor_features &processor() {
    static const processor_features features = probe();
    return features;
}
