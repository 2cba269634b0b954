// glyph_copy.cpp -- one character into the draw target: upright, clipped to a
// rectangle, or turned.
//
// The platform renders the character white on black into the 32 x 32 glyph
// scratch (a font created and deleted per character, as the host's GDI would);
// the copy then sets, for every lit scratch pixel, the matching target pixel.
// Upright copies take each scratch row as a bit mask and write it into the
// target row with masks (glyph_rows.h), which sets what plot_quiet per pixel
// would; the turned ones go pixel by pixel.  The masks come from the layer's
// record of what its TextOutA just painted (painted_text.h) when that record
// covers the copied cells, so the fresh scratch bytes need not be read back;
// otherwise from the scratch itself, after GdiFlush has written them.  The layer
// writes a described output's bytes only when they are needed, so draw_string
// paints the scratch about once, not once a character; every operation ends
// with GdiFlush, so that between calls the scratch holds the last character.
// Italic shifts each row right by a quarter pixel per row above the bottom one,
// rounded down; bold also sets each lit pixel's right-hand neighbour.  Each
// character then reports a box to the dirty rectangle.
//
// draw_string works out once what its characters share (upright_run): the row
// shifts, the row loop for the style and mode, and for each width of character
// the range of places where it lies wholly inside the target and where its box
// lies on the screen.  A character is then one comparison away from its row
// loop, and the boxes on the screen are gathered into one report at the end
// (the reports only widen the dirty rectangle, so one report of their union
// leaves it as the reports one by one would).
//
// Sizes above 32 copy at most 32 rows and 32 columns: the scratch has no more.
// Before init_graphics (no glyph_dc) the operations touch nothing and report
// nothing.  Positions are worked out in 64 bits, so that no argument overflows.
#include <vur.h>

#include "encoding/lead_byte.h"
#include "platform/painted_text.h"
#include "platform/win32.h"
#include "raster/raster_internal.h"
#include "text/cell_run.h"
#include "text/glyph_copy.h"
#include "text/glyph_rows.h"
#include "text/glyph_scratch.h"

#include <stdint.h>
#include <string.h>

namespace {

int clamp_to_scratch(int n, int limit) { return n < 0 ? 0 : n > limit ? limit : n; }

int to_int(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int)v; }

void plot64(int64_t x, int64_t y) {
    if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) plot_quiet((int)x, (int)y);
}

void mark64(int64_t x, int64_t y) { vur_raster::mark_dirty64(to_int(x), to_int(y)); }

// The two reports (x0, y0) then (x1, y1), as mark64 makes them; inline when
// both lie inside the target in order, the common case.
void mark_corners(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const raster *t = draw_target;
    if (t && x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 < t->width && y1 < t->height)
        vur_raster::mark_dirty_inside(x0, y0, x1, y1);
    else
        vur_raster::mark_dirty_corners64(to_int(x0), to_int(y0), to_int(x1), to_int(y1));
}

bool have_scratch() { return glyph_dc && glyph_bits; }

// Draws the character at the top-left of the scratch with TextOutA, in a font made
// for the current setting; false before init_graphics.
bool text_out_into_scratch(unsigned code) {
    if (!have_scratch()) return false;
    ++glyphs_rendered;
    HFONT font = CreateFontA(font_state.font_height, font_state.font_height / 2, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE,
                             SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             FF_MODERN | FIXED_PITCH, NULL);
    HGDIOBJ kept = SelectObject(glyph_dc, font);
    SetBkMode(glyph_dc, OPAQUE);
    SetBkColor(glyph_dc, RGB(0, 0, 0));
    SetTextColor(glyph_dc, RGB(255, 255, 255));
    if (code <= 0xFF) {
        const char one[2] = {(char)code, 0}; // what "%c" formats
        TextOutA(glyph_dc, 0, 0, one, 1);
    } else {
        const char two[2] = {(char)(code >> 8), (char)(code & 0xFF)};
        TextOutA(glyph_dc, 0, 0, two, 2);
    }
    SelectObject(glyph_dc, kept);
    DeleteObject(font);
    return true;
}

// Columns that row `row` moves right: the slant times the rows below it, rounded
// down.  Counted from the font's height, so that the bottom rows stay in place.
int64_t shift_of_row(int row, const glyph_shape &s) {
    return ((int64_t)font_state.font_height - 1 - row) * s.slant >> 8;
}

