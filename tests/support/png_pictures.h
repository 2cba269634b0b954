// png_pictures.h -- PNG pictures read through the library's own reader (the one
// snaps and reference pictures use), seen as the screen's four greys.
#pragma once

#include "platform/headless/headless.h"
#include "platform/script/png_files.h"

#include <string>
#include <vector>

namespace test_support {

// A picture as screen values: 0 white .. 3 black; -1 for a colour that is none
// of the four greys (255 - 85 v in each channel).
struct screen_picture {
    int width = 0, height = 0;
    std::vector<int> value;
    int at(int x, int y) const { return value[static_cast<size_t>(y) * width + x]; }
};

// The four greys' screen value of an 0x00RRGGBB colour, or -1.
int screen_value(uint32_t rgb);

// False, with why it failed, when the file cannot be read as a PNG.
bool read_screen_picture(const std::string &path, screen_picture *p, std::string *why = nullptr);

// As the library reads it: 0x00RRGGBB pixels.
inline bool read_picture(const std::string &path, vur_headless::picture *p, std::string *why = nullptr) {
    return vur_script::read_png(path, p, why);
}

} // namespace test_support
