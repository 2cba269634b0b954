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

// The harness's own loops over its own buffers are left out of the coverage the
// fuzzer traces and of the sanitizers' checks: they are not what is explored, and
// instrumented they cost more than the calls they check.
#if defined(__clang__)
#define FUZZ_SUPPORT_UNTRACED __attribute__((no_sanitize("coverage", "address", "undefined")))
#else
#define FUZZ_SUPPORT_UNTRACED
#endif

// Reads the fuzzer's bytes as a stream of choices and values; zeros once it ends.
// Its branches stay traced: inlined into each call site, they tell the fuzzer
// which kind of value (small, extreme, any) each argument got.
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
// pixel bits the rasters own; `shadow` is the arena as the last check saw it;
// `pattern` is what every run starts the arena from.  Made once per process and
// reset by each run's set_up, so that a run pays for no allocation.
struct guarded_rasters {
    explicit guarded_rasters(size_t size) : arena(size), shadow(size), allowed(size, 0), pattern(size) {
        for (size_t i = 0; i < size; ++i) pattern[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    std::vector<uint8_t> arena, shadow, allowed, pattern;
    raster a{}, b{}, view{};
};

// Marks r's pixels as its own: a row's whole bytes at once, and the low pixels of
// its last byte when the width is not a multiple of four.
FUZZ_SUPPORT_UNTRACED inline void allow_pixels(guarded_rasters &w, const raster &r) {
    const size_t whole = static_cast<size_t>(r.width) / 4;
    const uint8_t last = static_cast<uint8_t>((1u << (2 * (r.width & 3))) - 1);
    uint8_t *allowed = w.allowed.data();
    for (int y = 0; y < r.height; ++y) {
        size_t at = static_cast<size_t>(r.pixels + static_cast<std::ptrdiff_t>(y) * r.stride - w.arena.data());
        for (size_t i = 0; i < whole; ++i) allowed[at + i] = 0xFF;
        if (last) allowed[at + whole] |= last;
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

// Starts a run: the arena as the pattern left it, a placed after a guard and b in
// the middle, a view of one of them; a plays the screen, so that the dirty
// rectangle is exercised too, and is the draw target, in colour 3, with no dirty
// rectangle, no pushed target and no view origin.
inline void set_up(guarded_rasters &w, reader &in, int max_width, int max_height, int max_extra_stride) {
    const size_t guard = 64;
    std::memcpy(w.arena.data(), w.pattern.data(), w.arena.size());
    std::memset(w.allowed.data(), 0, w.allowed.size());
    w.a = place(w, in, guard, max_width, max_height, max_extra_stride);
    w.b = place(w, in, w.arena.size() / 2, max_width, max_height, max_extra_stride);
    remake_view(w, in);
    std::memcpy(w.shadow.data(), w.arena.data(), w.arena.size());

    physical_screen = w.a;
    draw_target = &w.a;
    target_stack.count = 0;
    dirty_rect.valid = 0;
    view_origin = vur_point{0, 0};
    select_color(3);
}

// Stops the run if a bit outside the rasters' pixels changed since the last
// check, then takes the arena as it is now.  This runs after every call, so it
// compares sixteen bytes at a time (left untraced, the compiler vectorizes it).
FUZZ_SUPPORT_UNTRACED inline void check_only_own_pixels_changed(guarded_rasters &w) {
    const uint8_t *now = w.arena.data(), *before = w.shadow.data(), *allowed = w.allowed.data();
    const size_t size = w.arena.size();
    uint8_t stray = 0;
    for (size_t i = 0; i < size; ++i) stray |= static_cast<uint8_t>((now[i] ^ before[i]) & ~allowed[i]);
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
