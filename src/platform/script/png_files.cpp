// png_files.cpp -- pictures of the client area as 8-bit RGB PNG files (libpng's
// simplified interface), for VUR_SCRIPT's snap and for tests.  A picture is
// encoded in memory and written whole (whole_files.h): a snap file is complete or
// absent, also when the process ends meanwhile.
#include "platform/script/png_files.h"

#include "platform/script/whole_files.h"

#include <png.h>

#include <cstring>

namespace vur_script {

using vur_headless::picture;

bool write_png(const picture &p, const std::string &path, std::string *error) {
    // The loop below reads width * height pixels, so a shorter buffer is refused; surplus pixels
    // are ignored. The factors are widened before multiplying so that the product is not computed
    // in int.
    if (p.width <= 0 || p.height <= 0 || p.pixels.size() < size_t(p.width) * size_t(p.height)) {
        if (error) *error = "there is no picture to write";
        return false;
    }
    std::vector<unsigned char> rgb(size_t(p.width) * size_t(p.height) * 3);
    for (size_t i = 0; i < size_t(p.width) * size_t(p.height); ++i) {
        // A pixel is 0xRRGGBB and the casts keep the low byte of each shift: 0x123456 gives 0x12,
        // 0x34, 0x56. Anything above bit 23 is dropped.
        rgb[i * 3] = static_cast<unsigned char>(p.pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(p.pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(p.pixels[i]);
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p.width);
    image.height = png_uint_32(p.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the encoded size; the second call does the writing.
    // The row stride of 0 means rows packed without padding, as rgb holds them.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        if (error) *error = std::string("cannot write ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        if (error) *error = std::string("cannot write ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // The second call has set size to the bytes it really wrote, so size is passed on rather than
    // encoded.size().
    return write_whole_file(path, encoded.data(), size, error);
}

bool read_png(const std::string &path, picture *p, std::string *error) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error) *error = std::string("cannot read ") + path + ": " + image.message;
        return false;
    }
    // Must follow the begin call, which fills in the file's own format; setting it here makes
    // libpng convert palette, grey or 16-bit files to 8-bit RGB.
    image.format = PNG_FORMAT_RGB;
    // Checked before the buffer is allocated: at the limit it takes 16384 * 16384 * 3 = 805306368
    // bytes.
    if (image.width > 16384 || image.height > 16384) {
        if (error) *error = path + " is too large";
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    // With no background colour given, libpng composites transparent pixels onto what the buffer
    // holds, here zeros, so they come out over black.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error) *error = std::string("cannot read ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // The caller's picture is touched only from here on, so a failed read leaves it as it was.
    p->width = int(image.width);
    p->height = int(image.height);
    p->pixels.resize(size_t(p->width) * size_t(p->height));
    for (size_t i = 0; i < p->pixels.size(); ++i)
        p->pixels[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

} // namespace vur_script
