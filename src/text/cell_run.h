// cell_run.h -- characters written into the cells of one line of a text window
// at once, the way the text windows write them one by one.
#pragma once

#include <stddef.h>

// For each character of the Shift_JIS text (length bytes, cut by the lead-byte
// rule; a lead byte at the end is a character with trail byte 0), its cell
// filled with colour `background` unless transparent, as fill_box fills it,
// then the character drawn as draw_char draws it: the cell `advance` columns
// wide (full_advance for a double-byte code, half of it otherwise) and
// cell_height rows high from the pen, which starts at (x, y); `width` is the
// sum of the cells' widths.  The dirty
// report and the pixels are those of the fills and draws one by one.  Only
// for a run whose cells lie wholly inside the draw target: false, with nothing
// drawn, for any other.
bool draw_cell_run(int x, int y, const char *text, size_t length, int width, int full_advance, int cell_height,
                   int background, bool transparent);
