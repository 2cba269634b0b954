// graphics_state.h -- the host's grey copy of the screen, which the paint handler
// shows, beside the text layer's glyph scratch that init_graphics makes with it.
//
// init_graphics creates them on the application thread.
#pragma once

#include "platform/win32.h"
#include "text/glyph_scratch.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

extern HBITMAP screen_bitmap; // 640 x 240, 8 bits a pixel, grey palette, top-down
extern uint8_t *screen_bits;  // its pixel memory, 640 bytes a row
extern HDC screen_dc;         // memory DC holding screen_bitmap
#ifdef __cplusplus
}
#endif
