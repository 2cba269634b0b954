// script_hooks.h -- what the core calls of the script tooling: it starts the
// player or a recording as a program's backend opens, reports every input event
// it queues to the recording, and lets the files being written finish as the
// process's end begins.  Nothing else of the tooling is the core's business.
#pragma once

#include "platform/core/backend.h"

#include <string>

namespace vur_script {

// As the backend of a program opens (never in a run a test drives).  With the
// headless backend: VUR_SCRIPT's steps start on a thread of their own, before the
// program runs; a script that cannot be parsed ends the process there with
// status 2 and a message naming the bad step.  With a window system: VUR_RECORD
// creates its file (an existing one only with VUR_RECORD_REPLACE=1) and records
// from then on; a file that cannot be made ends the process with status 2.
void start_script_if_any();
void start_recording_if_asked();

// For each input event queued (any thread); each does nothing without a
// recording.  recording_runs lets the caller skip converting text for nobody.
bool recording_runs();
void record_key_down(const vur_platform::key_event &k);
void record_text(const std::string &utf8);
void record_pointer(vur_platform::pointer_kind kind, int x, int y);
void record_menu(int id);
void record_close();

// The process is ending (its last window is gone, or exit was called): waits at
// most a few seconds for the files a script step is writing, then removes any
// temporary file left; no step writes a file afterwards.
void finish_file_writes();

} // namespace vur_script