glyph_shape shape_of(unsigned code) {
    glyph_shape s;
    s.rows = clamp_to_scratch(font_state.font_height, GLYPH_SCRATCH_HEIGHT);
    s.cols =
        clamp_to_scratch(code <= 0xFF ? font_state.half_glyph_width : font_state.full_glyph_width, GLYPH_SCRATCH_WIDTH);
    s.slant = (font_state.font_style & FONT_ITALIC) ? 64 : 0;
    s.bold = (font_state.font_style & FONT_BOLD) != 0;
    s.reach = s.cols - 1 + (s.rows > 0 ? shift_of_row(0, s) : 0) + (s.bold ? 1 : 0);
    return s;
}

// Calls f(u, v) for every lit scratch pixel, top to bottom and left to right:
// u is the glyph column after the slant, v the glyph row.
template <class F>
void for_each_lit(const glyph_shape &s, F &&f) {
    for (int row = 0; row < s.rows; ++row) {
        const uint8_t *line = glyph_bits + row * GLYPH_SCRATCH_WIDTH;
        const int64_t shift = shift_of_row(row, s);
        for (int col = 0; col < s.cols; ++col) {
            if ((col & 7) == 0 && col + 8 <= s.cols) {
                uint64_t eight;
                memcpy(&eight, line + col, 8);
                if (!eight) { // eight background pixels
                    col += 7;
                    continue;
                }
            }
            if (line[col]) f(shift + col, (int64_t)row);
        }
    }
}

// The lit scratch pixels of the character just rendered, as bit rows: bit c of
// rows[r] is column c of row r, for rows first .. last - 1; the other rows of the
// glyph hold none.  Columns from cols on are not cut off.
struct lit_rows {
    const uint32_t *rows;
    int first, last;
    uint32_t read_back[GLYPH_SCRATCH_HEIGHT]; // when the scratch had to be read
};
static_assert(GLYPH_SCRATCH_HEIGHT == 32 && VUR_PAINTED_TEXT_MAX == 32, "the row loops are given 32 row words");

// Reads the lit rows back from the scratch, once GdiFlush has written it.
__attribute__((noinline)) void read_lit_rows_back(const glyph_shape &s, lit_rows &out) {
    GdiFlush();
    scratch_rows_bits(glyph_bits, s.rows, out.read_back);
    out.rows = out.read_back;
    out.first = 0;
    out.last = s.rows;
}

// From the layer's record when it covers the glyph's rows and columns at the
// scratch's corner, in inks that tell lit from background as the scratch's bytes
// do; otherwise read back from the scratch.
inline void find_lit_rows(const glyph_shape &s, lit_rows &out) {
    const vur_painted_text *p = vur_painted_text_of(glyph_dc);
    if (p && p->x == 0 && p->y == 0 && p->width >= s.cols && p->height >= s.rows && p->ink != 0 && p->background == 0) {
        out.rows = p->rows;
        out.first = p->first;
        out.last = p->first + p->count < s.rows ? p->first + p->count : s.rows;
        return;
    }
    read_lit_rows_back(s, out);
}

uint32_t column_mask(int cols) { return cols >= 32 ? ~0u : (1u << cols) - 1; }

// Writes the rows of the glyph placed with its column 0 at ox and row 0 at oy,
// clipped to the draw target and to the rectangle given.
void copy_rows(const glyph_shape &s, int64_t ox, int64_t oy, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (!draw_target || !draw_target->pixels) return;
    const glyph_row_target t = glyph_target_of(draw_target, left, top, right, bottom);
    lit_rows lit;
    find_lit_rows(s, lit);
    const uint32_t cols = column_mask(s.cols);
    int first = lit.first, last = lit.last; // inked rows whose y lies in the clip
    if (oy + first < t.clip_top) first = (int)(t.clip_top - oy < last ? t.clip_top - oy : last);
    if (oy + last > t.clip_bottom) last = (int)(t.clip_bottom - oy > first ? t.clip_bottom - oy : first);
    for (int row = first; row < last; ++row)
        write_glyph_row(t, ox + shift_of_row(row, s), oy + row,
                        glyph_row_effect(lit.rows[row] & cols, s.bold, t.invert));
}

