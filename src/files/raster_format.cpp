// raster_format.cpp -- the raster file's header (raster_format.h).
#include "files/raster_format.h"

#include <cstdio>
#include <cstring>

extern "C" {

int vur_raster_header_write(char out[VUR_RASTER_HEADER_SIZE], int width, int height) {
    if (width < 0 || height < 0 || width > VUR_RASTER_MAX_SIDE || height > VUR_RASTER_MAX_SIDE) return -1;
    char text[VUR_RASTER_HEADER_SIZE + 1];
    std::snprintf(text, sizeof text, "#QIM%04d%04d%04d", 1, width, height);
    std::memcpy(out, text, VUR_RASTER_HEADER_SIZE);
    return 0;
}

int vur_raster_header_read(const char in[VUR_RASTER_HEADER_SIZE], int *width, int *height) {
    // Read as a zero-terminated text: one byte more for the zero.
    char text[VUR_RASTER_HEADER_SIZE + 1] = {0};
    std::memcpy(text, in, VUR_RASTER_HEADER_SIZE);
    int version = 0, w = 0, h = 0;
    if (std::sscanf(text, "#QIM%4d%4d%4d", &version, &w, &h) != 3 || w < 0 || h < 0) return -1;
    *width = w;
    *height = h;
    return 0;
}

} // extern "C"
