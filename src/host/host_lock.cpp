// host_lock.cpp -- the host's one lock, a recursive critical section made ready by
// a static initialiser, and the condition variable that wakes the application.
#include "host/host_lock.h"

#include "platform/win32.h"

extern "C" {
CRITICAL_SECTION host_lock;
}

namespace {
CONDITION_VARIABLE wake_signal;

struct host_lock_initialiser {
    host_lock_initialiser() {
        InitializeCriticalSection(&host_lock);
        InitializeConditionVariable(&wake_signal);
    }
} initialise_host_lock;
} // namespace

extern "C" {

void lock_host(void) { EnterCriticalSection(&host_lock); }

void unlock_host(void) { LeaveCriticalSection(&host_lock); }

void signal_host_wake(void) { WakeConditionVariable(&wake_signal); }

void wait_on_host_lock(void) { SleepConditionVariableCS(&wake_signal, &host_lock, INFINITE); }

} // extern "C"
