// glyph_scratch.h -- the 32 x 32 grey bitmap that characters are rendered into
// before they are copied into the draw target, and the grey DIB sections it and
// the host's screen copy are made of.
//
// The host's init_graphics makes the scratch on the application thread, and it
// lives as long as the process.  A character is rendered into glyph_scratch through glyph_dc and its
// pixel bytes are read back (row r, column c at glyph_bits[r * GLYPH_SCRATCH_WIDTH
// + c]).  Until then glyph_dc and glyph_bits are none; code that draws text without
// a window (tests, benchmarks, fuzzers) calls make_glyph_scratch itself.
#pragma once

#include "platform/win32.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

extern HBITMAP glyph_scratch; // 32 x 32, 8 bits a pixel, grey palette, top-down
extern uint8_t *glyph_bits;   // its pixel memory, 32 bytes a row
extern HDC glyph_dc;          // memory DC holding glyph_scratch

// Makes glyph_dc compatible with `like` (NULL: with the screen) and glyph_scratch
// selected into it, unless glyph_dc exists already.  On failure glyph_bits stays
// none.
void make_glyph_scratch(HDC like);

// Creates a top-down 8-bit DIB section on `dc` whose palette entry i is grey i;
// its pixel memory goes to *bits (none on failure).
HBITMAP create_grey_bitmap(HDC dc, int width, int height, uint8_t **bits);

#ifdef __cplusplus
}
#endif
