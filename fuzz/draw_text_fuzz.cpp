// draw_text_fuzz.cpp -- random sequences of text, text-window and drawing calls
// with any 32-bit arguments, on small rasters and views that live in one guarded
// arena, with real glyphs from the platform's font.
//
// After every call: only bits of the rasters' own pixels changed (a view lies
// within its parent, so its changes are the parent's), draw_target, the target
// stack and view_origin are as the caller left them, and the dirty rectangle lies
// on the screen.  Text windows are placed inside their parent, as callers must
// place them; a window whose parent has since become too small for it (a view
// remade smaller, another target current for a window of none) is left alone
// until it fits again.  Everything else is random.
#include "fuzz_support.h"
#include "host/host.h"

#include <vur.h>

#include <cstddef>
#include <cstdlib>

namespace {

using fuzz_support::pick;
using fuzz_support::remake_view;

// The shared reader, with character codes and text besides.
struct input : fuzz_support::reader {
    // A character code: ASCII, a double-byte Shift_JIS character, or anything.
    unsigned code() {
        switch (byte() % 4) {
        case 0: return 0x20 + byte() % 0x5F;
        case 1: return 0x8140 + (byte() << 2) + byte() % 4;
        case 2: return 0x889F + byte() * 3u;
        default: return word();
        }
    }
    // Text with lead bytes, line ends and a lead byte at the very end now and then.
    void text(char *out, size_t room) {
        size_t n = byte() % room;
        for (size_t i = 0; i < n; ++i) {
            uint8_t b = byte();
            switch (b % 6) {
            case 0: out[i] = '\n'; break;
            case 1: out[i] = static_cast<char>(0x82); break;
            case 2: out[i] = static_cast<char>(0xE0 + b % 0x1D); break;
            default: out[i] = static_cast<char>(b ? b : 'x'); break;
            }
        }
        out[n] = 0;
    }
};

constexpr size_t arena_size = 4096;
constexpr int max_windows = 4;

struct world : fuzz_support::guarded_rasters {
    world() : guarded_rasters(arena_size) {}
    raster *expected_target = nullptr;
    text_window *windows[max_windows] = {};
};

bool fits(const text_window *t, const raster *parent) {
    if (!parent) return false;
    return t->x >= 0 && t->y >= 0 && t->width >= 0 && t->height >= 0 && int64_t(t->x) + t->width <= parent->width &&
           int64_t(t->y) + t->height <= parent->height;
}

// The window to work on, when it lies inside the raster it would draw on now.
text_window *usable_window(world &w, input &in) {
    text_window *t = w.windows[in.byte() % max_windows];
    if (!t) return nullptr;
    return fits(t, t->parent ? t->parent : draw_target) ? t : nullptr;
}

void open_window(world &w, input &in) {
    int slot = in.byte() % max_windows;
    if (w.windows[slot]) return;
    raster *parent = pick(w, in, true);
    const raster *on = parent ? parent : draw_target;
    if (!on) return;
    // Any rectangle, clamped into the parent.
    int64_t x = in.value(), y = in.value(), width = in.value(), height = in.value();
    x = x < 0 ? 0 : x > on->width ? on->width : x;
    y = y < 0 ? 0 : y > on->height ? on->height : y;
    width = width < 0 ? 0 : width > on->width - x ? on->width - x : width;
    height = height < 0 ? 0 : height > on->height - y ? on->height - y : height;
    unsigned flags = in.byte() % 2 ? in.word() : in.byte() & 7u;
    w.windows[slot] = open_text_window(parent, int(x), int(y), int(width), int(height), flags);
    if (!w.windows[slot]) std::abort();
}

void close_window(world &w, int slot) {
    if (!w.windows[slot]) return;
    close_text_window(w.windows[slot]);
    w.windows[slot] = nullptr;
}

void check(world &w) {
    fuzz_support::check_only_own_pixels_changed(w);
    if (draw_target != w.expected_target) std::abort();
    if (target_stack.count != 0) std::abort();
    if (view_origin.x != 0 || view_origin.y != 0) std::abort();
    fuzz_support::check_dirty_rect_on_screen();
}

} // namespace

