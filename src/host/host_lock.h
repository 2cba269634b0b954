// host_lock.h -- the host's one lock, which both threads take for everything they
// share, and the wake signal bound to it.  Plain threads: no window system.
//
// The lock is recursive (the pointer handlers hold it while they reach the region
// and presentation operations, which take it again) and is ready before main or
// WinMain run, so that the event queue and the click regions work without a window.
#pragma once

extern "C" {

void lock_host(void);
void unlock_host(void);

// Wakes the thread waiting in wait_on_host_lock, if any.
void signal_host_wake(void);
// Releases the lock (held once by the caller) until signal_host_wake is called,
// then takes it again; may also return without a signal, as condition variables do.
void wait_on_host_lock(void);

} // extern "C"

// Holds the host lock for a scope.
struct host_lock_guard {
    host_lock_guard() { lock_host(); }
    ~host_lock_guard() { unlock_host(); }
    host_lock_guard(const host_lock_guard &) = delete;
    host_lock_guard &operator=(const host_lock_guard &) = delete;
};