// The box reported after a character: the corners the character's cell gives,
// widened to every pixel the slant, the bold column or the turn can set beyond
// it, so that all of them reach the window with the next refresh.
void report_box(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool any_ink, int64_t ink_x0, int64_t ink_y0,
                int64_t ink_x1, int64_t ink_y1) {
    if (any_ink) {
        if (ink_x0 < x0) x0 = ink_x0;
        if (ink_y0 < y0) y0 = ink_y0;
        if (ink_x1 > x1) x1 = ink_x1;
        if (ink_y1 > y1) y1 = ink_y1;
    }
    mark64(x0, y0);
    mark64(x1, y1);
}

bool has_ink_area(const glyph_shape &s) { return s.rows > 0 && s.cols > 0; }

} // namespace

void start_upright_run(upright_run &run, int y) {
    run.y = y;
    run.shape[0] = shape_of(0x41);
    run.shape[1] = shape_of(0x8140);
    run.pending_left = INT64_MAX, run.pending_right = run.pending_bottom = INT64_MIN;
    const int64_t top = y;
    if (run.shape[0].slant) // read by the italic row loops alone
        for (int row = 0; row < run.shape[0].rows; ++row) run.shifts[row] = shift_of_row(row, run.shape[0]);

    run.has_target = draw_target && draw_target->pixels;
    if (run.has_target) {
        run.target = glyph_target_of(draw_target, INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX);
        run.row_bytes = (run.target.width + 3) >> 2;
    }
    const glyph_row_target &t = run.target;
    // Boxes are gathered where every point inside the target is reported alike:
    // on the screen, or on a view into it or a raster apart from it.
    const raster *dt = draw_target;
    const bool on_screen = dt == &physical_screen;
    run.reports_alike = on_screen || !physical_screen.pixels || (run.has_target && vur_raster::dirty_reports_alike());
    const bool gather = physical_screen.pixels && run.reports_alike && (on_screen || run.has_target);
    static const bool fast = fast_row_spreading();
    for (int k = 0; k < 2; ++k) {
        const glyph_shape &s = run.shape[k];
        // The copy: every row from its first byte on, eight bytes of it, inside.
        // The row loops report the columns they set as bits of one word, so a
        // glyph whose ink can land 64 or more columns right of its first (italic
        // at sizes in the hundreds) takes the general path.
        const bool rows_inside =
            run.has_target && has_ink_area(s) && s.reach < 64 && top >= 0 && top + s.rows <= t.height;
        run.inside_bound[k] = 0;
        if (rows_inside) {
            const int64_t by_width = t.width - s.reach, by_bytes = 4 * (run.row_bytes - 7) - shift_of_row(0, s);
            const int64_t bound = by_width < by_bytes ? by_width : by_bytes;
            run.inside_bound[k] = bound > 0 ? (uint64_t)bound : 0;
            run.rows_inside[k] = rows_inside_writer(s.cols, s.bold, s.slant != 0, t.invert, fast);
            run.inside[k] = inside_rows{t.pixels + top * t.stride, t.stride, uint64_t(0x0101010101010101) * t.fill,
                                        column_mask(s.cols), run.shifts};
        }
        run.edge_bound[k] = 0;
        if (rows_inside && s.cols + (s.bold ? 1 : 0) + 3 <= 32 && run.row_bytes >= 8 && t.width > s.reach)
            run.edge_bound[k] = (uint64_t)(t.width - s.reach);
        // The report: the cell's corners, widened to the ink's reach.
        int64_t right = (int64_t)font_state.char_advance - 1, bottom = top + font_state.font_height - 1;
        if (has_ink_area(s)) {
            if (s.reach > right) right = s.reach;
            if (top + s.rows - 1 > bottom) bottom = top + s.rows - 1;
        }
        run.box_right[k] = right;
        run.box_bottom[k] = bottom;
        run.box_bound[k] = 0;
        if (gather && right >= 0 && top >= 0 && top <= bottom && bottom < dt->height) {
            const int64_t columns = dt->width < 4 * int64_t(dt->stride) ? dt->width : 4 * int64_t(dt->stride);
            run.box_bound[k] = columns - right > 0 ? (uint64_t)(columns - right) : 0;
        }
    }
}

uint64_t glyphs_rendered;