// Undefined behaviour stops the run, as in the sanitizer test build.
extern "C" const char *__ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    make_glyph_scratch(NULL);
    if (!glyph_bits) std::abort();
    input in{{data, size}};
    // One world for the process: each run resets it, and closes its windows at its end.
    static world w;
    w.expected_target = nullptr;
    // Rasters a and b of up to 72 x 40 pixels, rows up to 2 bytes further apart
    // than their width needs.
    fuzz_support::set_up(w, in, 72, 40, 3);
    set_font(12, 0);
    w.expected_target = &w.a;
    char text[48];

    for (int step = 0; step < 200 && in.left; ++step) {
        uint8_t op = in.byte();
        switch (op % 20) {
        case 0: {
            int s = in.byte() % 4 ? in.byte() % 40 : in.value();
            set_font(s, in.byte() % 2 ? in.byte() & 3 : in.value());
            break;
        }
        case 1: select_color(in.byte() % 2 ? in.byte() % 5 : in.value()); break;
        case 2: {
            int x = in.value(), y = in.value();
            in.text(text, sizeof text);
            draw_string(x, y, text);
            break;
        }
        case 3: {
            int x = in.value(), y = in.value();
            draw_char(x, y, in.code());
            break;
        }
        case 4: {
            int x = in.value(), y = in.value();
            unsigned c = in.code();
            int l = in.value(), t = in.value(), r = in.value(), b = in.value();
            draw_char_clipped(x, y, c, l, t, r, b);
            break;
        }
        case 5: {
            int x = in.value(), y = in.value();
            unsigned c = in.code();
            draw_char_rotated(x, y, c, in.byte() % 2 ? in.byte() % 4 : in.value());
            break;
        }
        case 6: open_window(w, in); break;
        case 7: close_window(w, in.byte() % max_windows); break;
        case 8:
            if (text_window *t = usable_window(w, in)) clear_text_window(t);
            break;
        case 9:
            if (text_window *t = usable_window(w, in)) {
                int x = in.value();
                locate_cursor(t, x, in.value());
            }
            break;
        case 10:
            if (text_window *t = usable_window(w, in)) set_window_color(t, in.byte() % 2 ? in.byte() % 5 : in.value());
            break;
        case 11:
        case 12:
            if (text_window *t = usable_window(w, in)) {
                in.text(text, sizeof text);
                print_in_window(t, text, in.byte() % 2);
            }
            break;
        case 13:
            if (text_window *t = usable_window(w, in)) {
                raster *src = pick(w, in, false);
                int sx = in.value(), sy = in.value(), sw = in.value(), sh = in.value();
                uint32_t mode = in.byte() % 2 ? in.word() : (in.byte() & 3u) << 8 | (in.byte() & 3u);
                put_raster_in_window(t, src, sx, sy, sw, sh, mode);
            }
            break;
        case 14: {
            int n = in.value();
            scroll_up(draw_target, n < 0 ? -(n + 1) : n);
            break;
        }
        case 15: { // another target, as an application may pick one
            raster *r = pick(w, in, false);
            draw_target = r;
            w.expected_target = r;
            break;
        }
        case 16: remake_view(w, in); break;
        case 17: {
            int x = in.value(), y = in.value(), bw = in.value(), bh = in.value();
            fill_box(x, y, bw, bh);
            break;
        }
        case 18: {
            int x0 = in.value(), y0 = in.value(), x1 = in.value(), y1 = in.value();
            draw_line(x0, y0, x1, y1);
            break;
        }
        default: {
            raster *dest = pick(w, in, true), *src = pick(w, in, true);
            int dx = in.value(), dy = in.value(), sx = in.value(), sy = in.value(), bw = in.value(), bh = in.value();
            blit(dest, dx, dy, src, sx, sy, bw, bh, in.byte() % 2 ? in.word() : in.byte() & 0x303u);
            break;
        }
        }
        check(w);
    }
    for (int slot = 0; slot < max_windows; ++slot) close_window(w, slot);
    check(w);
    draw_target = nullptr;
    target_stack.count = 0;
    physical_screen = raster{0, 0, 0, 0, nullptr};
    set_font(0, 0);
    return 0;
}
