/* output_file.h -- the file a conversion writes, made complete before anything
 * appears under its name.
 *
 * A conversion writes into a temporary file beside the output and renames it
 * over the output only when it is complete: a failure leaves neither a partial
 * file nor a damaged old one.  The output must name a regular file, existing or
 * not: a folder, a device or a pipe is refused, since the rename would replace
 * it, and so is a file that may not be written.  A symbolic link to a file is
 * followed, so that the link stays and the
 * file it points to is replaced.  A file that is replaced keeps its permissions;
 * a new one gets the mode given, less the umask. */
#ifndef VUR_QIM_OUTPUT_FILE_H
#define VUR_QIM_OUTPUT_FILE_H

#include <sys/types.h>

typedef struct output_file {
    char *final_path; /* where the finished file goes */
    char *temp_path;  /* the temporary file beside it while it is written */
    mode_t mode;      /* the permissions the finished file gets */
} output_file;

/* Checks that path may be written and creates the temporary file in the
 * output's folder: ".vur-qim-XXXXXX" followed by suffix, so that a file whose
 * name must end in ".qim" still does.  Returns the
 * temporary file's descriptor, open for writing, or -1 with a message for the
 * user in why (and nothing created). */
int output_begin(output_file *o, const char *path, const char *suffix, mode_t new_mode, char *why, size_t why_size);

/* Gives the temporary file its permissions and renames it over the output.
 * 0 on success; -1 with a message in why (output_end then removes the
 * temporary file). */
int output_commit(output_file *o, char *why, size_t why_size);

/* Removes the temporary file (when it is still there) and releases o. */
void output_end(output_file *o);

/* True when path names an existing folder (following links). */
int names_a_folder(const char *path);

#endif
