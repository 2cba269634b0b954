// pointer.h -- the pointer messages and the highlight of a pressed button region.
#pragma once

#include "platform/win32.h"

#include <vur.h>

extern "C" {

extern bool button_down;
extern region *pressed_region;
extern bool highlight_on;

void highlight_region(region *r, int off);
// Applies, on the application thread, highlight inversions that the window
// thread recorded while the application was drawing.
void apply_pending_highlights(void);
LRESULT on_left_button_down(HWND window, LPARAM lparam);
LRESULT on_left_button_up(LPARAM lparam);
LRESULT on_mouse_move(LPARAM lparam);

} // extern "C"
