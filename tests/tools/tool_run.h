// tool_run.h -- runs the converter as a child process and collects what it said.
#pragma once

#include <string>
#include <vector>

struct tool_result {
    int status = -1; // exit status; -1 when it did not exit normally
    int signal = 0;  // the signal that ended it, when one did
    std::string out, err;
};

// file_size_limit > 0 caps the size of any file the child writes (RLIMIT_FSIZE),
// so that a write fails part way as on a full disk.  The child is ended by
// SIGALRM after a minute, so that a tool that blocks fails the test instead of
// hanging it.
tool_result run_tool(const std::string &work_dir, const std::vector<std::string> &args, long file_size_limit = 0);

// The same with `input` sent to the child's standard input through a pipe.
tool_result run_tool_with_input(const std::string &work_dir, const std::vector<std::string> &args,
                                const std::string &input);
