// grey_scalar.cpp -- the portable kernel: a table of the four grey bytes of each
// possible source byte.
#include "grey/grey_kernels.h"

#include <string.h>

namespace {

// The four grey bytes of each possible source byte, lowest pixel first.  Built
// at compile time, so that it is ready while static objects are constructed.
struct grey_table {
    uint8_t bytes[256][4] = {};
    constexpr grey_table() {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 4; ++k) bytes[b][k] = uint8_t(255 - 85 * ((b >> (2 * k)) & 3));
    }
};
constexpr grey_table greys;

} // namespace

void grey_convert_scalar(const uint8_t *src, int count, uint8_t *dst) {
    for (int i = 0; i < count; ++i) memcpy(dst + 4 * i, greys.bytes[src[i]], 4);
}
