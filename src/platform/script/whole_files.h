// whole_files.h -- the files a script writes (snaps, the pictures of a failed
// expect, new references), each whole or absent, through the library's one
// writer (files/whole_file.h): its rule for links, devices, pipes and
// permissions is the one save_raster follows.
//
// The end of the process waits for a write in progress (for a bounded time) and
// removes the temporary file of one that could not finish (finish_file_writes,
// in script_hooks.h).
#pragma once

#include <cstddef>
#include <string>

namespace vur_script {

// Writes `size` bytes as the file `path` (a new one gets mode 0666 less the
// umask); false with *error saying why.
bool write_whole_file(const std::string &path, const void *data, size_t size, std::string *error);

// Brackets a step that writes files.  begin_file_writes is false once the
// process has begun to end: the step must then write nothing.
bool begin_file_writes();
void end_file_writes();

} // namespace vur_script
