// window_area.cpp -- opening and closing the view through which a text window
// draws, with the screen offset of its parent and the left-edge keeping that lets
// windows lie at any x.
#include "textwin/window_area.h"

#include <stdlib.h>

namespace vur_textwin {

bool lies_on_screen(const raster *r) {
    // A stride of 0 has to be refused here, because screen_offset_of divides by it once this test
    // has passed.
    if (!r || !physical_screen.pixels || physical_screen.stride <= 0 || physical_screen.height <= 0) return false;
    uintptr_t first = reinterpret_cast<uintptr_t>(physical_screen.pixels);
    uintptr_t end =
        first + static_cast<uintptr_t>(physical_screen.stride) * static_cast<uintptr_t>(physical_screen.height);
    uintptr_t p = reinterpret_cast<uintptr_t>(r->pixels);
    // Only the address of the raster's first pixel is compared, as an integer, so a raster with
    // null pixels counts as off the screen.
    return p >= first && p < end;
}

vur_point screen_offset_of(const raster *r) {
    vur_point at = {0, 0};
    if (!lies_on_screen(r)) return at;
    uintptr_t first = reinterpret_cast<uintptr_t>(physical_screen.pixels);
    uintptr_t p = reinterpret_cast<uintptr_t>(r->pixels);
    uintptr_t bytes = p - first;
    at.y = static_cast<int32_t>(bytes / static_cast<uintptr_t>(physical_screen.stride));
    // Four pixels share a byte. With a stride of 160, a distance of 1605 bytes gives y = 10 and a
    // remainder of 5, so x = 20.
    at.x = static_cast<int32_t>(bytes % static_cast<uintptr_t>(physical_screen.stride)) * 4;
    return at;
}

bool window_fits(const raster *parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && static_cast<int64_t>(x) + width <= parent->width &&
           static_cast<int64_t>(y) + height <= parent->height;
}

bool open_area(window_area &area, const text_window *w, int32_t inset) {
    raster *parent = w->parent ? w->parent : draw_target;
    if (!parent || !window_fits(parent, w->x, w->y, w->width, w->height)) return false;
    int64_t left = static_cast<int64_t>(w->x) + inset;
    int64_t top = static_cast<int64_t>(w->y) + inset;
    area.width = static_cast<int32_t>(static_cast<int64_t>(w->width) - 2 * inset);
    area.height = static_cast<int32_t>(static_cast<int64_t>(w->height) - 2 * inset);
    area.offset = static_cast<int32_t>(left & 3);
    area.kept = nullptr;
    if (area.offset > 0 && area.height > 0) {
        if (area.height <= static_cast<int32_t>(sizeof area.kept_inline)) {
            area.kept = area.kept_inline;
        } else {
            area.kept = static_cast<uint8_t *>(malloc(static_cast<size_t>(area.height)));
            if (!area.kept) return false;
        }
    }

    // The view's record is filled in here rather than by make_view: the inner area
    // of a window narrower or lower than its margins starts beyond the window, a
    // view of no pixels that make_view would refuse when the window ends at the
    // parent's edge.
    area.view.flags = 0;
    area.view.stride = parent->stride;
    area.view.width = area.width + area.offset;
    area.view.height = area.height;
    area.view.pixels = parent->pixels + static_cast<ptrdiff_t>(top) * parent->stride + (left >> 2);
    vur_point parent_at = screen_offset_of(parent);
    view_origin.x = static_cast<int32_t>(left - area.offset) + parent_at.x;
    view_origin.y = static_cast<int32_t>(top) + parent_at.y;
    area.visit = vur_raster::begin_target_visit(&area.view);

    if (area.kept) {
        for (int32_t row = 0; row < area.height; ++row)
            area.kept[row] = area.view.pixels[static_cast<intptr_t>(row) * area.view.stride];
    }
    return true;
}

void close_area(window_area &area) {
    if (area.kept) {
        // The low 2*offset bits of a row's first byte are the parent's pixels just
        // left of the area.
        uint8_t mask = static_cast<uint8_t>((1u << (2 * area.offset)) - 1u);
        for (int32_t row = 0; row < area.height; ++row) {
            uint8_t &b = area.view.pixels[static_cast<intptr_t>(row) * area.view.stride];
            b = static_cast<uint8_t>((b & ~mask) | (area.kept[row] & mask));
        }
        // Only a copy taller than kept_inline came from malloc.
        if (area.kept != area.kept_inline) free(area.kept);
        area.kept = nullptr;
    }
    vur_raster::end_target_visit(area.visit);
    view_origin.x = 0;
    view_origin.y = 0;
}

void scroll_columns(int32_t left, int32_t width, int32_t height, int32_t n) {
    // With height 100 and n 16, rows 16..99 move to 0..83 and rows 84..99 are filled. The 64-bit
    // difference keeps a negative n from overflowing.
    int64_t kept_rows = static_cast<int64_t>(height) - n;
    if (kept_rows < INT32_MIN) kept_rows = INT32_MIN;
    if (kept_rows > INT32_MAX) kept_rows = INT32_MAX;
    int32_t rows = static_cast<int32_t>(kept_rows);
    blit(nullptr, left, 0, nullptr, left, n, width, rows, 0);
    // fill_box paints in the current colour, so the caller's is put back afterwards.
    int32_t color = current_color;
    select_color(0);
    fill_box(left, rows, width, n);
    select_color(color);
}

} // namespace vur_textwin
