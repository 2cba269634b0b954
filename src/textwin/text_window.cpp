// text_window.cpp -- the text window lifecycle: opening (with an optional copy of
// what lies under the window), closing (putting that copy back), clearing with
// the background colour and the frame, the cursor and colour setters, and
// scroll_up, which the writing operations use to scroll an inner area.
#include "raster/last_error.h"
#include "textwin/window_area.h"
#include "textwin/written_cursor.h"

#include <vur.h>

#include <stdlib.h>

using namespace vur_textwin;

extern "C" {

text_window *open_text_window(raster *parent, int x, int y, int width, int height, unsigned flags) {
    raster *source = parent ? parent : draw_target;
    if (source && !window_fits(source, x, y, width, height)) {
        vur_raster::set_last_error(
            "cannot open a text window of %d x %d at (%d, %d): it does not lie inside its parent of %d x %d", width,
            height, x, y, static_cast<int>(source->width), static_cast<int>(source->height));
        return nullptr;
    }
    text_window *w = static_cast<text_window *>(malloc(sizeof(text_window)));
    if (!w) {
        vur_raster::set_last_error("cannot open a text window: out of memory");
        return nullptr;
    }
    w->parent = parent;
    w->saved_background = nullptr;
    w->flags = flags;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->cursor_x = 0;
    w->cursor_y = 0;
    w->line_height = 0;
    w->background = 0;
    if (flags & TW_SAVE_BACKGROUND) {
        raster *saved = create_raster(width, height, nullptr);
        if (!saved) {
            free(w);
            return nullptr;
        }
        if (source) blit(saved, 0, 0, source, x, y, width, height, 0);
        w->saved_background = saved;
    }
    return w;
}

void close_text_window(text_window *w) {
    if (!w) return;
    forget_window(w);
    if (w->saved_background) {
        raster *dest = w->parent ? w->parent : draw_target;
        if (dest) {
            // blit reports in the parent's coordinates; a parent that is a view
            // into the screen is placed by its own offset.
            view_origin = screen_offset_of(dest);
            blit(dest, w->x, w->y, w->saved_background, 0, 0, w->width, w->height, 0);
            view_origin.x = 0;
            view_origin.y = 0;
        }
        destroy_raster(w->saved_background);
    }
    free(w);
}

void clear_text_window(text_window *w) {
    if (!w) return;
    window_area area;
    if (!open_area(area, w, 0)) return;
    int32_t color = current_color;
    select_color(w->background);
    if (area.offset == 0) {
        clear_target();
    } else {
        // Same columns as the whole-byte clear of a window at a multiple of 4:
        // all but the last width mod 4.
        int32_t whole = area.width > 0 ? area.width / 4 * 4 : 0;
        if (whole > 0) fill_box(area.offset, 0, whole, area.height);
        mark_dirty(area.offset, 0);
        mark_dirty(area.offset + area.width - 1, area.height - 1);
    }
    if ((w->flags & (TW_MARGIN | TW_FRAME)) == (TW_MARGIN | TW_FRAME)) {
        select_color(3);
        draw_box(area.offset + 2, 2, area.width - 4, area.height - 4);
    }
    select_color(color);
    close_area(area);
}

void locate_cursor(text_window *w, int x, int y) {
    if (!w) return;
    w->cursor_x = x;
    w->cursor_y = y;
    w->line_height = 0;
    note_cursor_moved(w);
}

void set_window_color(text_window *w, int c) {
    if (!w) return;
    w->background = c;
}

void scroll_up(raster *r, int n) {
    if (!r || !draw_target) return;
    scroll_columns(0, r->width, r->height, n);
}

} // extern "C"
