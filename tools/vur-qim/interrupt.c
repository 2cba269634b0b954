/* interrupt.c -- removes the temporary output on SIGINT, SIGTERM and SIGHUP,
 * then ends the tool by the same signal (interrupt.h). */
#define _POSIX_C_SOURCE 200809L
#include "interrupt.h"

#include "files/whole_file.h"

#include <signal.h>
#include <stddef.h>

static const int handled[] = {SIGINT, SIGTERM, SIGHUP};

static void on_signal(int sig) {
    vur_file_remove_unfinished();
    /* SA_RESETHAND has put the default action back; SA_NODEFER lets the signal
     * through at once, so the tool ends by it, with its status. */
    raise(sig);
}

void interrupt_install(void) {
    struct sigaction action;
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof handled / sizeof handled[0]; i++) {
        struct sigaction old;
        /* A signal the caller chose to ignore (nohup, a shell's background job)
         * stays ignored. */
        if (sigaction(handled[i], NULL, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(handled[i], &action, NULL);
    }
}
