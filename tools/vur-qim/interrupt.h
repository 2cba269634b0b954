/* interrupt.h -- the temporary output goes when the tool is interrupted.
 *
 * Ctrl-C (SIGINT), SIGTERM and a closed terminal (SIGHUP) end the tool as they
 * would any program, by the signal itself (a shell then reports 130, 143 or
 * 129), but first remove the temporary file that was being written, so that no
 * partial file is left beside the output. */
#ifndef VUR_QIM_INTERRUPT_H
#define VUR_QIM_INTERRUPT_H

/* Installs the handlers; once, before any temporary file exists. */
void interrupt_install(void);

/* Holds the three signals back until interrupt_release: around creating,
 * renaming or removing the temporary file, so that the handler's view of it is
 * never out of date, and around work that creates files of its own that the
 * handler does not know. */
void interrupt_hold(void);
void interrupt_release(void);

/* The file the handler removes (none: null).  Call between hold and release. */
void interrupt_remove_on_signal(const char *path);

#endif
