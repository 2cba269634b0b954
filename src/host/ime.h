// ime.h -- what the host itself does with the main window's input method: it
// tells it where the program writes, so that its candidate window opens there.
#pragma once

// Gives the input context of main_window the cursor of the text window written
// last (textwin/text_cursor.h), or the default place when there is none, when
// that changed since the last call.  Application thread (refresh_screen).
void place_composition_window();
