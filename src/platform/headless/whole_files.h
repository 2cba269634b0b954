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

namespace vur_headless {

// Writes `size` bytes as the file `path` (created with mode 0666 less the umask,
// replacing what was there); false with *error saying why.
bool write_whole_file(const std::string &path, const void *data, size_t size, std::string *error);

// Brackets a step that writes files.  begin_file_writes is false once the
// process has begun to end: the step must then write nothing.
bool begin_file_writes();
void end_file_writes();

// The process is ending (the window is gone, or exit was called): waits at most
// a few seconds for the writes in progress, then removes any temporary file left.
void finish_file_writes();

} // namespace vur_headless
