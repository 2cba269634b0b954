// recording.h -- VUR_RECORD: the input of a run in a GTK window, written as a
// script that plays back to the same codes on the headless backend.
//
// The core reports every input event it has queued for a window
// (script_hooks.h); while a recording runs, each becomes script text that is written to the file
// at once, into the new file beside the target that takes the target's place as
// the process ends (files/whole_file.h), so that a crash keeps the steps so far
// in that file.  What is written:
//   keys that give a code (special keys, control characters, with their Shift+
//   and Ctrl+ prefixes) as `key` steps; typed characters as `text` steps in UTF-8
//   (a character that a text step cannot hold, such as ';' or a blank at its
//   edge, as a `char` step); presses, releases and the moves between them (a
//   move without the button changes nothing and is left out); menu commands; the
//   close.  Keys that give nothing (modifiers alone, Alt combinations, F10, a
//   key whose character arrives as text) are left out.
#pragma once

#include "platform/core/backend.h"

#include <cstddef>
#include <string>

namespace vur_script {

// The script text of a run, event by event: each call returns what is to be
// appended to the file.  A text step is left open (no line end) while typing
// goes on, so that its characters are written as they come.
struct script_recording {
    bool text_open = false; // "text ..." written, its line not ended
    int held_blanks = 0;    // blanks typed after it, not yet written
    bool button_down = false;

    std::string key_down(const vur_platform::key_event &k);
    std::string typed(const std::string &utf8);
    std::string pointer(vur_platform::pointer_kind kind, int x, int y);
    std::string menu(int id);
    std::string close();
    // Ends an open text step (and writes the blanks held after it).
    std::string end_text();
};

// Ends the recording and puts its file in place (once; the process's end and
// exit call it).
void finish_recording();

} // namespace vur_script
