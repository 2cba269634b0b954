// text_bench.cpp -- text drawing against FreeType rasterizing the same glyphs.
//
// draw_string of the sample text at 12 px goes through the whole path (font made
// and deleted per character, TextOutA, the glyph cache, the copy into the
// screen); the limit is FreeType rendering the same 17 glyphs afresh each time.
// draw_char is timed at 12, 24 and 32 px, each against one uncached FreeType
// glyph of that size.
#include "host/host.h"
#include "platform/glyphs/glyph_font.h"
#include "ratio.h"

#include <vur.h>

#include <cstring>
#include <string>

namespace {

const char sample_text[] =
    "FONT \x82\xD3\x82\xA7\x82\xF1\x82\xC6 \x83\x74\x83\x48\x83\x93\x83\x67 \x8E\x9A\x91\xCC";
// The same 17 characters as Unicode.
const uint32_t sample_unicode[17] = {'F',    'O',    'N',    'T',    ' ',    0x3075, 0x3049, 0x3093, 0x3068,
                                     ' ',    0x30D5, 0x30A9, 0x30F3, 0x30C8, ' ',    0x5B57, 0x4F53};

// The screen and the glyph scratch as init_graphics makes them, without a window.
void set_up_screen() {
    static uint8_t pixels[SCREEN_HEIGHT * SCREEN_WIDTH / 4];
    physical_screen = raster{0, SCREEN_WIDTH / 4, SCREEN_WIDTH, SCREEN_HEIGHT, pixels};
    draw_target = &physical_screen;
    make_glyph_scratch(NULL);
    select_color(3);
}

vur_glyphs::font_face *bench_face() {
    static vur_glyphs::font_face *face = [] {
        std::string error, warning;
        return vur_glyphs::open_font_face(vur_glyphs::find_font_file(error, warning), error);
    }();
    return face;
}

// The screen set up, the font at `size`, and FreeType's face for the limit; none,
// with the benchmark skipped, when there is no font.
vur_glyphs::font_face *prepare(benchmark::State &state, int size) {
    set_up_screen();
    set_font(size, 0);
    vur_glyphs::font_face *face = bench_face();
    if (!face) state.SkipWithError("no font");
    return face;
}

void BM_draw_string_vs_freetype(benchmark::State &state) {
    vur_glyphs::font_face *face = prepare(state, 12);
    if (!face) return;
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round([] { draw_string(30, 160, sample_text); },
                    [face] {
                        for (uint32_t u : sample_unicode) vur_glyphs::freetype_render_uncached(face, 12, u);
                    },
                    16);
    ratio.report(state, 1.0);
    set_font(0, 0);
}
BENCHMARK(BM_draw_string_vs_freetype)->Unit(benchmark::kMicrosecond);

void BM_draw_char(benchmark::State &state) {
    const int size = (int)state.range(0);
    vur_glyphs::font_face *face = prepare(state, size);
    if (!face) return;
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round([] { draw_char(100, 100, 0x8E9A); },
                    [face, size] { vur_glyphs::freetype_render_uncached(face, size, 0x5B57); }, 256);
    ratio.report(state, 1.0);
    state.counters["draw_char_ns"] = ratio.best_subject;
    set_font(0, 0);
}
BENCHMARK(BM_draw_char)->Arg(12)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
