// raster_bench.cpp -- the raster core's speed, each figure a ratio to what it
// should stay close to, measured in the same run: the memory operation (memset,
// memmove) of as many bytes, fill_box itself, an opaque blit of the same size, or
// a plain 8-bit loop (colour key, Bresenham) over the same pixels.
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

int pixel_value(const raster *r, int x, int y) { return (r->pixels[y * r->stride + (x >> 2)] >> (2 * (x & 3))) & 3; }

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
    whole_screen_vs_memset(
        state, [] { fill_box(0, 0, 640, 240); }, 1.5);
}
BENCHMARK(fill_box_vs_memset);

void clear_target_vs_memset(benchmark::State &state) {
    whole_screen_vs_memset(
        state, [] { clear_target(); }, 1.2);
}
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

// Screen-sized transfers that go pixel by pixel in the simplest reading of the
// operation: differing phases (source pixels shifted within their bytes) and
// transparency, each against memmove of the destination bytes they write.
void shifted_blit_vs_memmove(benchmark::State &state, int sx, int dx, int width, uint32_t mode, double goal) {
    screen_setup s;
    raster *image = create_raster(640, 240, nullptr);
    uint32_t seed = 1;
    for (size_t i = 0; i < screen_bytes; ++i)
        image->pixels[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    size_t row_bytes = static_cast<size_t>((dx + width + 3) / 4 - dx / 4), bytes = row_bytes * 240;
    std::vector<uint8_t> to(screen_bytes);
    Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                blit(nullptr, dx, 0, image, sx, 0, width, 240, mode);
                touch(s.bytes.data());
            },
            [&] {
                std::memmove(to.data(), image->pixels, bytes);
                touch(to.data());
            });
    ratio.report(state, goal);
    destroy_raster(image);
}
BENCHMARK_CAPTURE(shifted_blit_vs_memmove, phase_1_to_2_636x240, 1, 2, 636, 0, 2.5);
BENCHMARK_CAPTURE(shifted_blit_vs_memmove, phase_2_to_0_636x240, 2, 0, 636, 0, 2.5);
BENCHMARK_CAPTURE(shifted_blit_vs_memmove, phase_3_to_1_636x240, 3, 1, 636, 0, 2.5);
BENCHMARK_CAPTURE(shifted_blit_vs_memmove, transparent_640x240, 0, 0, 640, BLIT_TRANSPARENT | 2, 2.5);
// The public call as programs make it, with a key: differing phases, and the
// same phase with partial end bytes (the rows' joins then cross the run).
BENCHMARK_CAPTURE(shifted_blit_vs_memmove, transparent_phase_1_to_2_636x240, 1, 2, 636, BLIT_TRANSPARENT | 2, 2.5);
BENCHMARK_CAPTURE(shifted_blit_vs_memmove, transparent_same_phase_637x240, 1, 1, 637, BLIT_TRANSPARENT | 2, 2.5);

void tiled_transparent_vs_memmove(benchmark::State &state) {
    screen_setup s;
    raster *pattern = create_raster(8, 4, nullptr);
    const uint8_t rows[4][2] = {{0x03, 0x30}, {0x00, 0x0C}, {0xC0, 0x03}, {0x0C, 0x00}};
    for (int y = 0; y < 4; ++y) std::memcpy(pattern->pixels + y * pattern->stride, rows[y], 2);
    std::vector<uint8_t> from(screen_bytes, 0x1B), to(screen_bytes);
    Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                blit(nullptr, 0, 0, pattern, 0, 0, 640, 240, BLIT_TILE | BLIT_TRANSPARENT);
                touch(s.bytes.data());
            },
            [&] {
                std::memmove(to.data(), from.data(), screen_bytes);
                touch(to.data());
            });
    ratio.report(state, 2.5);
    destroy_raster(pattern);
}
BENCHMARK(tiled_transparent_vs_memmove);

// Positions for 12 x 12 stamps, spread over the screen with every phase.
struct stamp_positions {
    static constexpr int count = 256;
    int x[count], y[count];
    stamp_positions() {
        uint32_t seed = 7;
        for (int i = 0; i < count; ++i) {
            x[i] = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % (640 - 12);
            y[i] = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % (240 - 12);
        }
    }
};

// The demonstration's kind of stamp: a 12 x 12 raster of scattered dots on white.
raster *dotted_stamp(int width) {
    raster *stamp = create_raster(width, 12, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * 7 + y * 5) % 3 == 0) {
                push_target(stamp);
                plot_color(x, y, 2);
                pop_target();
            }
    return stamp;
}

