// context.cpp -- the process-wide drawing context, raster records and views, the
// target stack, colour selection and the dirty rectangle of the screen.
#include "raster/last_error.h"
#include "raster/raster_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Whether a view of width x height at (x, y) addresses only the parent's pixels:
// it starts on the byte of column x, so its columns are 4*floor(x/4) onwards.  A
// view of no pixels may start anywhere up to the parent's far edges.
bool view_fits(const raster *parent, int x, int y, int width, int height) {
    int64_t columns = width > 0 ? width : 0, rows = height > 0 ? height : 0;
    return x >= 0 && y >= 0 && (static_cast<int64_t>(x) & ~int64_t(3)) + columns <= parent->width &&
           static_cast<int64_t>(y) + rows <= parent->height;
}

} // namespace

extern "C" {

raster physical_screen = {};
raster *draw_target = nullptr;
vur_target_stack target_stack = {};
int32_t current_color = 0;
uint8_t fill_byte = 0;
const uint32_t color_bytes[4] = {0x00000000u, 0x55555555u, 0xAAAAAAAAu, 0xFFFFFFFFu};
vur_dirty_rect dirty_rect = {};
vur_point view_origin = {0, 0};

raster *create_raster(int width, int height, uint8_t *pixels) {
    if (width < 0 || height < 0) {
        vur_raster::set_last_error("cannot create a raster of %d x %d: a size is negative", width, height);
        return nullptr;
    }
    int64_t stride = (static_cast<int64_t>(width) + 3) / 4;
    // Both factors are below 2^31, so the product fits; refuse what no
    // allocation could ever hold rather than let a size wrap.
    uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX)) {
        vur_raster::set_last_error("cannot create a raster of %d x %d: too large for memory", width, height);
        return nullptr;
    }

    uint8_t *buffer = pixels;
    uint32_t flags = RASTER_OWNS_RECORD;
    if (!buffer) {
        // At least one byte, so that an empty raster still has a buffer of its own.
        buffer = static_cast<uint8_t *>(std::calloc(bytes ? static_cast<size_t>(bytes) : 1, 1));
        if (!buffer) {
            vur_raster::set_last_error("cannot create a raster of %d x %d: out of memory", width, height);
            return nullptr;
        }
        flags |= RASTER_OWNS_PIXELS;
    } else if (bytes) {
        std::memset(buffer, 0, static_cast<size_t>(bytes));
    }

    raster *r = static_cast<raster *>(std::malloc(sizeof(raster)));
    if (!r) {
        if (flags & RASTER_OWNS_PIXELS) std::free(buffer);
        vur_raster::set_last_error("cannot create a raster of %d x %d: out of memory", width, height);
        return nullptr;
    }
    r->flags = flags;
    r->stride = static_cast<int32_t>(stride);
    r->width = width;
    r->height = height;
    r->pixels = buffer;
    return r;
}

raster *make_view(raster *parent, int x, int y, int width, int height, raster *record) {
    if (!parent) parent = draw_target;
    if (!parent) {
        vur_raster::set_last_error("cannot make a view: no parent and no draw target");
        return nullptr;
    }
    if (!view_fits(parent, x, y, width, height)) {
        vur_raster::set_last_error(
            "cannot make a view of %d x %d at (%d, %d): it reaches outside its parent of %d x %d", width, height, x, y,
            static_cast<int>(parent->width), static_cast<int>(parent->height));
        return nullptr;
    }
    raster *v = record;
    uint32_t flags = 0;
    if (!v) {
        v = static_cast<raster *>(std::malloc(sizeof(raster)));
        if (!v) {
            vur_raster::set_last_error("cannot make a view: out of memory");
            return nullptr;
        }
        flags = RASTER_OWNS_RECORD;
    }
    v->flags = flags;
    v->stride = parent->stride;
    v->width = width;
    v->height = height;
    v->pixels = parent->pixels + static_cast<ptrdiff_t>(y) * parent->stride + (x >> 2);
    return v;
}

void destroy_raster(raster *r) {
    if (!r) return;
    if (r->flags & RASTER_OWNS_PIXELS) std::free(r->pixels);
    if (r->flags & RASTER_OWNS_RECORD) std::free(r);
}

raster *push_target(raster *r) {
    raster *previous = draw_target;
    if (target_stack.count >= 0 && target_stack.count < TARGET_STACK_DEPTH)
        target_stack.slot[target_stack.count++] = previous;
    draw_target = r;
    return previous;
}

raster *pop_target(void) {
    if (target_stack.count > 0 && target_stack.count <= TARGET_STACK_DEPTH)
        draw_target = target_stack.slot[--target_stack.count];
    return draw_target;
}

void select_color(int color) {
    current_color = color;
    fill_byte = static_cast<uint8_t>(color_bytes[color & 3]);
}

void mark_dirty(int x, int y) { vur_raster::mark_dirty_as_given(x, y); }

} // extern "C"

