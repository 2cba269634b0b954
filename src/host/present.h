// present.h -- showing the screen in the main window: the grey copy of the screen
// (graphics_state.h), the paint handler and the presentation of a changed part.
#pragma once

#include "host/graphics_state.h"
#include "platform/win32.h"

#include <atomic>

extern "C" {

void present_rect(int x0, int y0, int x1, int y1);
LRESULT on_paint(HWND window);

} // extern "C"

// Set as the last step of init_graphics (release); read by the paint handler and
// present_rect (acquire).
extern std::atomic<bool> screen_ready;
