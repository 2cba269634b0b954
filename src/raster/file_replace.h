// file_replace.h -- writing a file so that a failure never costs the file that
// was there: the bytes go to a new file beside the target, which is renamed over
// the target only once everything has been written and closed.
//
// Errors come back as errno values and a step, so that the caller reports them
// its own way (save_raster through perror).
#pragma once

#include <cstddef>

namespace vur_raster {

// Where a failure happened: opening (the target cannot be written at all, or
// nothing can be created beside it) or writing (a write, the close or the final
// rename failed; the target is as it was).
enum class replace_step { none, open, write };

// The names are the C library's allocations (an allocation that fails is an
// open failure with ENOMEM, never an exception through the C interface).
struct file_replacement {
    char *target = nullptr;    // the file that is replaced: the end of a link to one
    char *temporary = nullptr; // the new file beside it; none once renamed or removed
    int fd = -1;               // open on temporary, or on target itself when in_place
    bool in_place = false;     // target is a device or a FIFO: written directly, never removed
};

// Opens the new file for `name`.  A regular file or no file at all: a file of
// its own in the same folder, mode 0644 less the umask (or the old file's
// permissions when there is one).  A device or a FIFO is written in place, since
// a rename would put a file where it was.  A folder, a file that may not be
// written, or a place where nothing can be created fail with replace_step::open
// and errno set; nothing is created then.
replace_step replace_begin(file_replacement &f, const char *name);

// Writes all n bytes, resuming after a partial write, so that a write cut short
// reports the system's reason (ENOSPC, EFBIG) from the next attempt; EIO only
// when the system gave none.
bool replace_write(file_replacement &f, const void *data, size_t n);

// Closes the new file and renames it over the target.  false with errno set when
// either fails; replace_abandon then removes the new file.
bool replace_commit(file_replacement &f);

// After a failure: closes and removes the new file, keeping the target (and
// errno) as they were.
void replace_abandon(file_replacement &f);

// Releases the names, after replace_commit or replace_abandon (or a failed
// replace_begin).
void replace_end(file_replacement &f);

} // namespace vur_raster
