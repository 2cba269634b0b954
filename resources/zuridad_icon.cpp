// zuridad_icon.cpp -- the icon ZURIDAD: 32 x 32 pixels, 8 bits a pixel, a black
// "V" with a dark grey shadow on a checker of light grey and white in a dark grey
// frame.  Drawn below in characters (b black, d dark grey, l light grey, w white),
// turned into palette indices when the library is compiled.
#include "platform/core/resources/resources.h"

#include <array>

namespace {

constexpr const char *art[32] = {
    "dddddddddddddddddddddddddddddddd", "dlllwwwwllllwwwwllllwwwwllllwwwd", "dlllwwwwllllwwwwllllwwwwllllwwwd",
    "dlllwwwwllllwwwwllllwwwwllllwwwd", "dwbbbbbbbdwwllllwwwwlllbbbbbbbdd", "dwwbbbbbbdwwllllwwwwlllbbbbbbdld",
    "dwwbbbbbbdwwllllwwwwlllbbbbbbdld", "dwwwbbbbbbdwllllwwwwllbbbbbbdlld", "dlllbbbbbbdlwwwwllllwwbbbbbbdwwd",
    "dlllwbbbbbbdwwwwllllwbbbbbbdwwwd", "dlllwwbbbbbdwwwwllllwbbbbbdlwwwd", "dlllwwbbbbbdwwwwllllwbbbbbdlwwwd",
    "dwwwlllbbbbbdlllwwwwbbbbbdwwllld", "dwwwlllbbbbbdlllwwwwbbbbbdwwllld", "dwwwllllbbbbdlllwwwwbbbbdwwwllld",
    "dwwwllllbbbbbdllwwwbbbbbdwwwllld", "dlllwwwwlbbbbdwwlllbbbbdllllwwwd", "dlllwwwwlbbbbdwwlllbbbbdllllwwwd",
    "dlllwwwwllbbbbdwllbbbbdwllllwwwd", "dlllwwwwlllbbbdwllbbbdwwllllwwwd", "dwwwllllwwwbbbdlwwbbbdllwwwwllld",
    "dwwwllllwwwwbbbdwbbbdlllwwwwllld", "dwwwllllwwwwbbbdwbbbdlllwwwwllld", "dwwwllllwwwwlbbbbbbdllllwwwwllld",
    "dlllwwwwllllwbbbbbbdwwwwllllwwwd", "dlllwwwwllllwwbbbbdlwwwwllllwwwd", "dlllwwwwllllwwbbbbdlwwwwllllwwwd",
    "dlllwwwwllllwwwbbdllwwwwllllwwwd", "dwwwllllwwwwllllwwwwllllwwwwllld", "dwwwllllwwwwllllwwwwllllwwwwllld",
    "dwwwllllwwwwllllwwwwllllwwwwllld", "dddddddddddddddddddddddddddddddd",
};

constexpr uint8_t index_of(char c) { return c == 'b' ? 0 : c == 'd' ? 1 : c == 'l' ? 2 : 3; }

constexpr std::array<uint8_t, 32 * 32> decode() {
    std::array<uint8_t, 32 * 32> out{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) out[size_t(y * 32 + x)] = index_of(art[y][x]);
    return out;
}

constexpr std::array<uint8_t, 32 * 32> pixels = decode();

// Index 0 black, 1 dark grey, 2 light grey, 3 white; the rest unused (black).
constexpr uint32_t palette[256] = {0x000000, 0x555555, 0xaaaaaa, 0xffffff};

} // namespace

namespace vur_platform {
extern const icon_resource zuridad_icon = {"ZURIDAD", 32, 32, pixels.data(), palette};
} // namespace vur_platform
