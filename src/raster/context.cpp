// context.cpp -- the process-wide drawing context, raster records and views, the
// target stack, colour selection and the dirty rectangle of the screen.
#include "raster/raster_internal.h"

#include <cstdlib>
#include <cstring>

extern "C" {

raster physical_screen = {0, 0, 0, 0, nullptr};
raster *draw_target = nullptr;
vur_target_stack target_stack = {{nullptr}, 0};
int32_t current_color = 0;
uint8_t fill_byte = 0;
const uint32_t color_bytes[4] = {0x00000000u, 0x55555555u, 0xAAAAAAAAu, 0xFFFFFFFFu};
vur_dirty_rect dirty_rect = {0, 0, 0, 0, 0};
vur_point view_origin = {0, 0};

raster *create_raster(int width, int height, uint8_t *pixels) {
    if (width < 0 || height < 0) return nullptr;
    int64_t stride = (static_cast<int64_t>(width) + 3) / 4;
    // Both factors are below 2^31, so the product fits; refuse what no
    // allocation could ever hold rather than let a size wrap.
    uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX)) return nullptr;

    uint8_t *buffer = pixels;
    uint32_t flags = RASTER_OWNS_RECORD;
    if (!buffer) {
        // At least one byte, so that an empty raster still has a buffer of its own.
        buffer = static_cast<uint8_t *>(std::calloc(bytes ? static_cast<size_t>(bytes) : 1, 1));
        if (!buffer) return nullptr;
        flags |= RASTER_OWNS_PIXELS;
    } else if (bytes) {
        std::memset(buffer, 0, static_cast<size_t>(bytes));
    }

    raster *r = static_cast<raster *>(std::malloc(sizeof(raster)));
    if (!r) {
        if (flags & RASTER_OWNS_PIXELS) std::free(buffer);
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
    if (!parent) return nullptr;
    raster *v = record;
    uint32_t flags = 0;
    if (!v) {
        v = static_cast<raster *>(std::malloc(sizeof(raster)));
        if (!v) return nullptr;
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

void mark_dirty(int x, int y) { vur_raster::mark_dirty64(x, y); }

} // extern "C"

namespace vur_raster {

void mark_dirty64(int64_t x, int64_t y) {
    const raster *t = draw_target;
    if (!t || !physical_screen.pixels) return;
    // The point's byte address, whether or not the point lies in the target; in
    // 128 bits so that no coordinate can wrap it onto the screen's memory.
    __int128 address = static_cast<__int128>(reinterpret_cast<intptr_t>(t->pixels)) +
                       static_cast<__int128>(y) * t->stride + (x >> 2);
    __int128 start = reinterpret_cast<intptr_t>(physical_screen.pixels);
    __int128 end = start + static_cast<__int128>(physical_screen.stride) * physical_screen.height;
    if (address < start || address >= end) return;

    x += view_origin.x;
    y += view_origin.y;
    if (x < 0) x = 0;
    if (x > SCREEN_WIDTH - 1) x = SCREEN_WIDTH - 1;
    if (y < 0) y = 0;
    if (y > SCREEN_HEIGHT - 1) y = SCREEN_HEIGHT - 1;
    int32_t px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
    if (!dirty_rect.valid) {
        dirty_rect.min_x = dirty_rect.max_x = px;
        dirty_rect.min_y = dirty_rect.max_y = py;
        dirty_rect.valid = 1;
        return;
    }
    if (px < dirty_rect.min_x) dirty_rect.min_x = px;
    if (px > dirty_rect.max_x) dirty_rect.max_x = px;
    if (py < dirty_rect.min_y) dirty_rect.min_y = py;
    if (py > dirty_rect.max_y) dirty_rect.max_y = py;
}

} // namespace vur_raster
