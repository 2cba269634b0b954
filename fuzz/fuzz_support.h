// fuzz_support.h -- what several fuzzers share: a reader that turns the fuzzer's
// bytes into choices and values, and small rasters in one guarded arena with the
// checks that calls on them changed only their own pixels and left the dirty
// rectangle on the screen.
#pragma once

#include <vur.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz_support {

// Reads the fuzzer's bytes as a stream of choices and values; zeros once it ends.
struct reader {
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
    // Mostly a small value from -16 to small_span - 17, sometimes any 32-bit
    // value or an extreme one.
    int value(int small_span = 64) {
        uint8_t kind = byte();
        switch (kind % 8) {
        case 0: return static_cast<int>(word());
        case 1: return kind & 8 ? INT32_MIN : INT32_MAX;
        case 2: return static_cast<int>(static_cast<int16_t>(byte() << 8 | byte()));
        default: return static_cast<int>(byte() % small_span) - 16;
        }
    }
};

// Rasters a and b and a view of one of them, all in `arena`.  `allowed` holds the
// pixel bits the rasters own; `shadow` is the arena as the last check saw it.
struct guarded_rasters {
    explicit guarded_rasters(size_t size) : arena(size), shadow(size), allowed(size, 0) {}
    std::vector<uint8_t> arena, shadow, allowed;
    raster a{}, b{}, view{};
};

inline void allow_pixels(guarded_rasters &w, const raster &r) {
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            size_t at =
                static_cast<size_t>(r.pixels + static_cast<std::ptrdiff_t>(y) * r.stride + (x >> 2) - w.arena.data());
            w.allowed[at] |= static_cast<uint8_t>(3u << (2 * (x & 3)));
        }
}

// A raster of up to max_width x max_height pixels at `offset` in the arena; its
// rows may be up to max_extra_stride - 1 bytes further apart than its width needs.
inline raster place(guarded_rasters &w, reader &in, size_t offset, int max_width, int max_height,
                    int max_extra_stride) {
    int width = in.byte() % (max_width + 1), height = in.byte() % (max_height + 1);
    int stride = (width + 3) / 4 + in.byte() % max_extra_stride;
    raster r{0, stride, width, height, w.arena.data() + offset};
    allow_pixels(w, r);
    return r;
}

// A view that lies inside its parent, as views must.
inline void remake_view(guarded_rasters &w, reader &in) {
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

// a, b, the view, or (when allowed) none.
inline raster *pick(guarded_rasters &w, reader &in, bool allow_none) {
    switch (in.byte() % (allow_none ? 4 : 3)) {
    case 0: return &w.a;
    case 1: return &w.b;
    case 2: return &w.view;
    default: return nullptr;
    }
}

// Starts a run: the arena filled with a pattern, a placed after a guard and b in
// the middle, a view of one of them; a plays the screen, so that the dirty
// rectangle is exercised too, and is the draw target, in colour 3, with no dirty
// rectangle, no pushed target and no view origin.
inline void set_up(guarded_rasters &w, reader &in, int max_width, int max_height, int max_extra_stride) {
    const size_t guard = 64;
    for (size_t i = 0; i < w.arena.size(); ++i) w.arena[i] = static_cast<uint8_t>(i * 131 + 7);
    w.a = place(w, in, guard, max_width, max_height, max_extra_stride);
    w.b = place(w, in, w.arena.size() / 2, max_width, max_height, max_extra_stride);
    remake_view(w, in);
    w.shadow = w.arena;

    physical_screen = w.a;
    draw_target = &w.a;
    target_stack.count = 0;
    dirty_rect.valid = 0;
    view_origin = vur_point{0, 0};
    select_color(3);
}

// Stops the run if a bit outside the rasters' pixels changed since the last
// check, then takes the arena as it is now.  Compares eight bytes at a time: this
// runs after every call.  It is the harness's own loop over its own arena, so it
// is left out of the coverage the fuzzer traces and of the address checks (they
// would cost more than the calls checked).
#if defined(__clang__)
__attribute__((no_sanitize("coverage", "address")))
#endif
inline void
check_only_own_pixels_changed(guarded_rasters &w) {
    const uint8_t *now = w.arena.data(), *before = w.shadow.data(), *allowed = w.allowed.data();
    const size_t size = w.arena.size();
    uint64_t stray = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t n, b, a;
        std::memcpy(&n, now + i, 8);
        std::memcpy(&b, before + i, 8);
        std::memcpy(&a, allowed + i, 8);
        stray |= (n ^ b) & ~a;
    }
    for (; i < size; ++i) stray |= static_cast<uint8_t>((now[i] ^ before[i]) & ~allowed[i]);
    if (stray) std::abort();
    std::memcpy(w.shadow.data(), now, size);
}

// Stops the run if the dirty rectangle is marked but does not lie on the screen.
inline void check_dirty_rect_on_screen() {
    if (!dirty_rect.valid) return;
    if (dirty_rect.min_x < 0 || dirty_rect.min_x > dirty_rect.max_x || dirty_rect.max_x >= SCREEN_WIDTH) std::abort();
    if (dirty_rect.min_y < 0 || dirty_rect.min_y > dirty_rect.max_y || dirty_rect.max_y >= SCREEN_HEIGHT) std::abort();
}

} // namespace fuzz_support
