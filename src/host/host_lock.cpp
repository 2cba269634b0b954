// host_lock.cpp -- the host's one lock, shared by the window thread and the
// application thread.
//
// It is a recursive critical section: the pointer handlers hold it while they
// reach the region and presentation operations, which take it again.  It is made
// ready by a static initialiser, before main or WinMain run, so that the event
// queue and the click regions can be used (and tested) without any window.
#include "host/host.h"

extern "C" {
CRITICAL_SECTION host_lock;
}

namespace {
struct host_lock_initialiser {
    host_lock_initialiser() { InitializeCriticalSection(&host_lock); }
} initialise_host_lock;
} // namespace
