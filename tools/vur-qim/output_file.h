/* output_file.h -- the file a conversion writes, through the library's one
 * writer (files/whole_file.h), with the tool's messages.
 *
 * The writer puts a temporary file beside the output and renames it over the
 * output only when it is complete: a failure leaves neither a partial file nor
 * a damaged old one, and an interrupted conversion's temporary file is removed
 * (interrupt.h).  The output must name a regular file, existing or not: a
 * folder, a device or a pipe is refused, since the rename would replace it, and
 * so is a file that may not be written.  A symbolic link to a file is followed,
 * so that the link stays and the file it points to is replaced.  A file that is
 * replaced keeps its permissions; a new one gets the mode given, less the
 * umask. */
#ifndef VUR_QIM_OUTPUT_FILE_H
#define VUR_QIM_OUTPUT_FILE_H

#include "files/whole_file.h"

#include <stddef.h>
#include <stdio.h>

/* Checks that path may be written and creates the temporary file beside it.
 * 0, or -1 with a message for the user in why (and nothing created; output_end
 * still releases o). */
int output_begin(vur_whole_file *o, const char *path, unsigned new_mode, char *why, size_t why_size);

/* A stream that writes into the temporary file (closing it writes nothing
 * more); null when none can be made. */
FILE *output_stream(vur_whole_file *o);

/* Renames the temporary file over the output.  0 on success; -1 with a message
 * in why. */
int output_commit(vur_whole_file *o, char *why, size_t why_size);

/* Removes the temporary file (when it is still there) and releases o. */
void output_end(vur_whole_file *o);

/* True when path names an existing folder (following links). */
int names_a_folder(const char *path);

#endif
