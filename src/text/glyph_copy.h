// glyph_copy.h -- the upright copy of characters that share one font setting,
// draw target and colour, as draw_string draws them: what they share is worked
// out once for the string, and each character still renders and copies as
// draw_char does.
#pragma once

#include "text/glyph_rows.h"

#include <stdint.h>

// What the copy works on for one character.
struct glyph_shape {
    int rows;  // scratch rows copied
    int cols;  // scratch columns copied
    int slant; // 8.8 fixed point: 64 is a quarter pixel per row
    bool bold;
    int64_t reach; // largest glyph column a lit pixel can land on, slant and bold included
};

// What the characters of one string share: the font, the target, the colour
// and the line.  Which characters lie wholly inside the target (so that their
// rows go in without clipping) and which dirty reports need no clipping is known
// from where each starts, by one comparison against a bound worked out here.
struct upright_run {
    glyph_shape shape[2]; // single-byte codes, double-byte codes
    int y;                // the line's top
    bool has_target;      // a draw target with pixels
    bool reports_alike;   // every point inside the target is reported alike (dirty_reports_alike)
    glyph_row_target target;
    int64_t row_bytes; // bytes of a target row that hold its pixels

    // A glyph whose column 0 lands at left, 0 <= left < inside_bound[k], lies
    // inside the target and its rows go in with rows_inside[k].
    uint64_t inside_bound[2];
    // One whose column 0 lands at left, 0 <= left < edge_bound[k], lies inside
    // the target too, but near its rows' end: its rows go in by
    // write_rows_near_end.
    uint64_t edge_bound[2];
    write_rows_inside_fn rows_inside[2];
    inside_rows inside[2];
    int64_t shifts[GLYPH_SCRATCH_HEIGHT]; // italic: the columns each row moves right

    // A character's box, left .. left + box_right[k] by y .. box_bottom[k], whose
    // left lies below box_bound[k], lies on the screen and is reported by
    // widening `pending` (none while pending_left > pending_right; the reports
    // only widen the dirty rectangle, so the order of the union does not
    // matter); the rest are reported one by one.
    uint64_t box_bound[2];
    int64_t box_right[2], box_bottom[2];
    int64_t pending_left, pending_right, pending_bottom;
};

// How many characters the copy has had the platform render, for tests that
// check which characters cost a rendering.
extern uint64_t glyphs_rendered;

// Reads the current font settings, draw target and colour for a line at y.
void start_upright_run(upright_run &run, int y);

// The characters of the Shift_JIS text, cut by the lead-byte rule, each drawn
// as draw_char draws it with the pen from x on, advancing by the settings; but
// the scratch's bytes may still be pending in the platform's batch and the dirty
// report of the characters on the screen waits for end_upright_run.
void draw_upright_text(upright_run &run, int x, const char *text);

// Ends the characters drawn with draw_upright_text: their dirty report is made, and
// the scratch then holds the last.
void end_upright_run(upright_run &run);