// A stand-in for a colour-key blit of 8-bit pixels, one byte a pixel, the way a
// general graphics library does it: a routine called with the rectangle's size,
// both strides and the key, a test and a store per pixel, unrolled eight times
// with the odd pixels of a row entering part-way through the eight (a Duff's
// device).  It is kept out of line and given its arguments as run-time values
// (see stamps), as such a library's blitter is, so that the compiler cannot
// unroll it for one size or fold the key into its code; our blit gets the same
// arguments at run time.
__attribute__((noinline)) void colour_key_8bit(uint8_t *dst, int dst_stride, const uint8_t *src, int src_stride, int w,
                                               int h, uint8_t key) {
    if (w <= 0) return;
    for (int y = 0; y < h; ++y, dst += dst_stride, src += src_stride) {
        const uint8_t *s = src;
        uint8_t *d = dst;
        int groups = (w + 7) / 8;
        switch (w & 7) {
        case 0:
            do {
                if (*s != key) *d = *s;
                ++s, ++d;
                [[fallthrough]];
            case 7:
                if (*s != key) *d = *s;
                ++s, ++d;
                [[fallthrough]];
            case 6:
                if (*s != key) *d = *s;
                ++s, ++d;
                [[fallthrough]];
            case 5:
                if (*s != key) *d = *s;
                ++s, ++d;
                [[fallthrough]];
            case 4:
                if (*s != key) *d = *s;
                ++s, ++d;
                [[fallthrough]];
            case 3:
                if (*s != key) *d = *s;
                ++s, ++d;
                [[fallthrough]];
            case 2:
                if (*s != key) *d = *s;
                ++s, ++d;
                [[fallthrough]];
            case 1:
                if (*s != key) *d = *s;
                ++s, ++d;
            } while (--groups > 0);
        }
    }
}

// 12 x 12 transparent stamps at the same positions, against the 8-bit colour-key
// loop over as many pixels and against an opaque blit of the same size whose
// source has the destination's phase.
void stamps(benchmark::State &state, bool against_8bit) {
    screen_setup s;
    static const stamp_positions at;
    raster *stamp = dotted_stamp(12), *same_phase = dotted_stamp(16);
    std::vector<uint8_t> screen8(640 * 240), stamp8(144);
    for (int i = 0; i < 144; ++i) stamp8[i] = static_cast<uint8_t>(pixel_value(stamp, i % 12, i / 12));
    // The 8-bit loop's size, strides and key, hidden from the compiler.
    int side = 12, screen_stride = 640;
    uint8_t key = 0;
    benchmark::DoNotOptimize(side);
    benchmark::DoNotOptimize(screen_stride);
    benchmark::DoNotOptimize(key);
    Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                for (int i = 0; i < stamp_positions::count; ++i)
                    blit(nullptr, at.x[i], at.y[i], stamp, 0, 0, 12, 12, BLIT_TRANSPARENT);
                touch(s.bytes.data());
            },
            [&] {
                if (against_8bit) {
                    for (int i = 0; i < stamp_positions::count; ++i)
                        colour_key_8bit(screen8.data() + at.y[i] * screen_stride + at.x[i], screen_stride,
                                        stamp8.data(), side, side, side, key);
                    touch(screen8.data());
                } else {
                    for (int i = 0; i < stamp_positions::count; ++i)
                        blit(nullptr, at.x[i], at.y[i], same_phase, at.x[i] & 3, 0, 12, 12, 0);
                    touch(s.bytes.data());
                }
            },
            4);
    ratio.report(state, against_8bit ? 1.0 : 3.0);
    destroy_raster(stamp);
    destroy_raster(same_phase);
}
BENCHMARK_CAPTURE(stamps, transparent_12x12_vs_8bit_colour_key, true);
BENCHMARK_CAPTURE(stamps, transparent_12x12_vs_opaque_same_phase, false);

// A plain Bresenham line into 8-bit pixels, one store a pixel: the stand-in that
// lines are measured against.
void line_8bit(uint8_t *pixels, int stride, int x0, int y0, int x1, int y1, uint8_t value) {
    int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        pixels[y0 * stride + x0] = value;
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

struct line {
    int x0, y0, x1, y1;
};

// The demonstration's fan, and long lines across the screen at slopes on both
// sides of the diagonal, in both directions.
std::vector<line> fan_lines() {
    std::vector<line> lines;
    for (int k = 0; k <= 95; k += 5) lines.push_back({410, 10, 510, 10 + k});
    return lines;
}

std::vector<line> long_lines() {
    std::vector<line> lines;
    for (int k = 0; k < 8; ++k) {
        lines.push_back({0, 30 * k, 639, 239 - 30 * k});
        lines.push_back({639 - 80 * k, 239, 80 * k, 0});
        lines.push_back({70 * k, 0, 70 * k + 100, 239});
    }
    return lines;
}

void lines_vs_8bit(benchmark::State &state, std::vector<line> (*make)(), int color) {
    screen_setup s;
    select_color(color);
    const std::vector<line> lines = make();
    std::vector<uint8_t> screen8(640 * 240);
    Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                for (const line &l : lines) draw_line(l.x0, l.y0, l.x1, l.y1);
                touch(s.bytes.data());
            },
            [&] {
                for (const line &l : lines) line_8bit(screen8.data(), 640, l.x0, l.y0, l.x1, l.y1, 3);
                touch(screen8.data());
            },
            16);
    ratio.report(state, 1.5);
}
BENCHMARK_CAPTURE(lines_vs_8bit, fan, fan_lines, 3);
BENCHMARK_CAPTURE(lines_vs_8bit, fan_inverted, fan_lines, INVERT_MODE);
BENCHMARK_CAPTURE(lines_vs_8bit, long_sloped, long_lines, 3);

} // namespace
