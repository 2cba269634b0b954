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

struct upright_run {
    glyph_shape shape[2]; // single-byte codes, double-byte codes
    bool has_target;      // a draw target with pixels
    glyph_row_target target;
    int64_t row_bytes; // bytes of a target row that hold its pixels
};

// Reads the current font settings, draw target and colour.
void start_upright_run(upright_run &run);

// draw_char(x, y, code) with what run holds, but the scratch's bytes may still
// be pending in the platform's batch.
void draw_upright(const upright_run &run, int x, int y, unsigned code);

// Ends the characters drawn with draw_upright: the scratch then holds the last.
void end_upright_run();
