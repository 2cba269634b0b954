// draw_fuzz.cpp -- random sequences of drawing calls with any 32-bit arguments on
// small rasters and views that live in one guarded arena.  After every call it
// checks that only bits of the rasters' own pixels changed (a view lies within
// its parent, so its changes are the parent's), that the draw target and the
// target stack are what the calls made them, and that the dirty rectangle stays
// on the screen.
#include "fuzz_support.h"

#include <vur.h>

#include <cstddef>
#include <cstdlib>

namespace {

using input = fuzz_support::reader;
using fuzz_support::pick;
using fuzz_support::remake_view;

constexpr size_t arena_size = 1024;

struct world : fuzz_support::guarded_rasters {
    world() : guarded_rasters(arena_size) {}
    raster *expected_target = nullptr;
    raster *expected_stack[TARGET_STACK_DEPTH]{};
    int expected_count = 0;
};

void check(world &w) {
    fuzz_support::check_only_own_pixels_changed(w);
    if (draw_target != w.expected_target) std::abort();
    if (target_stack.count != w.expected_count) std::abort();
    for (int i = 0; i < w.expected_count; ++i)
        if (target_stack.slot[i] != w.expected_stack[i]) std::abort();
    fuzz_support::check_dirty_rect_on_screen();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input in{data, size};
    // One world for the process: each run resets it.
    static world w;
    w.expected_count = 0;
    // Rasters a and b of up to 40 x 12 pixels, rows up to 3 bytes further apart
    // than their width needs.
    fuzz_support::set_up(w, in, 40, 12, 4);
    w.expected_target = &w.a;

    for (int step = 0; step < 400 && in.left; ++step) {
        uint8_t op = in.byte();
        switch (op % 16) {
        case 0: select_color(in.byte() % 2 ? in.byte() % 5 : in.value()); break;
        case 1: {
            int x = in.value(), y = in.value();
            plot(x, y);
            break;
        }
        case 2: {
            int x = in.value(), y = in.value(), c = in.value();
            plot_color(x, y, c);
            break;
        }
        case 3: {
            int x = in.value(), y = in.value();
            plot_quiet(x, y);
            break;
        }
        case 4: {
            int x = in.value(), y = in.value();
            int v = read_pixel(x, y);
            if (v < 0 || v > 3) std::abort();
            break;
        }
        case 5: {
            int x0 = in.value(), y0 = in.value(), x1 = in.value(), y1 = in.value();
            draw_line(x0, y0, x1, y1);
            break;
        }
        case 6: {
            int xa = in.value(), xb = in.value(), y = in.value();
            draw_span(xa, xb, y);
            break;
        }
        case 7: clear_target(); break;
        case 8: {
            int x = in.value(), y = in.value(), bw = in.value(), bh = in.value();
            draw_box(x, y, bw, bh);
            break;
        }
        case 9: {
            int x = in.value(), y = in.value(), bw = in.value(), bh = in.value();
            fill_box(x, y, bw, bh);
            break;
        }
        case 10:
        case 11: {
            raster *dest = pick(w, in, true), *src = pick(w, in, true);
            int dx = in.value(), dy = in.value(), sx = in.value(), sy = in.value(), bw = in.value(), bh = in.value();
            uint32_t mode = in.byte() % 2 ? in.word() : (in.byte() & 3u) << 8 | (in.byte() & 3u);
            blit(dest, dx, dy, src, sx, sy, bw, bh, mode);
            break;
        }
        case 12: {
            raster *r = pick(w, in, true);
            if (w.expected_count < TARGET_STACK_DEPTH) w.expected_stack[w.expected_count++] = w.expected_target;
            if (push_target(r) != w.expected_target) std::abort();
            w.expected_target = r;
            break;
        }
        case 13:
            if (w.expected_count > 0) w.expected_target = w.expected_stack[--w.expected_count];
            if (pop_target() != w.expected_target) std::abort();
            break;
        case 14: remake_view(w, in); break;
        case 15: {
            int ox = in.value(), oy = in.value();
            view_origin = vur_point{ox, oy};
            int x = in.value(), y = in.value();
            mark_dirty(x, y);
            view_origin = vur_point{0, 0};
            break;
        }
        }
        check(w);
    }
    draw_target = nullptr;
    target_stack.count = 0;
    physical_screen = raster{0, 0, 0, 0, nullptr};
    return 0;
}