namespace {

// The rows of a glyph inside the target (edge_bound) whose rows may hold
// fewer than eight bytes from its first: the eight bytes read and written end
// at the row's last byte, the pixels moved along, so no byte past the row is
// touched.  Returns the columns set, as the row loops do.
uint64_t write_rows_near_end(const upright_run &run, const glyph_shape &s, const lit_rows &lit, int64_t left) {
    const glyph_row_target &t = run.target;
    const uint32_t cols = column_mask(s.cols);
    const uint64_t fill8 = uint64_t(0x0101010101010101) * t.fill;
    uint8_t *const top_row = t.pixels + (int64_t)run.y * t.stride;
    uint64_t set = 0;
    for (int row = lit.first; row < lit.last; ++row) {
        const uint64_t bits = glyph_row_effect(lit.rows[row] & cols, s.bold, t.invert);
        if (!bits) continue;
        const int64_t shift = s.slant ? run.shifts[row] : 0, x0 = left + shift;
        set |= bits << shift;
        int64_t at = x0 >> 2;
        uint64_t mask = glyph_rows_detail::spread32(uint32_t(bits << (x0 & 3)));
        const int64_t back = at + 8 - run.row_bytes;
        if (back > 0) at -= back, mask <<= 8 * back;
        uint8_t *out = top_row + row * t.stride + at;
        uint64_t eight;
        memcpy(&eight, out, 8);
        eight = t.invert ? eight ^ mask : (eight & ~mask) | (fill8 & mask);
        memcpy(out, &eight, 8);
    }
    return set;
}

// Whether a glyph whose column 0 lands at left can set a pixel of the target:
// its ink lies in columns left .. left + reach and the run's rows.
inline bool can_reach_target(const upright_run &run, const glyph_shape &s, int64_t left) {
    const glyph_row_target &t = run.target;
    return run.has_target && has_ink_area(s) && left + s.reach >= 0 && left < t.width && (int64_t)run.y + s.rows > 0 &&
           run.y < t.height;
}

// One character of the run: rendered, copied, and its box reported or gathered.
// A character that cannot set a pixel of the target is not rendered (its box is
// still reported, as it does not depend on the ink), unless it is the run's
// last, which the scratch must hold afterwards: so a string's cost does not grow
// with the font size beyond the characters that land on the target.  With
// `reach`, it receives a column at or right of every pixel the character set
// in the target (INT64_MIN when it set none).
__attribute__((always_inline)) inline void draw_upright(upright_run &run, int x, unsigned code, bool last,
                                                        int64_t *reach = nullptr) {
    code &= 0xFFFF;
    const int k = code > 0xFF;
    const glyph_shape &s = run.shape[k];
    const int64_t left = (int64_t)x + 1, top = run.y;
    if (reach) *reach = INT64_MIN;
    if ((uint64_t)left < run.inside_bound[k]) {
        if (!text_out_into_scratch(code)) return;
        lit_rows lit;
        find_lit_rows(s, lit);
        const uint64_t set = run.rows_inside[k](run.inside[k], lit.rows, lit.first, lit.last, left);
        if (reach && set) *reach = left + (63 - __builtin_clzll(set));
    } else if ((uint64_t)left < run.edge_bound[k]) {
        if (!text_out_into_scratch(code)) return;
        lit_rows lit;
        find_lit_rows(s, lit);
        const uint64_t set = write_rows_near_end(run, s, lit, left);
        if (reach && set) *reach = left + (63 - __builtin_clzll(set));
    } else if (!last && !can_reach_target(run, s, left)) {
        if (!have_scratch()) return; // as text_out_into_scratch: nothing drawn, nothing reported
    } else if (!text_out_into_scratch(code)) {
        return;
    } else if (run.has_target && has_ink_area(s)) {
        if (reach) *reach = left + s.reach;
        const glyph_row_target &t = run.target;
        lit_rows lit;
        find_lit_rows(s, lit);
        const uint32_t cols = column_mask(s.cols);
        for (int row = lit.first; row < lit.last; ++row) {
            const uint32_t bits = lit.rows[row] & cols;
            if (bits)
                write_glyph_row(t, left + shift_of_row(row, s), top + row, glyph_row_effect(bits, s.bold, t.invert));
        }
    }
    const int64_t right = left + run.box_right[k], bottom = run.box_bottom[k];
    if ((uint64_t)left < run.box_bound[k]) {
        run.pending_left = left < run.pending_left ? left : run.pending_left;
        run.pending_right = right > run.pending_right ? right : run.pending_right;
        run.pending_bottom = bottom > run.pending_bottom ? bottom : run.pending_bottom;
    } else {
        mark_corners(left, top, right, bottom);
    }
}

} // namespace

