// window_writing.cpp -- writing into a text window at its cursor: Shift_JIS text
// (print_in_window) and rectangles of rasters (put_raster_in_window).  Both flow
// left to right and line to line, keep the line as high as the tallest thing on
// it and scroll the inner area up by just the missing rows; each keeps its own
// rules for the break, the line height, the scroll and the cell background.
#include "encoding/lead_byte.h"
#include "text/cell_run.h"
#include "textwin/window_area.h"
#include "textwin/written_cursor.h"

#include <vur.h>

#include <stdint.h>

using namespace vur_textwin;

namespace {

int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t inner_inset(const text_window *w) { return (w->flags & TW_MARGIN) ? 4 : 0; }

// The number of rows to scroll so that a thing `tall` rows high fits below
// cursor_y, or 0.  Scrolling by the whole height or more whitens everything, so
// the amount is limited to the height.
int32_t rows_missing(int32_t cursor_y, int32_t tall, int32_t inner_height) {
    int64_t missing = static_cast<int64_t>(cursor_y) + tall - inner_height;
    if (missing <= 0) return 0;
    if (missing > inner_height) missing = inner_height > 0 ? inner_height : 0;
    return static_cast<int32_t>(missing);
}

// The view column of cursor column x: the area's drawing is shifted right by its
// offset (0..3).  A cursor at the very end of the int range saturates instead of
// wrapping; such a column lies far outside any view either way.
int32_t view_column(int32_t x, const window_area &area) {
    int64_t column = static_cast<int64_t>(x) + area.offset;
    return column > INT32_MAX ? INT32_MAX : static_cast<int32_t>(column);
}

void paint_cell(int32_t x, int32_t y, int32_t w, int32_t h, int32_t color) {
    int32_t kept = current_color;
    select_color(color);
    fill_box(x, y, w, h);
    select_color(kept);
}

} // namespace

extern "C" {

void print_in_window(text_window *w, const char *text, int transparent) {
    if (!w || !text) return;
    window_area area;
    if (!open_area(area, w, inner_inset(w))) return;
    const int32_t lh = font_state.window_line_height;
    const int32_t full_advance = font_state.window_char_advance;
    const int32_t iw = area.width;
    const int32_t ih = area.height;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    bool runs = true; // false once a run was refused: the rest goes cell by cell
    while (*p) {
        const unsigned char *first = p;
        unsigned code = *p++;
        int32_t advance;
        if (is_lead_byte(static_cast<unsigned char>(code))) {
            unsigned trail = *p;
            if (trail) ++p;
            code = code * 256 + trail;
            advance = full_advance;
        } else {
            advance = full_advance / 2;
        }

        if (static_cast<int64_t>(w->cursor_x) + advance > iw || code == 10) {
            w->cursor_x = 0;
            w->line_height = max32(w->line_height, lh);
            w->cursor_y = static_cast<int32_t>(static_cast<int64_t>(w->cursor_y) + w->line_height);
            w->line_height = 0;
        }
        if (code < 32) continue;

        int32_t missing = rows_missing(w->cursor_y, lh, ih);
        if (static_cast<int64_t>(w->cursor_y) + lh > ih) {
            scroll_columns(area.offset, iw, ih, missing);
            w->cursor_y = static_cast<int32_t>(static_cast<int64_t>(ih) - lh);
        }
        const int32_t cell_height = max32(w->line_height, lh);
        // This character and those after it that stay on the line go in as one
        // run when they lie inside the area, as they mostly do.
        const unsigned char *end = p;
        int64_t run_end = static_cast<int64_t>(w->cursor_x) + advance;
        while (runs && *end >= 32) {
            const bool pair = is_lead_byte(*end);
            const int32_t next = pair ? full_advance : full_advance / 2;
            if (run_end + next > iw) break;
            end += pair && end[1] ? 2 : 1;
            run_end += next;
        }
        if (runs && draw_cell_run(view_column(w->cursor_x, area), w->cursor_y, reinterpret_cast<const char *>(first),
                                  static_cast<size_t>(end - first), static_cast<int>(run_end - w->cursor_x),
                                  full_advance, cell_height, w->background, transparent != 0)) {
            if (!transparent) select_color(current_color); // as paint_cell leaves it
            w->cursor_x = static_cast<int32_t>(run_end);
            w->line_height = max32(w->line_height, lh);
            p = end;
            continue;
        }
        runs = false;
        if (!transparent) paint_cell(view_column(w->cursor_x, area), w->cursor_y, advance, cell_height, w->background);
        draw_char(view_column(w->cursor_x, area), w->cursor_y, code);
        w->cursor_x = static_cast<int32_t>(static_cast<int64_t>(w->cursor_x) + advance);
        w->line_height = max32(w->line_height, lh);
    }
    close_area(area);
    note_written(w);
}

void put_raster_in_window(text_window *w, raster *src, int sx, int sy, int sw, int sh, uint32_t mode) {
    if (!w || !src) return;
    window_area area;
    if (!open_area(area, w, inner_inset(w))) return;
    const int32_t iw = area.width;
    const int32_t ih = area.height;
    if (sw < 0) sw = static_cast<int32_t>(static_cast<int64_t>(src->width) - sx);
    if (sh < 0) sh = static_cast<int32_t>(static_cast<int64_t>(src->height) - sy);
    if (sw > iw) sw = iw;
    if (sh > ih) sh = ih;

    if (static_cast<int64_t>(w->cursor_x) + sw > iw) {
        w->cursor_x = 0;
        w->cursor_y = static_cast<int32_t>(static_cast<int64_t>(w->cursor_y) + w->line_height);
        w->line_height = 0;
    }
    w->line_height = max32(w->line_height, sh);
    if (static_cast<int64_t>(w->cursor_y) + sh > ih) {
        scroll_columns(area.offset, iw, ih, rows_missing(w->cursor_y, sh, ih));
        w->cursor_y = static_cast<int32_t>(static_cast<int64_t>(ih) - sh);
    }
    if (mode == 0 && sh < w->line_height)
        paint_cell(view_column(w->cursor_x, area), w->cursor_y, sw, w->line_height, 0);
    blit(nullptr, view_column(w->cursor_x, area), w->cursor_y, src, sx, sy, sw, sh, mode);
    w->cursor_x = static_cast<int32_t>(static_cast<int64_t>(w->cursor_x) + sw);
    close_area(area);
    note_written(w);
}

} // extern "C"
