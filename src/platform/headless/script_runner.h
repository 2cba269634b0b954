// script_runner.h -- VUR_SCRIPT for whole programs: checked before the program
// runs, then played by the headless backend on a thread of its own.
#pragma once

namespace vur_headless {

// Called by the process entry before WinMain: when VUR_SCRIPT is set and the
// headless backend will run, a script that cannot be parsed ends the process with
// status 2 and a message naming the bad step; with the GTK backend chosen
// explicitly the script is ignored, with a note.
void refuse_bad_script();

} // namespace vur_headless
