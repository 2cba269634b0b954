// font_state.cpp -- the font settings and string drawing along one line.
//
// set_font only records the size and style; every character drawn afterwards
// reads them.  draw_string's bytes are cut into characters by the lead-byte
// rule, and the pen advances by the settings alone, never by a glyph's shape.
// The string's characters share the font, the target and the colour: worked out
// once (glyph_copy.h), each character then drawn as draw_char draws it.
#include <vur.h>

#include "text/glyph_copy.h"

vur_font_state font_state;

void set_font(int size, int style) {
    font_state.font_height = size;
    font_state.char_advance = size;
    font_state.full_glyph_width = size;
    font_state.half_glyph_width = size / 2;
    font_state.font_style = style;
    font_state.window_line_height = size;
    font_state.window_char_advance = size;
}

int font_advance(void) { return font_state.char_advance; }

int font_height_of(void) { return font_state.font_height; }

void draw_string(int x, int y, const char *text) {
    upright_run run;
    start_upright_run(run, y);
    draw_upright_text(run, x, text ? text : ""); // none is the empty text
    end_upright_run(run);
}
