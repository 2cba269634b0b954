// child_process.h -- runs a program as a child process and collects what it
// said and how it ended, for tests of whole programs.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct child_options {
    // "NAME=value" sets a variable on top of this process's environment;
    // a bare "NAME" removes one.
    std::vector<std::string> environment;
    std::string folder;      // the child's working folder; empty: this one
    bool send_input = false; // standard input: `input` through a pipe, else this one's
    std::string input;
    long file_size_limit = 0; // > 0: RLIMIT_FSIZE, a longer write fails with EFBIG
    int seconds = 60;         // then SIGALRM ends it, so a child that blocks fails the test
};

struct child_result {
    int status = -1; // exit status; -1 when it did not exit normally
    int signal = 0;  // the signal that ended it, when one did
    std::string out, err;
};

// Runs argv (argv[0] a path, or a name looked up in PATH) and waits for it.
// Its standard output and error are kept in memory, not in files.
child_result run_child(const std::vector<std::string> &argv, const child_options &options = {});

} // namespace test_support
