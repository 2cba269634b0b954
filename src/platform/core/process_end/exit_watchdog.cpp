// exit_watchdog.cpp -- bounds the C library's exit processing when the process
// ends after TerminateThread stopped a thread somewhere unknown, perhaps holding
// the stdio list lock or the allocator's: exit processing would wait for it for
// ever.
//
// The thread is made when a program's window system opens and blocks on a
// semaphore.  It is armed when the message loop takes the quit message (the end
// begins: WinMain returns, then exit processing) and a thread was stopped outside
// the layer's own code; arming is a sem_post, which takes no lock and allocates
// nothing, so it works whatever the stopped thread holds.  Once armed it sleeps
// the bound and then ends the process with the quit message's code, through the
// exit_group system call itself: the C library's _exit may be wrapped by a tool
// that flushes streams first, needing the very locks that are lost.  A process
// whose exit processing finishes first ends before.
#include "files/whole_file.h"
#include "platform/core/core.h"
#include "platform/script/script_hooks.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vur_platform {

namespace {

sem_t armed;
std::atomic<int> final_status{0};
std::atomic<bool> prepared{false};
pthread_once_t prepare_once = PTHREAD_ONCE_INIT;

#ifndef __EMSCRIPTEN__
// Well under a second, and far more than flushing a few streams takes.
const long BOUND_MS = 250;

void *watch(void *) {
    while (sem_wait(&armed) != 0 && errno == EINTR) {}
    struct timespec bound = {BOUND_MS / 1000, (BOUND_MS % 1000) * 1000000L};
    while (nanosleep(&bound, &bound) != 0 && errno == EINTR) {}
    syscall(SYS_exit_group, final_status.load());
    return nullptr;
}
#endif

void start_watchdog() {
#ifndef __EMSCRIPTEN__
    if (sem_init(&armed, 0, 0) != 0) return;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 65536);
    pthread_t thread;
    if (pthread_create(&thread, &attr, watch, nullptr) == 0) prepared.store(true);
    pthread_attr_destroy(&attr);
#endif
}

} // namespace

void prepare_exit_watchdog() {
#ifdef __EMSCRIPTEN__
    // In a page a stop never parks a thread outside the layer's code (threads.cpp):
    // a thread it gave up on still runs, so nothing it holds stays held.
    return;
#endif
    pthread_once(&prepare_once, start_watchdog);
}

void end_begins(int status) {
    // A script step's file being written is finished first, so that it is whole
    // rather than cut off by the bound below; then the new file of a write that
    // cannot finish (a save on the application thread, stopped) goes.
    vur_script::finish_file_writes();
    vur_file_remove_unfinished();
    if (!prepared.load() || !thread_stopped_anywhere()) return;
    final_status.store(status);
    sem_post(&armed);
}

} // namespace vur_platform
