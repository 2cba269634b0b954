// vector_intrinsics.h -- the x86 vector intrinsics for the wide row loops.
//
// GCC 12 warns of uninitialised values inside its own AVX-512 intrinsics when
// they are not inlined (an unoptimised build); the warning concerns the header,
// so it is silenced around the include only.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
