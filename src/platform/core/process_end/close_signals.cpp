// close_signals.cpp -- SIGINT and SIGTERM as the window system's close request,
// so that Ctrl-C in a terminal (or a kill) ends a program as its window's close
// button does: the window is destroyed, WinMain returns and exit processing runs.
//
// A signal handler may do almost nothing: this one writes one byte to a pipe.  A
// thread of the layer reads it and asks the newest top-level window to close (a
// signal before the window exists closes it as soon as it does).  A second
// signal while closing restores the default action and raises the signal again,
// which ends the process at once.  A signal that the program was started with
// ignored (a background job's SIGINT) stays ignored, and a program may install
// handlers of its own, which replace these.
#include "platform/core/backend.h"
#include "platform/core/core.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace vur_platform {

namespace {

int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t closing = 0;
pthread_once_t install_once = PTHREAD_ONCE_INIT;

void on_close_signal(int number) {
    if (closing) {
        struct sigaction dfl;
        memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigaction(number, &dfl, nullptr);
        raise(number); // delivered as this handler returns
        return;
    }
    closing = 1;
    int saved = errno;
    char byte = 1;
    ssize_t written = write(signal_pipe[1], &byte, 1);
    (void)written; // the pipe is empty: one byte always fits
    errno = saved;
}

void *deliver_close_request(void *) {
    char byte;
    for (;;) {
        ssize_t n = read(signal_pipe[0], &byte, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return nullptr;
    }
    for (;;) {
        HWND window = newest_window();
        if (window) {
            core_close_request(window);
            return nullptr;
        }
        struct timespec pause = {0, 10 * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

void install() {
#ifdef __EMSCRIPTEN__
    // A page sends its program no signals (and has no pipe2): closing the page is
    // the web backend's close request.
    return;
#endif
    if (pipe2(signal_pipe, O_CLOEXEC) != 0) return;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 65536);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, deliver_close_request, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        close(signal_pipe[0]);
        close(signal_pipe[1]);
        signal_pipe[0] = signal_pipe[1] = -1;
        return;
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_close_signal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    const int numbers[] = {SIGINT, SIGTERM};
    for (int number : numbers) {
        struct sigaction old;
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(number, &sa, nullptr);
    }
}

} // namespace

void turn_signals_into_close_requests() { pthread_once(&install_once, install); }

} // namespace vur_platform
