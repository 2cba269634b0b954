// raster_bench.cpp -- the raster core's speed, each figure a ratio to the memory
// operation it should stay close to (memset, memmove, or fill_box itself), plus
// nanoseconds per pixel for the transparent stamp and the demonstration's fan.
#include "ratio.h"
#include "vur.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using vur_bench::Ratio;

constexpr size_t screen_bytes = 38400;

struct screen_setup {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(screen_bytes, 0);
    screen_setup() {
        physical_screen = raster{0, SCREEN_WIDTH / 4, SCREEN_WIDTH, SCREEN_HEIGHT, bytes.data()};
        draw_target = &physical_screen;
        target_stack.count = 0;
        select_color(3);
    }
    ~screen_setup() {
        draw_target = nullptr;
        physical_screen = raster{0, 0, 0, 0, nullptr};
    }
};

void touch(void *p) {
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
}

// A whole-screen fill in a fresh colour each round against memset of as many
// bytes, also in a fresh value.
void whole_screen_vs_memset(benchmark::State &state, void (*fill_screen)(), double goal) {
    screen_setup s;
    std::vector<uint8_t> other(screen_bytes);
    Ratio ratio;
    int color = 0;
    for (auto _ : state)
        ratio.round(
            [&] {
                select_color(++color & 3);
                fill_screen();
                touch(s.bytes.data());
            },
            [&] {
                std::memset(other.data(), ++color & 0xFF, screen_bytes);
                touch(other.data());
            });
    ratio.report(state, goal);
}

void fill_box_vs_memset(benchmark::State &state) {
    whole_screen_vs_memset(state, [] { fill_box(0, 0, 640, 240); }, 1.5);
}
BENCHMARK(fill_box_vs_memset);

void clear_target_vs_memset(benchmark::State &state) { whole_screen_vs_memset(state, [] { clear_target(); }, 1.2); }
BENCHMARK(clear_target_vs_memset);

void blit_vs_memmove(benchmark::State &state, int x, int width, double goal) {
    screen_setup s;
    raster *image = create_raster(640, 240, nullptr);
    std::memset(image->pixels, 0x1B, screen_bytes);
    std::vector<uint8_t> from(screen_bytes, 0x1B), to(screen_bytes);
    Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                blit(nullptr, x, 0, image, x, 0, width, 240, 0);
                touch(s.bytes.data());
            },
            [&] {
                std::memmove(s.bytes.data(), image->pixels, screen_bytes);
                touch(s.bytes.data());
            });
    ratio.report(state, goal);
    destroy_raster(image);
}
BENCHMARK_CAPTURE(blit_vs_memmove, whole_bytes_640x240, 0, 640, 1.5);
BENCHMARK_CAPTURE(blit_vs_memmove, same_phase_637x240, 1, 637, 2.0);

void tiled_fill_vs_fill_box(benchmark::State &state) {
    screen_setup s;
    raster *pattern = create_raster(4, 2, nullptr);
    pattern->pixels[0] = 0x1B;
    pattern->pixels[1] = 0xE4;
    Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                blit(nullptr, 0, 0, pattern, 0, 0, 640, 240, BLIT_TILE);
                touch(s.bytes.data());
            },
            [&] {
                fill_box(0, 0, 640, 240);
                touch(s.bytes.data());
            });
    ratio.report(state, 4.0);
    destroy_raster(pattern);
}
BENCHMARK(tiled_fill_vs_fill_box);

// Nanoseconds per pixel of `draw`, which sets `pixels` pixels, best of rounds.
template <class Draw>
void per_pixel_time(benchmark::State &state, double pixels, Draw &&draw) {
    double best = 1e300;
    for (auto _ : state) best = std::min(best, vur_bench::best_round_ns(draw, 64));
    state.counters["ns_per_pixel"] = best / pixels;
}

void transparent_stamp(benchmark::State &state) {
    screen_setup s;
    raster *stamp = create_raster(12, 12, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if ((x + y) % 3 == 0) {
                push_target(stamp);
                plot_color(x, y, 3);
                pop_target();
            }
    int step = 0;
    per_pixel_time(state, 144, [&] {
        ++step;
        blit(nullptr, 100 + (step & 63), 50 + (step & 31), stamp, 0, 0, 12, 12, BLIT_TRANSPARENT);
        touch(s.bytes.data());
    });
    destroy_raster(stamp);
}
BENCHMARK(transparent_stamp);

void line_fan(benchmark::State &state) {
    screen_setup s;
    select_color(INVERT_MODE);
    double pixels = 0;
    for (int k = 0; k <= 95; k += 5) pixels += 101;  // x is the major axis of every line
    per_pixel_time(state, pixels, [&] {
        for (int k = 0; k <= 95; k += 5) draw_line(410, 10, 510, 10 + k);
        touch(s.bytes.data());
    });
}
BENCHMARK(line_fan);

} // namespace
