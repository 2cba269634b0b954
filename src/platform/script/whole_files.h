// whole_files.h -- the files a script writes (snaps, the pictures of a failed
// expect, new references), each whole or absent.
//
// A file is written to a temporary name beside it and renamed over the target
// once complete, so that a reader never sees a partial picture and a failed
// write keeps the file that was there.  The end of the process waits for a write
// in progress (for a bounded time) and removes the temporary file of one that
// could not finish.
#pragma once

#include <cstddef>
#include <string>

// finish_file_writes, the end of the writes, is in script_hooks.h.

namespace vur_script {

// Writes `size` bytes as the file `path` (created with mode 0666 less the umask,
// replacing what was there); false with *error saying why.
bool write_whole_file(const std::string &path, const void *data, size_t size, std::string *error);

// Brackets a step that writes files.  begin_file_writes is false once the
// process has begun to end: the step must then write nothing.
bool begin_file_writes();
void end_file_writes();

} // namespace vur_script
