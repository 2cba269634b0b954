/* interrupt.h -- the temporary output goes when the tool is interrupted.
 *
 * Ctrl-C (SIGINT), SIGTERM and a closed terminal (SIGHUP) end the tool as they
 * would any program, by the signal itself (a shell then reports 130, 143 or
 * 129), but first remove the temporary file that was being written
 * (vur_file_remove_unfinished), so that no partial file is left beside the
 * output.  The writer holds the signals back while it creates, renames or
 * removes that file, so the handler's view of it is never out of date. */
#ifndef VUR_QIM_INTERRUPT_H
#define VUR_QIM_INTERRUPT_H

/* Installs the handlers; once, before any temporary file exists. */
void interrupt_install(void);

#endif
