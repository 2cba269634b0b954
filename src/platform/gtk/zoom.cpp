/* zoom.cpp -- VUR_ZOOM, the picture's place in the window, the mapping of
 * pointer positions back to screen pixels, and the copies of a changed part of
 * the client surface, as it is and zoomed. */
#include "platform/gtk/zoom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vur_gtk {

int parse_zoom(const char *text) {
    if (!text || text[0] < '1' || text[0] > '0' + kMaxZoom || text[1] != '\0') return 1;
    return text[0] - '0';
}

picture_place fit_picture(int area_width, int area_height, int width, int height) {
    int scale = kMaxZoom;
    if (width > 0) scale = std::min(scale, area_width / width);
    if (height > 0) scale = std::min(scale, area_height / height);
    scale = std::max(scale, 1);
    return picture_place{scale, std::max(0, (area_width - width * scale) / 2),
                         std::max(0, (area_height - height * scale) / 2)};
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

namespace {

/* One zoomed row from one screen row; the zoom is a constant here, so that the
 * inner loop is unrolled into plain stores. */
template <int Zoom>
void zoom_row(const uint32_t *from, uint32_t *to, int count) {
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < Zoom; ++k) *to++ = from[i];
}

using row_zoomer = void (*)(const uint32_t *, uint32_t *, int);
constexpr row_zoomer kRowZoomers[kMaxZoom] = {zoom_row<1>, zoom_row<2>, zoom_row<3>, zoom_row<4>,
                                              zoom_row<5>, zoom_row<6>, zoom_row<7>, zoom_row<8>};

} // namespace

void zoom_part(const uint32_t *from, int from_stride, uint32_t *to, int to_stride, int zoom, int x0, int y0, int x1,
               int y1) {
    if (x0 >= x1 || y0 >= y1 || zoom < 1 || zoom > kMaxZoom) return;
    const row_zoomer zoom_row = kRowZoomers[zoom - 1];
    const size_t row_bytes = size_t(x1 - x0) * zoom * sizeof(uint32_t);
    for (int y = y0; y < y1; ++y) {
        const auto *source =
            reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(from) + size_t(y) * from_stride) + x0;
        char *first =
            reinterpret_cast<char *>(to) + size_t(y) * zoom * to_stride + size_t(x0) * zoom * sizeof(uint32_t);
        zoom_row(source, reinterpret_cast<uint32_t *>(first), x1 - x0);
        /* The other rows of the block are the same as its first. */
        for (int k = 1; k < zoom; ++k) std::memcpy(first + size_t(k) * to_stride, first, row_bytes);
    }
}

} // namespace vur_gtk
