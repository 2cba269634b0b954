/* interrupt.c -- removes the temporary output on SIGINT, SIGTERM and SIGHUP,
 * then ends the tool by the same signal (interrupt.h). */
#define _POSIX_C_SOURCE 200809L
#include "interrupt.h"

#include <signal.h>
#include <stddef.h>
#include <unistd.h>

static const int handled[] = {SIGINT, SIGTERM, SIGHUP};

/* Written only while the signals are held, read by the handler. */
static const char *volatile pending_path;

static void on_signal(int sig) {
    const char *path = pending_path;
    if (path) unlink(path);
    /* SA_RESETHAND has put the default action back; SA_NODEFER lets the signal
     * through at once, so the tool ends by it, with its status. */
    raise(sig);
}

static void signal_set(sigset_t *set) {
    sigemptyset(set);
    for (size_t i = 0; i < sizeof handled / sizeof handled[0]; i++) sigaddset(set, handled[i]);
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

/* Holds nest: only the outermost release lets the signals through. */
static int hold_depth;

void interrupt_hold(void) {
    sigset_t set;
    signal_set(&set);
    if (hold_depth++ == 0) sigprocmask(SIG_BLOCK, &set, NULL);
}

void interrupt_release(void) {
    sigset_t set;
    signal_set(&set);
    if (hold_depth > 0 && --hold_depth == 0) sigprocmask(SIG_UNBLOCK, &set, NULL);
}

void interrupt_remove_on_signal(const char *path) { pending_path = path; }
