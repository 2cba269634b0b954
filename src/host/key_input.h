// key_input.h -- the key and character messages, and the timer that ends a timed wait
// for a key.
#pragma once

#include "platform/win32.h"

extern "C" {

enum { WAIT_TIMER_ID = 200 };

// Whether a key of this virtual-key code gives key codes (the key table).
bool gives_key_code(unsigned vk);

LRESULT on_key_down(WPARAM wparam, LPARAM lparam);
LRESULT on_char(WPARAM wparam);
LRESULT on_timer(WPARAM wparam);

} // extern "C"
