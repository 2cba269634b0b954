/* output_file.c -- the tool's messages over the library's writer
 * (output_file.h). */
#define _GNU_SOURCE /* fopencookie */
#include "output_file.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

int names_a_folder(const char *path) {
    struct stat st;
    /* A path that stat cannot examine, such as an output that does not exist yet, counts as no
       folder, so a new name passes check_output_name. */
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int output_begin(vur_whole_file *o, const char *path, unsigned new_mode, char *why, size_t why_size) {
    switch (vur_file_begin(o, path, new_mode, VUR_FILE_REFUSE_IN_PLACE, "qim")) {
    case VUR_FILE_OPENED: return 0;
    case VUR_FILE_IS_FOLDER: snprintf(why, why_size, "is a folder; give the name of a file to write"); break;
    case VUR_FILE_NOT_REGULAR:
        snprintf(why, why_size, "is not a regular file (a device, a pipe or a socket); give the name of a file");
        break;
    case VUR_FILE_NOT_WRITABLE: snprintf(why, why_size, "cannot write: %s", strerror(errno)); break;
    case VUR_FILE_CANNOT_CREATE:
        /* Running out of memory is told apart here so that the message does not blame the output's
           folder for it. */
        if (errno == ENOMEM)
            snprintf(why, why_size, "out of memory");
        else
            snprintf(why, why_size, "cannot create a file in its folder: %s", strerror(errno));
        break;
    }
    return -1;
}

static ssize_t write_to_file(void *cookie, const char *data, size_t size) {
    return vur_file_write(cookie, data, size) ? (ssize_t)size : -1;
}

FILE *output_stream(vur_whole_file *o) {
    /* With no close function, fclose only flushes what stdio still buffers and leaves o open.
       Callers therefore close the stream first, check that result, and only then call
       output_commit; committing earlier could rename a file that lacks its last bytes. */
    cookie_io_functions_t io = {NULL, write_to_file, NULL, NULL};
    return fopencookie(o, "wb", io);
}

int output_commit(vur_whole_file *o, char *why, size_t why_size) {
    /* Success or failure, o is not released here: callers follow with output_end either way. */
    if (!vur_file_commit(o)) {
        snprintf(why, why_size, "cannot write: %s", strerror(errno));
        return -1;
    }
    return 0;
}

void output_end(vur_whole_file *o) { vur_file_end(o); }
