// draw_fuzz.cpp -- random sequences of drawing calls with any 32-bit arguments on
// small rasters and views that live in one guarded arena.  After every call it
// checks that only bits of the rasters' own pixels changed (a view lies within
// its parent, so its changes are the parent's), that the draw target and the
// target stack are what the calls made them, and that the dirty rectangle stays
// on the screen.
#include "vur.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the fuzzer's bytes as a stream of choices and values; zeros once it ends.
struct input {
    const uint8_t *p;
    size_t left;
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }
    // Mostly coordinates near small rasters, sometimes any 32-bit value or an
    // extreme one.
    int value() {
        uint8_t kind = byte();
        switch (kind % 8) {
        case 0: return static_cast<int>(word());
        case 1: return kind & 8 ? INT32_MIN : INT32_MAX;
        case 2: return static_cast<int>(static_cast<int16_t>(byte() << 8 | byte()));
        default: return static_cast<int>(byte() % 64) - 16;
        }
    }
};

constexpr size_t arena_size = 1024;
constexpr size_t guard = 64;

struct world {
    std::vector<uint8_t> arena = std::vector<uint8_t>(arena_size);
    std::vector<uint8_t> shadow = std::vector<uint8_t>(arena_size);
    std::vector<uint8_t> allowed = std::vector<uint8_t>(arena_size, 0);
    raster a{}, b{}, view{};
    raster *expected_target = nullptr;
    raster *expected_stack[TARGET_STACK_DEPTH]{};
    int expected_count = 0;
};

void allow_pixels(world &w, const raster &r) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            size_t at = static_cast<size_t>(r.pixels + static_cast<std::ptrdiff_t>(y) * r.stride + (x >> 2) - w.arena.data());
            w.allowed[at] |= static_cast<uint8_t>(3u << (2 * (x & 3)));
        }
}

// A raster of up to 40 x 12 pixels at `offset` in the arena; its rows may be
// further apart than its width needs.
raster place(world &w, input &in, size_t offset) {
    int width = in.byte() % 41, height = in.byte() % 13;
    int stride = (width + 3) / 4 + in.byte() % 4;
    raster r{0, stride, width, height, w.arena.data() + offset};
    allow_pixels(w, r);
    return r;
}

// A view that lies inside its parent, as views must.
void remake_view(world &w, input &in) {
    raster *parent = in.byte() % 2 ? &w.a : &w.b;
    if (parent->width == 0 || parent->height == 0) {
        w.view = raster{0, parent->stride, 0, 0, parent->pixels};
        return;
    }
    int x = in.byte() % parent->width, y = in.byte() % parent->height;
    int max_w = parent->width - 4 * (x / 4), max_h = parent->height - y;
    int vw = in.byte() % (max_w + 1), vh = in.byte() % (max_h + 1);
    if (make_view(parent, x, y, vw, vh, &w.view) != &w.view) std::abort();
}

raster *pick(world &w, input &in, bool allow_none) {
    switch (in.byte() % (allow_none ? 4 : 3)) {
    case 0: return &w.a;
    case 1: return &w.b;
    case 2: return &w.view;
    default: return nullptr;
    }
}

void check(world &w) {
    if (std::memcmp(w.arena.data(), w.shadow.data(), arena_size) != 0) {
        for (size_t i = 0; i < arena_size; ++i)
            if ((w.arena[i] ^ w.shadow[i]) & ~w.allowed[i]) std::abort();
        std::memcpy(w.shadow.data(), w.arena.data(), arena_size);
    }
    if (draw_target != w.expected_target) std::abort();
    if (target_stack.count != w.expected_count) std::abort();
    for (int i = 0; i < w.expected_count; ++i)
        if (target_stack.slot[i] != w.expected_stack[i]) std::abort();
    if (dirty_rect.valid) {
        if (dirty_rect.min_x < 0 || dirty_rect.min_x > dirty_rect.max_x || dirty_rect.max_x >= SCREEN_WIDTH)
            std::abort();
        if (dirty_rect.min_y < 0 || dirty_rect.min_y > dirty_rect.max_y || dirty_rect.max_y >= SCREEN_HEIGHT)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input in{data, size};
    world w;
    for (size_t i = 0; i < arena_size; ++i) w.arena[i] = static_cast<uint8_t>(i * 131 + 7);
    w.a = place(w, in, guard);
    w.b = place(w, in, arena_size / 2);
    remake_view(w, in);
    w.shadow = w.arena;

    // Raster a plays the screen, so the dirty rectangle is exercised too.
    physical_screen = w.a;
    draw_target = &w.a;
    target_stack.count = 0;
    dirty_rect.valid = 0;
    view_origin = vur_point{0, 0};
    select_color(3);
    w.expected_target = &w.a;

    for (int step = 0; step < 400 && in.left; ++step) {
        uint8_t op = in.byte();
        switch (op % 16) {
        case 0: select_color(in.byte() % 2 ? in.byte() % 5 : in.value()); break;
        case 1: { int x = in.value(), y = in.value(); plot(x, y); break; }
        case 2: { int x = in.value(), y = in.value(), c = in.value(); plot_color(x, y, c); break; }
        case 3: { int x = in.value(), y = in.value(); plot_quiet(x, y); break; }
        case 4: {
            int x = in.value(), y = in.value();
            int v = read_pixel(x, y);
            if (v < 0 || v > 3) std::abort();
            break;
        }
        case 5: { int x0 = in.value(), y0 = in.value(), x1 = in.value(), y1 = in.value(); draw_line(x0, y0, x1, y1); break; }
        case 6: { int xa = in.value(), xb = in.value(), y = in.value(); draw_span(xa, xb, y); break; }
        case 7: clear_target(); break;
        case 8: { int x = in.value(), y = in.value(), bw = in.value(), bh = in.value(); draw_box(x, y, bw, bh); break; }
        case 9: { int x = in.value(), y = in.value(), bw = in.value(), bh = in.value(); fill_box(x, y, bw, bh); break; }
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
