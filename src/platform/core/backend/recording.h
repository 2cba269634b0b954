// recording.h -- VUR_RECORD: the input of a run in a GTK window, written as a
// script that plays back to the same codes on the headless backend.
//
// The core reports every input event it has queued for a window (backend_input.cpp);
// while a recording runs, each becomes script text that is written to the file
// at once, so that a crash keeps the steps so far.  What is written:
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

namespace vur_platform {

// The script text of a run, event by event: each call returns what is to be
// appended to the file.  A text step is left open (no line end) while typing
// goes on, so that its characters are written as they come.
struct script_recording {
    bool text_open = false; // "text ..." written, its line not ended
    int held_blanks = 0;    // blanks typed after it, not yet written
    bool button_down = false;

    std::string key_down(const key_event &k);
    std::string typed(const std::string &utf8);
    std::string pointer(pointer_kind kind, int x, int y);
    std::string menu(int id);
    std::string close();
    // Ends an open text step (and writes the blanks held after it).
    std::string end_text();
};

// Called as the GTK backend opens: with VUR_RECORD=FILE, creates FILE (an
// existing one only with VUR_RECORD_REPLACE=1) and records from then on.  A file
// that cannot be created ends the process with status 2 and a message.
void start_recording_if_asked();

// From backend_input.cpp, for each event queued (any thread); nothing without a recording.
void record_key_down(const key_event &k);
void record_text_cp932(const unsigned char *bytes, size_t count);
void record_pointer(pointer_kind kind, int x, int y);
void record_menu(int id);
void record_close();

} // namespace vur_platform
