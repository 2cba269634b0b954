// png_pictures.cpp -- the library's PNG reader, mapped onto screen values.
#include "support/png_pictures.h"

namespace test_support {

int screen_value(uint32_t rgb) {
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    // The division rounds down, so 200 gives 0 here; the comparison with 255 - 85 * v below then
    // rejects it, while 170 gives 1 and passes.
    const int v = (255 - r) / 85;
    return (r == g && g == b && r == 255 - 85 * v) ? v : -1;
}

bool read_screen_picture(const std::string &path, screen_picture *p, std::string *why) {
    vur_headless::picture read;
    // Decoding into a local picture leaves *p unchanged when the read fails.
    if (!vur_script::read_png(path, &read, why)) return false;
    p->width = read.width;
    p->height = read.height;
    p->value.resize(read.pixels.size());
    for (size_t i = 0; i < read.pixels.size(); ++i) p->value[i] = screen_value(read.pixels[i]);
    return true;
}

} // namespace test_support
