// held_keys.h -- which keys the window saw held: kept on the window thread from
// its key messages, read by key_is_down on any thread.
#pragma once

#include "platform/win32.h"

extern "C" {

// Follows a message to the main window: a key-down (an auto-repeat too) holds its
// key, a key-up releases it, and WM_KILLFOCUS releases every key, since the
// window sees no key-up for a key released while another window has the focus.
// Other messages change nothing.
void note_key_message(UINT message, WPARAM wparam, LPARAM lparam);

} // extern "C"
