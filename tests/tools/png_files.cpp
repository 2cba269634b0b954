// png_files.cpp -- libpng writing of test pictures, and reading through the
// library's own reader.
#include "png_files.h"

#include "support/png_pictures.h"

#include <cstdio>
#include <stdexcept>

// Builds PNG files from unpacked samples through libpng and reads pictures back as one flat array
// of greys. The writer uses the channel count to check the sample total, packs each row to the
// wanted bit depth, and hands libpng pointers into those packed rows, so the rows must live until
// the image is written. Grey and palette pictures both fall to the default of one channel. Reading
// goes through the test support's picture reader and flattens its result.
int channels_of(int color_type) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// One row of samples packed as PNG stores them: below 8 bits the first sample
// in the highest bits, 16 bits big-endian.
static std::vector<uint8_t> pack_row(const uint32_t *samples, size_t count, int depth) {
    std::vector<uint8_t> row;
    if (depth == 16) {
        for (size_t i = 0; i < count; i++) {
            row.push_back(uint8_t(samples[i] >> 8));
            row.push_back(uint8_t(samples[i]));
        }
    } else if (depth == 8) {
        for (size_t i = 0; i < count; i++) row.push_back(uint8_t(samples[i]));
    } else {
        // Depths 1, 2 and 4 share a byte. The row length is rounded up, so 13 samples of 2 bits
        // take 4 bytes and the last one ends in six zero bits. At depth 2 the shifts run 6, 4, 2,
        // 0. Samples are not masked, so one too large for the depth would spill into its
        // neighbour's bits.
        int per_byte = 8 / depth;
        row.assign((count + per_byte - 1) / per_byte, 0);
        for (size_t i = 0; i < count; i++)
            row[i / per_byte] |= uint8_t(samples[i] << (8 - depth * (1 + int(i % per_byte))));
    }
    return row;
}

void write_png(const std::string &path, int width, int height, const png_encoding &encoding,
               const std::vector<uint32_t> &samples, const std::vector<png_color> &palette,
               const png_transparency &transparency) {
    size_t per_row = size_t(width) * channels_of(encoding.color_type);
    // pack_row reads per_row samples from a bare pointer for each row, so a short vector has to be
    // stopped here.
    if (samples.size() != per_row * height) throw std::runtime_error("sample count does not match the picture");
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; y++)
        rows.push_back(pack_row(samples.data() + y * per_row, per_row, encoding.bit_depth));
    std::vector<png_bytep> row_pointers;
    for (auto &row : rows) row_pointers.push_back(row.data());

    FILE *file = fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, encoding.bit_depth, encoding.color_type,
                 encoding.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!transparency.palette_alpha.empty())
        png_set_tRNS(png, info, transparency.palette_alpha.data(), int(transparency.palette_alpha.size()), nullptr);
    // Grey 0 is a valid transparent value, which is why "none" is -1 and the test is >= 0.
    if (transparency.transparent_grey >= 0) {
        png_color_16 grey{};
        grey.gray = png_uint_16(transparency.transparent_grey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    if (encoding.interlaced) png_set_interlace_handling(png);
    png_write_image(png, row_pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

bool read_png_grey(const std::string &path, grey_picture &out) {
    vur_headless::picture p;
    // On failure the caller's picture is left as it was; it is cleared and refilled after a good
    // read.
    if (!test_support::read_picture(path, &p)) return false;
    out.width = p.width;
    out.height = p.height;
    out.grey.clear();
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) out.grey.push_back(p.grey(x, y));
    return true;
}
