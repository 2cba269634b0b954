// text_screen.h -- the screen and the glyph scratch as init_graphics makes
// them, without a window, for the text benchmarks.
#pragma once

#include "host/host.h"

#include <vur.h>

#include <cstdint>

namespace vur_bench {

inline void set_up_text_screen() {
    static uint8_t pixels[SCREEN_HEIGHT * SCREEN_WIDTH / 4];
    physical_screen = raster{0, SCREEN_WIDTH / 4, SCREEN_WIDTH, SCREEN_HEIGHT, pixels};
    draw_target = &physical_screen;
    make_glyph_scratch(NULL);
    select_color(3);
}

} // namespace vur_bench