void draw_upright_text(upright_run &run, int x, const char *text) {
    const unsigned char *p = (const unsigned char *)text;
    // Unsigned sums: a string run far off the screen wraps instead of overflowing.
    unsigned pen = (unsigned)x;
    const unsigned full = (unsigned)font_state.char_advance, half = (unsigned)(font_state.char_advance / 2);
    while (*p) {
        if (is_lead_byte(*p)) {
            const unsigned char trail = p[1];
            draw_upright(run, (int)pen, (unsigned)*p << 8 | trail, !trail || !p[2]);
            pen += full;
            if (!trail) break; // the terminator served as the trail byte
            p += 2;
        } else {
            draw_upright(run, (int)pen, *p, !p[1]);
            pen += half;
            p += 1;
        }
    }
}

namespace {

// Fills columns x .. x + w - 1 (inside the target, w >= 1) of `rows` rows from
// top_row on with the colour byte `colour`, as fill_box does: one read and
// write of eight bytes a row where the row holds eight bytes from the first.
inline void fill_cell(uint8_t *top_row, int64_t stride, int64_t row_bytes, int64_t x, int64_t w, int rows,
                      uint8_t colour) {
    uint8_t *at = top_row + (x >> 2);
    const int64_t first = x & 3, end = first + w; // pixels from at's first on
    if (end <= 32 && (x >> 2) + 8 <= row_bytes) {
        const uint64_t mask =
            (end == 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * end)) - 1) & ~((uint64_t(1) << (2 * first)) - 1);
        const uint64_t paint = uint64_t(0x0101010101010101) * colour & mask;
        for (int r = 0; r < rows; ++r, at += stride) {
            uint64_t eight;
            memcpy(&eight, at, 8);
            eight = (eight & ~mask) | paint;
            memcpy(at, &eight, 8);
        }
        return;
    }
    const int64_t bytes = (end + 3) >> 2;
    const uint8_t left = uint8_t(0xFF << (2 * first)), right = uint8_t(0xFF >> (2 * ((4 - (end & 3)) & 3)));
    for (int r = 0; r < rows; ++r, at += stride) {
        if (bytes == 1) {
            const uint8_t m = left & right;
            at[0] = uint8_t((at[0] & ~m) | (colour & m));
            continue;
        }
        at[0] = uint8_t((at[0] & ~left) | (colour & left));
        memset(at + 1, colour, size_t(bytes - 2));
        at[bytes - 1] = uint8_t((at[bytes - 1] & ~right) | (colour & right));
    }
}

} // namespace

bool draw_cell_run(int x, int y, const char *text, size_t length, int width, int full_advance, int cell_height,
                   int background, bool transparent) {
    const raster *t = draw_target;
    const int half_advance = full_advance / 2;
    if (!have_scratch() || !t || !t->pixels || !text || !length || half_advance < 1 || cell_height < 1 ||
        (!transparent && (background < 0 || background > 3)))
        return false;
    if (x < 0 || y < 0 || int64_t(x) + width > t->width || int64_t(y) + cell_height > t->height) return false;
    upright_run run;
    start_upright_run(run, y);
    if (!transparent && !run.reports_alike) return false; // the cells' reports are gathered

    const int64_t stride = t->stride, row_bytes = (int64_t(t->width) + 3) >> 2;
    uint8_t *const top_row = t->pixels + int64_t(y) * stride;
    const uint8_t colour = uint8_t(color_bytes[background & 3]);
    // All the cells are filled first, and a cell again just before its
    // character only when the ink of those before it may have reached it: what
    // filling each cell just before its character leaves, as ink only ever
    // lands right of where its cell starts.
    if (!transparent) fill_cell(top_row, stride, row_bytes, x, width, cell_height, colour);
    int64_t pen = x, reach = INT64_MIN;
    for (size_t i = 0; i < length;) {
        const unsigned char b = (unsigned char)text[i];
        const bool pair = is_lead_byte(b);
        const unsigned code = pair ? unsigned(b) << 8 | (i + 1 < length ? (unsigned char)text[i + 1] : 0u) : b;
        const int advance = pair ? full_advance : half_advance;
        const size_t bytes = pair ? 2 : 1;
        if (transparent) {
            draw_upright(run, int(pen), code, i + bytes >= length);
        } else {
            if (pen <= reach) fill_cell(top_row, stride, row_bytes, pen, advance, cell_height, colour);
            int64_t reached;
            draw_upright(run, int(pen), code, i + bytes >= length, &reached);
            reach = reached > reach ? reached : reach;
        }
        pen += advance;
        i += bytes;
    }
    if (!transparent) {
        // The cells' reports, one box: they lie inside the target.
        run.pending_left = run.pending_left < x ? run.pending_left : x;
        run.pending_right = run.pending_right > pen - 1 ? run.pending_right : pen - 1;
        run.pending_bottom =
            run.pending_bottom > int64_t(y) + cell_height - 1 ? run.pending_bottom : int64_t(y) + cell_height - 1;
    }
    end_upright_run(run);
    return true;
}

