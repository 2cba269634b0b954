// grey_scalar.cpp -- the portable kernel: a table of the four grey bytes of each
// possible source byte.
#include "host/grey/grey_kernels.h"

#include <string.h>

namespace {

// The four grey bytes of each possible source byte, lowest pixel first in memory.
struct grey_table {
    uint32_t quad[256];
    grey_table() {
        for (int b = 0; b < 256; ++b) {
            uint8_t bytes[4];
            for (int k = 0; k < 4; ++k) bytes[k] = uint8_t(255 - 85 * ((b >> (2 * k)) & 3));
            memcpy(&quad[b], bytes, 4);
        }
    }
};
const grey_table greys;

} // namespace

void grey_convert_scalar(const uint8_t *src, int count, uint8_t *dst) {
    for (int i = 0; i < count; ++i) memcpy(dst + 4 * i, &greys.quad[src[i]], 4);
}
