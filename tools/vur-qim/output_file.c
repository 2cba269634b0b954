/* output_file.c -- a temporary file beside the output, renamed over it when
 * complete. */
#define _DEFAULT_SOURCE /* mkstemps, realpath */
#include "output_file.h"

#include "interrupt.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int names_a_folder(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static mode_t less_umask(mode_t mode) {
    mode_t mask = umask(0);
    umask(mask);
    return mode & ~mask;
}

int output_begin(output_file *o, const char *path, const char *suffix, mode_t new_mode, char *why, size_t why_size) {
    static const char marker[] = ".vur-qim-XXXXXX";
    struct stat st;
    memset(o, 0, sizeof *o);
    if (stat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            snprintf(why, why_size, "is a folder; give the name of a file to write");
            return -1;
        }
        if (!S_ISREG(st.st_mode)) {
            snprintf(why, why_size, "is not a regular file (a device, a pipe or a socket); give the name of a file");
            return -1;
        }
        /* The rename would replace a file that may not be written, too. */
        if (access(path, W_OK) != 0) {
            snprintf(why, why_size, "cannot write: %s", strerror(errno));
            return -1;
        }
        /* The file itself, where path is a link to it. */
        o->final_path = realpath(path, NULL);
        o->mode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        o->final_path = strdup(path);
        o->mode = less_umask(new_mode);
    } else {
        snprintf(why, why_size, "cannot write: %s", strerror(errno));
        return -1;
    }
    if (!o->final_path) {
        snprintf(why, why_size, "out of memory");
        return -1;
    }

    /* A short name of its own in the output's folder, so that the rename
     * stays within one file system and a name near the longest a folder takes
     * still leaves room for it. */
    const char *slash = strrchr(o->final_path, '/');
    size_t folder_length = slash ? (size_t)(slash - o->final_path) + 1 : 0;
    size_t suffix_length = strlen(suffix);
    o->temp_path = malloc(folder_length + sizeof marker + suffix_length);
    if (!o->temp_path) {
        snprintf(why, why_size, "out of memory");
        output_end(o);
        return -1;
    }
    memcpy(o->temp_path, o->final_path, folder_length);
    memcpy(o->temp_path + folder_length, marker, sizeof marker - 1);
    memcpy(o->temp_path + folder_length + sizeof marker - 1, suffix, suffix_length + 1);

    /* The file and the handler's note of it appear together. */
    interrupt_hold();
    int fd = mkstemps(o->temp_path, (int)suffix_length);
    if (fd >= 0) interrupt_remove_on_signal(o->temp_path);
    interrupt_release();
    if (fd < 0) {
        snprintf(why, why_size, "cannot create a file in its folder: %s", strerror(errno));
        free(o->temp_path);
        o->temp_path = NULL;
        output_end(o);
        return -1;
    }
    return fd;
}

int output_commit(output_file *o, char *why, size_t why_size) {
    interrupt_hold();
    if (chmod(o->temp_path, o->mode) != 0 || rename(o->temp_path, o->final_path) != 0) {
        snprintf(why, why_size, "cannot write: %s", strerror(errno));
        interrupt_release();
        return -1;
    }
    /* It is the output now: nothing left to remove. */
    interrupt_remove_on_signal(NULL);
    interrupt_release();
    free(o->temp_path);
    o->temp_path = NULL;
    return 0;
}

void output_end(output_file *o) {
    interrupt_hold();
    if (o->temp_path) unlink(o->temp_path);
    interrupt_remove_on_signal(NULL);
    interrupt_release();
    free(o->temp_path);
    free(o->final_path);
    o->temp_path = o->final_path = NULL;
}
