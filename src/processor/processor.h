// processor.h -- what this processor offers of the instruction sets that the
// library has kernels for, asked once for the whole library.
//
// A module whose speed depends on the instruction set keeps one file per
// instruction set (NAME_avx2.cpp, ...), compiled with that instruction set's
// flags (vur_instruction_set in cmake/layers.cmake), behind one header of the
// module's kernels; its baseline file asks processor() which of them may run.
// Off x86-64 every answer is false and those files compile to nothing.
#pragma once

struct processor_features {
    bool avx2;
    bool avx512bw;    // with AVX-512 F
    bool avx512vbmi2; // with AVX-512 F and BW
    bool gfni;        // the Galois-field instructions
    bool bmi2;
    bool fast_bit_deposit; // BMI2's bit deposit is not a long microcoded sequence here
};

// Asked on first use, so that code run while the program's static objects are
// still being constructed finds the answers too.
const processor_features &processor();
