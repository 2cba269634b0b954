// web_input.h -- the page's input into the core: the window it goes to.
#pragma once

#include "platform/win32.h"

namespace vur_web {

// The window the page's input goes to; null once it is gone (input is dropped).
void set_input_window(HWND w);

} // namespace vur_web
