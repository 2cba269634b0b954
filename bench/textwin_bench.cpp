// textwin_bench.cpp -- text windows against what they should stay close to:
// - print_in_window of a line of kanji and kana at 12 px into a window that
//   never scrolls (the cursor put back to the start before every call), opaque
//   and transparent, against draw_string of the same text at the same place;
// - a full window's scroll (a window of the whole screen, full of lines, one
//   more line written) against memmove of the bytes the scroll moves, within
//   one screen-sized buffer as the scroll moves them.
#include "ratio.h"
#include "text_screen.h"

#include <vur.h>

#include <cstring>
#include <vector>

namespace {

// 漢字かなカナ交じりの文 repeated: 40 characters, 480 columns at 12 px.
const char window_text[] = "\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8\x83\x4a\x83\x69\x8c\xf0\x82\xb6\x82\xe8\x82\xcc"
                           "\x95\xb6\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8\x83\x4a\x83\x69\x8c\xf0\x82\xb6\x82\xe8"
                           "\x82\xcc\x95\xb6\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8\x83\x4a\x83\x69\x8c\xf0\x82\xb6"
                           "\x82\xe8\x82\xcc\x95\xb6\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8\x83\x4a\x83\x69\x8c\xf0";
constexpr int window_text_characters = 40;

void print_against_draw_string(benchmark::State &state, int transparent) {
    vur_bench::set_up_text_screen();
    set_font(12, 0);
    // At x = 16 and y = 20, as wide as the text and a line high: it never scrolls.
    text_window *w = open_text_window(&physical_screen, 16, 20, 12 * window_text_characters, 12, 0);
    if (!w) {
        state.SkipWithError("no window");
        return;
    }
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                locate_cursor(w, 0, 0);
                print_in_window(w, window_text, transparent);
            },
            [] { draw_string(16, 20, window_text); }, 64);
    ratio.report(state, 1.3);
    state.counters["ns_per_char"] = ratio.best_subject / window_text_characters;
    state.counters["draw_string_ns_per_char"] = ratio.best_limit / window_text_characters;
    close_text_window(w);
    set_font(0, 0);
}

void BM_print_in_window(benchmark::State &state) { print_against_draw_string(state, (int)state.range(0)); }
BENCHMARK(BM_print_in_window)->Arg(0)->Arg(1)->ArgName("transparent");

// A window of the whole screen full of 12 px lines; writing one more line
// scrolls it by 12 rows, which moves the other 228 rows.
void BM_text_window_scroll(benchmark::State &state) {
    vur_bench::set_up_text_screen();
    set_font(12, 0);
    text_window *w = open_text_window(&physical_screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    if (!w) {
        state.SkipWithError("no window");
        return;
    }
    const size_t moved = size_t(SCREEN_HEIGHT - 12) * (SCREEN_WIDTH / 4);
    std::vector<uint8_t> rows(size_t(SCREEN_HEIGHT) * (SCREEN_WIDTH / 4));
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                // The cursor on the last line, past its end: the newline scrolls.
                locate_cursor(w, 0, SCREEN_HEIGHT - 12);
                print_in_window(w, "\n ", 0);
            },
            [&] {
                std::memmove(rows.data(), rows.data() + 12 * (SCREEN_WIDTH / 4), moved);
                benchmark::DoNotOptimize(rows.data());
                benchmark::ClobberMemory();
            },
            16);
    ratio.report(state, 1.5);
    state.counters["bytes_moved"] = double(moved);
    close_text_window(w);
    set_font(0, 0);
}
BENCHMARK(BM_text_window_scroll);

} // namespace
