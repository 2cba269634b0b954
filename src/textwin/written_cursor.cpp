// written_cursor.cpp -- the record behind text_cursor.h: which window was written
// last and where its cursor lies on the screen.  Windows on rasters that are not
// the screen's memory are not shown, so writing into them leaves the record as it
// was.
#include "textwin/written_cursor.h"
#include "textwin/text_cursor.h"
#include "textwin/window_area.h"

#include <vur.h>

namespace vur_textwin {
namespace {

const text_window *last_written = nullptr;
screen_cursor last_place = {};

int32_t clamp(int64_t v, int64_t low, int64_t high) {
    return static_cast<int32_t>(v < low ? low : v > high ? high : v);
}

} // namespace

void note_written(const text_window *w) {
    const raster *parent = w->parent ? w->parent : draw_target;
    if (!lies_on_screen(parent)) return;
    vur_point at = screen_offset_of(parent);
    int64_t inset = (w->flags & TW_MARGIN) ? 4 : 0;
    int64_t left = int64_t(at.x) + w->x + inset;
    int64_t top = int64_t(at.y) + w->y + inset;
    int64_t right = int64_t(at.x) + w->x + w->width - inset;
    int64_t bottom = int64_t(at.y) + w->y + w->height - inset;
    // The line's height so far, or the font's for a line not yet begun.
    int64_t tall = w->line_height > 0 ? w->line_height : font_state.window_line_height;
    if (tall < 1) tall = 1;
    screen_cursor place;
    place.valid = true;
    place.right = clamp(right, 1, SCREEN_WIDTH);
    place.x = clamp(left + w->cursor_x, 0, place.right - 1);
    place.top = clamp(top + w->cursor_y, 0, SCREEN_HEIGHT - 1);
    // The line ends at the inner area's bottom; the cell is at least a pixel high
    // and stays on the screen.
    int64_t line_end = top + w->cursor_y + tall;
    if (line_end > bottom) line_end = bottom;
    place.bottom = clamp(line_end, place.top + 1, SCREEN_HEIGHT);
    last_written = w;
    last_place = place;
}

void note_cursor_moved(const text_window *w) {
    if (w == last_written) note_written(w);
}

void forget_window(const text_window *w) {
    if (w != last_written) return;
    last_written = nullptr;
    last_place.valid = false;
}

screen_cursor written_cursor() { return last_place; }

} // namespace vur_textwin
