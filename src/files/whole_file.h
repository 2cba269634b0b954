/* whole_file.h -- the one way the library and its tools write a file: whole or
 * not at all, with one rule for what the name leads to.
 *
 *   - Nothing, or a regular file: the bytes go to a new file of the writer's own
 *     beside the target (a short hidden name in the same folder, created
 *     exclusively, so nothing that exists is ever opened), which is renamed over
 *     the target once everything is written and closed.  A failure keeps the old
 *     file, and a reader never sees part of a new one.  A file that is replaced
 *     keeps its permissions; it becomes the writer's own file (owner and group),
 *     and a hard link to the old file keeps the old contents.  A new file gets
 *     new_mode less the umask.
 *   - A symbolic link to a file is followed: the link stays and the file it
 *     leads to is replaced.  A link that leads nowhere is replaced by the file.
 *   - A device or a pipe (FIFO) is written directly, since a rename would put a
 *     file in its place, or refused, as the caller asks.  A pipe with no reader
 *     fails at once (ENXIO) rather than waiting for one.
 *   - A folder, or a file that may not be written, is refused.
 *
 * A new file that is not finished is removed by vur_file_remove_unfinished,
 * which the process's orderly end (and a tool's signal handler) calls, so that
 * an interrupted write leaves no temporary file.  Creating, renaming and
 * removing it happen with the thread's signals held back, so that a thread
 * stopped by a signal never leaves a file that the list does not know.
 *
 * A write beyond the file size limit (RLIMIT_FSIZE) fails with EFBIG instead of
 * ending the process by SIGXFSZ: the signal is held back around each write and
 * the one the write raised is taken away; the caller's disposition and mask
 * stay as they were.
 *
 * C linkage, for the library and for vur-qim. */
#ifndef VUR_FILES_WHOLE_FILE_H
#define VUR_FILES_WHOLE_FILE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a name that leads to a device or a pipe gets. */
typedef enum vur_file_others { VUR_FILE_WRITE_IN_PLACE, VUR_FILE_REFUSE_IN_PLACE } vur_file_others;

/* How opening went; errno says why for every failure. */
typedef enum vur_file_opening {
    VUR_FILE_OPENED = 0,
    VUR_FILE_IS_FOLDER,     /* EISDIR */
    VUR_FILE_NOT_REGULAR,   /* a device, a pipe or a socket, refused (or a socket that cannot be opened) */
    VUR_FILE_NOT_WRITABLE,  /* the target may not be written, or cannot be looked at */
    VUR_FILE_CANNOT_CREATE, /* nothing can be created beside it (or no memory: ENOMEM) */
} vur_file_opening;

/* A file being written.  The names are the C library's allocations. */
typedef struct vur_whole_file {
    char *target;    /* the file that is replaced: the end of a link to one */
    char *temporary; /* the new file beside it; none once renamed or removed */
    int fd;          /* open on temporary, or on target itself when in_place */
    int in_place;    /* target is a device or a pipe: written directly, never removed */
    int slot;        /* its place in the list of unfinished files, -1 for none */
} vur_whole_file;

/* Opens the new file for `name`; `tag` names the temporary file
 * (".vur-TAG-PID-N").  On failure nothing is created and vur_file_end still
 * releases f. */
vur_file_opening vur_file_begin(vur_whole_file *f, const char *name, unsigned new_mode, vur_file_others others,
                                const char *tag);

/* Writes all n bytes, resuming after a partial write, so that a write cut short
 * reports the system's reason (ENOSPC, EFBIG) from the next attempt; EIO only
 * when the system gave none.  1 when done, 0 with errno set. */
int vur_file_write(vur_whole_file *f, const void *data, size_t n);

/* Closes the new file and renames it over the target.  1 when done, 0 with errno
 * set (vur_file_end then removes the new file). */
int vur_file_commit(vur_whole_file *f);

/* Removes the new file unless it was committed, and releases f; errno stays as
 * it was. */
void vur_file_end(vur_whole_file *f);

/* Removes every new file that is not finished.  Safe in a signal handler and
 * where a stopped thread may hold the allocator's lock: it only unlinks. */
void vur_file_remove_unfinished(void);

#ifdef __cplusplus
}
#endif

#endif
