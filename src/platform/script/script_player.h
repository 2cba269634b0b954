// script_player.h -- plays a parsed VUR_SCRIPT against the program's window.
#pragma once

#include "platform/script/script.h"

#include <vector>

namespace vur_script {

// The exit status of a program whose expect step did not hold.
enum { EXPECT_FAILED_STATUS = 3 };

// Plays the steps in order on the calling thread; returns after the last one or
// once the window is gone.  An expect step that does not hold ends the process
// with EXPECT_FAILED_STATUS.
void play_script(const std::vector<step> &steps);

// The settings beside a script: VUR_EXPECT_WRITE ("missing" writes a missing
// reference from the window, "all" also replaces one that differs),
// VUR_SCRIPT_TIME (wall, virtual or skip: the clock the program's time follows) and
// VUR_SCRIPT_PATIENCE (tenths of a second, 1 to 36000: how long a step waits for
// the program to be idle).  false (with *why) for a value that is neither.
bool script_settings_ok(std::string *why);

// VUR_SCRIPT_TIME is virtual or skip: the program's clock is to be the script's
// (vur_headless::use_virtual_clock) from before main runs.
bool script_uses_virtual_time();

} // namespace vur_script