void end_upright_run(upright_run &run) {
    if (run.pending_left <= run.pending_right)
        vur_raster::mark_dirty_inside(run.pending_left, run.y, run.pending_right, run.pending_bottom);
    GdiFlush();
}

void draw_char(int x, int y, unsigned code) {
    upright_run run;
    start_upright_run(run, y);
    draw_upright(run, x, code, true);
    end_upright_run(run);
}

void draw_char_clipped(int x, int y, unsigned code, int left, int top, int right, int bottom) {
    code &= 0xFFFF;
    if (!text_out_into_scratch(code)) return;
    GdiFlush();
    const glyph_shape s = shape_of(code);
    const int64_t ox = (int64_t)x + 1, oy = y;
    // Each pixel, the bold one included, is kept when it lies in the rectangle.
    copy_rows(s, ox, oy, left, top, right, bottom);
    mark64(left, top);
    mark64((int64_t)right - 1, (int64_t)bottom - 1);
}

void draw_char_rotated(int x, int y, unsigned code, int direction) {
    code &= 0xFFFF;
    if (!text_out_into_scratch(code)) return;
    GdiFlush(); // the turns read the scratch's bytes
    const glyph_shape s = shape_of(code);
    const int64_t ox = direction == 2 ? (int64_t)x : (int64_t)x + 1, oy = y;
    const int64_t advance = font_state.char_advance, height = font_state.font_height;
    // Glyph columns 0..reach and rows 0..rows-1 can hold ink (bold included).
    const int64_t reach = s.reach, last_row = s.rows - 1;
    int64_t ink_x0, ink_y0, ink_x1, ink_y1;
    switch (direction) {
    case 1: // the glyph's top faces left
        for_each_lit(s, [&](int64_t u, int64_t v) {
            plot64(ox + v, oy + advance - u);
            if (s.bold) plot64(ox + v, oy + advance - u - 1);
        });
        ink_x0 = ox, ink_x1 = ox + last_row, ink_y0 = oy + advance - reach, ink_y1 = oy + advance;
        break;
    case 2: // upside down
        for_each_lit(s, [&](int64_t u, int64_t v) {
            plot64(ox + advance - u, oy + height - v);
            if (s.bold) plot64(ox + advance - u - 1, oy + height - v);
        });
        ink_x0 = ox + advance - reach, ink_x1 = ox + advance, ink_y0 = oy + height - last_row, ink_y1 = oy + height;
        break;
    case 3: // the glyph's top faces right
        for_each_lit(s, [&](int64_t u, int64_t v) {
            plot64(ox + height - v, oy + u);
            if (s.bold) plot64(ox + height - v, oy + u + 1);
        });
        ink_x0 = ox + height - last_row, ink_x1 = ox + height, ink_y0 = oy, ink_y1 = oy + reach;
        break;
    default:
        copy_rows(s, ox, oy, INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX);
        ink_x0 = ox, ink_x1 = ox + reach, ink_y0 = oy, ink_y1 = oy + last_row;
        break;
    }
    report_box(ox, oy, ox + advance - 1, oy + height - 1, has_ink_area(s), ink_x0, ink_y0, ink_x1, ink_y1);
}
