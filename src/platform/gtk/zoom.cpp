/* zoom.cpp -- VUR_ZOOM, the mapping of pointer positions back to screen pixels,
 * and the copy of a changed part of the client surface. */
#include "platform/gtk/zoom.h"

#include <cmath>
#include <cstring>

namespace vur_gtk {

int parse_zoom(const char *text) {
    if (!text || text[0] < '1' || text[0] > '0' + kMaxZoom || text[1] != '\0') return 1;
    return text[0] - '0';
}

int window_to_screen(double position, int zoom) {
    double v = std::floor(position / (zoom > 0 ? zoom : 1));
    if (v < -32768.0) return -32768;
    if (v > 32767.0) return 32767;
    return static_cast<int>(v);
}

void copy_part(const uint32_t *from, int from_stride, uint32_t *to, int to_stride, int x0, int y0, int x1, int y1) {
    if (x0 >= x1 || y0 >= y1) return;
    const size_t row_bytes = size_t(x1 - x0) * sizeof(uint32_t);
    for (int y = y0; y < y1; ++y)
        std::memcpy(reinterpret_cast<char *>(to) + size_t(y) * to_stride + size_t(x0) * sizeof(uint32_t),
                    reinterpret_cast<const char *>(from) + size_t(y) * from_stride + size_t(x0) * sizeof(uint32_t),
                    row_bytes);
}

} // namespace vur_gtk
