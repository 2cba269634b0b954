// grey_conversion.h -- 2-bit screen pixels to 8-bit grey bytes, the form the
// window's copy of the screen is kept in.
//
// Source bytes hold four pixels each, the lowest two bits the leftmost pixel; a
// pixel of colour v becomes the grey byte 255 - 85 v.  The conversion needs no
// window: it works on plain memory, with one kernel per instruction set.
#pragma once

#include <stdint.h>

// Converts `count` source bytes (consecutive pixels) into 4 * count grey bytes,
// with the widest kernel this processor offers and the narrower ones for the rest.
void grey_convert_run(const uint8_t *src, int count, uint8_t *dst);

// One kernel: converts the largest multiple of `block` source bytes not above
// `count`, and leaves the rest.  `runs` says whether this processor and build have
// its instructions; a kernel that does not run must not be called.
struct grey_kernel {
    const char *name;
    int block;
    bool (*runs)();
    void (*convert)(const uint8_t *src, int count, uint8_t *dst);
};

// The kernels from the narrowest (scalar, block 1) to the widest, for tests and
// benchmarks that compare them.
extern const grey_kernel grey_kernels[];
extern const int grey_kernel_count;
