// grey_kernels.h -- the kernels of the grey conversion, each in a file of its own
// so that its instruction set stays in that file (the AVX2 and AVX-512 ones are
// compiled with their flags, and only on x86-64).
#pragma once

#include <stdint.h>

// Each converts the largest multiple of its block of source bytes not above count.
void grey_convert_scalar(const uint8_t *src, int count, uint8_t *dst); // block 1
void grey_convert_sse2(const uint8_t *src, int count, uint8_t *dst);   // block 16
void grey_convert_avx2(const uint8_t *src, int count, uint8_t *dst);   // block 32
void grey_convert_avx512(const uint8_t *src, int count, uint8_t *dst); // block 64

// Whether the build has the SSE2 kernel's instructions (every x86-64 build does,
// and the web build through WebAssembly's vectors).
extern const bool grey_have_sse2;
