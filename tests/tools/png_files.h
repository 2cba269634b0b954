// png_files.h -- writes test pictures in any PNG encoding and reads pictures
// back as 8-bit greys, for checking the converter from outside.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct png_encoding {
    const char *name;
    int color_type; // PNG_COLOR_TYPE_*
    int bit_depth;
    bool interlaced;
};

// Transparency kept in a tRNS chunk instead of an alpha channel: an alpha per
// palette entry, or one grey sample value that stands for transparent.
struct png_transparency {
    std::vector<png_byte> palette_alpha;
    int transparent_grey = -1;
};

// Samples are stored one per channel per pixel, row by row, at the encoding's
// bit depth (a palette picture gives one index per pixel).
void write_png(const std::string &path, int width, int height, const png_encoding &encoding,
               const std::vector<uint32_t> &samples, const std::vector<png_color> &palette = {},
               const png_transparency &transparency = {});

struct grey_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> grey; // width * height, row by row
};

// Reads a grey PNG as 8-bit grey; false when it cannot be read.
bool read_png_grey(const std::string &path, grey_picture &out);

int channels_of(int color_type);
