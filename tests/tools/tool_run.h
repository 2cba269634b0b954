// tool_run.h -- runs the converter in a folder as a child process and collects
// what it said.
#pragma once

#include "support/child_process.h"

#include <string>
#include <vector>

using tool_result = test_support::child_result;

// file_size_limit > 0 caps the size of any file the child writes, so that a
// write fails part way as on a full disk.  A child that blocks is ended after a
// minute.
inline tool_result run_tool(const std::string &work_dir, const std::vector<std::string> &args,
                            long file_size_limit = 0) {
    std::vector<std::string> argv = {VUR_QIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::child_options options;
    options.folder = work_dir;
    options.file_size_limit = file_size_limit;
    return test_support::run_child(argv, options);
}

// The same with `input` sent to the child's standard input through a pipe.
inline tool_result run_tool_with_input(const std::string &work_dir, const std::vector<std::string> &args,
                                       const std::string &input) {
    std::vector<std::string> argv = {VUR_QIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::child_options options;
    options.folder = work_dir;
    options.send_input = true;
    options.input = input;
    return test_support::run_child(argv, options);
}