namespace vur_raster {
namespace {

// What a dirty report needs of the context, read once for both corners of a
// rectangle: the target's stride and where the screen's bytes lie from the
// target's first byte.
struct dirty_context {
    int64_t stride, low, high;
    int64_t width, height; // the target's
    // The screen lies within 2^61 bytes of the target (any two buffers of one
    // process do): then a point's offset from the target that does not fit in
    // 64 bits lies far outside the screen, and one that fits is compared as it is.
    bool near;
    __int128 wide_low, wide_high;

    // False when there is no target or no screen: then no report does anything.
    bool load() {
        const raster *t = draw_target;
        if (!t || !physical_screen.pixels) return false;
        stride = t->stride;
        width = t->width;
        height = t->height;
        wide_low = static_cast<__int128>(reinterpret_cast<intptr_t>(physical_screen.pixels)) -
                   reinterpret_cast<intptr_t>(t->pixels);
        wide_high = wide_low + static_cast<__int128>(physical_screen.stride) * physical_screen.height;
        constexpr __int128 limit = static_cast<__int128>(1) << 61;
        near = wide_low > -limit && wide_low < limit && wide_high > -limit && wide_high < limit;
        low = static_cast<int64_t>(wide_low);
        high = static_cast<int64_t>(wide_high);
        return true;
    }

    // Whether the point's byte address, whether or not the point lies in the
    // target, is one of the screen's, computed so that no coordinate can wrap it
    // onto the screen's memory.
    bool on_screen(int64_t x, int64_t y) const {
        if (near) {
            int64_t offset;
            if (__builtin_mul_overflow(y, stride, &offset) || __builtin_add_overflow(offset, x >> 2, &offset))
                return false;
            return offset >= low && offset < high;
        }
        __int128 offset = static_cast<__int128>(y) * stride + (x >> 2);
        return offset >= wide_low && offset < wide_high;
    }

    // Adds the point, on the screen's memory, to r.
    void report(int64_t x, int64_t y, vur_dirty_rect &r) const {
        if (!on_screen(x, y)) return;
        add(x, y, r);
    }

    // A drawing operation's report: a point off the screen's memory is first
    // clamped into the target, whose pixels are the only ones the operation can
    // have set, so that a corner above, below or beyond a target on the screen
    // still reaches the rectangle instead of being dropped.  Clamping each
    // corner of a box into the target keeps every set pixel inside the box.
    void report_drawn(int64_t x, int64_t y, vur_dirty_rect &r) const {
        if (on_screen(x, y)) {
            add(x, y, r);
            return;
        }
        if (width <= 0 || height <= 0) return;
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        if (on_screen(x, y)) add(x, y, r);
    }

    // Adds a point accepted by the memory test, moved by view_origin and clamped
    // into the screen.
    void add(int64_t x, int64_t y, vur_dirty_rect &r) const {
        x += view_origin.x;
        y += view_origin.y;
        int32_t px = static_cast<int32_t>(x < 0 ? 0 : x > SCREEN_WIDTH - 1 ? SCREEN_WIDTH - 1 : x);
        int32_t py = static_cast<int32_t>(y < 0 ? 0 : y > SCREEN_HEIGHT - 1 ? SCREEN_HEIGHT - 1 : y);
        if (!r.valid) {
            r.min_x = r.max_x = px;
            r.min_y = r.max_y = py;
            r.valid = 1;
            return;
        }
        if (px < r.min_x) r.min_x = px;
        if (px > r.max_x) r.max_x = px;
        if (py < r.min_y) r.min_y = py;
        if (py > r.max_y) r.max_y = py;
    }
};

} // namespace

void mark_dirty_as_given(int64_t x, int64_t y) {
    dirty_context c;
    if (!c.load()) return;
    vur_dirty_rect r = dirty_rect;
    c.report(x, y, r);
    dirty_rect = r;
}

void mark_dirty64(int64_t x, int64_t y) {
    dirty_context c;
    if (!c.load()) return;
    vur_dirty_rect r = dirty_rect;
    c.report_drawn(x, y, r);
    dirty_rect = r;
}

bool dirty_reports_alike() {
    dirty_context c;
    if (!c.load()) return true;
    const raster *t = draw_target;
    if (t->width <= 0 || t->height <= 0) return true;
    if (!c.near) return false;
    // The bytes of the points inside lie between the rows' first and last bytes.
    const int64_t last_column = (static_cast<int64_t>(t->width) - 1) >> 2;
    const int64_t last_row = (static_cast<int64_t>(t->height) - 1) * t->stride;
    const int64_t lo = last_row < 0 ? last_row : 0, hi = (last_row > 0 ? last_row : 0) + last_column;
    return (lo >= c.low && hi < c.high) || hi < c.low || lo >= c.high;
}

void mark_dirty_corners64(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    dirty_context c;
    if (!c.load()) return;
    vur_dirty_rect r = dirty_rect;
    c.report_drawn(x0, y0, r);
    c.report_drawn(x1, y1, r);
    dirty_rect = r;
}

} // namespace vur_raster
