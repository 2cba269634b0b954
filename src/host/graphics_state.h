// graphics_state.h -- the host's screen copy and glyph scratch, shared with the
// glyph renderer.
//
// init_graphics creates them on the application thread; WM_DESTROY releases them.
// glyph drawing renders one character into glyph_scratch through glyph_dc and reads
// its pixel bytes (row r, column c at glyph_bits[r * GLYPH_SCRATCH_WIDTH + c]).
// Until init_graphics has run, glyph_dc and glyph_bits are none; code that draws
// text without a window (tests, benchmarks, fuzzers) calls make_glyph_scratch.
#pragma once

#include "platform/win32.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

extern HBITMAP screen_bitmap;  // 640 x 240, 8 bits a pixel, grey palette, top-down
extern uint8_t *screen_bits;   // its pixel memory, 640 bytes a row
extern HDC screen_dc;          // memory DC holding screen_bitmap
extern HBITMAP glyph_scratch;  // 32 x 32, 8 bits a pixel, grey palette, top-down
extern uint8_t *glyph_bits;    // its pixel memory, 32 bytes a row
extern HDC glyph_dc;           // memory DC holding glyph_scratch

// Makes glyph_dc compatible with `like` (NULL: with the screen) and glyph_scratch
// selected into it, unless glyph_dc exists already.  On failure glyph_bits stays
// none.
void make_glyph_scratch(HDC like);

#ifdef __cplusplus
}
#endif
