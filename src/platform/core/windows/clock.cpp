// clock.cpp -- the clock that message times, timers and GetTickCount64 follow.
//
// Normally the monotonic clock.  A driver that plays a script on virtual time
// puts a clock of its own in its place, which starts at 0 and moves only when
// the driver moves it: then a program's timers fire at the same points of the
// script on every run, however busy the machine is.  The layer's own waits
// (condition variables, the backends' deadlines) keep the monotonic clock.
#include "platform/core/backend.h"
#include "platform/core/core.h"

#include <atomic>

namespace vur_platform {

namespace {
std::atomic<bool> virtual_clock{false};
std::atomic<uint64_t> virtual_now{0};
} // namespace

bool clock_is_virtual() { return virtual_clock.load(std::memory_order_acquire); }

uint64_t now_ms() { return clock_is_virtual() ? virtual_now.load(std::memory_order_acquire) : steady_ms(); }

void core_use_virtual_clock() {
    core_lock lock;
    virtual_now.store(0, std::memory_order_release);
    virtual_clock.store(true, std::memory_order_release);
}

void core_set_clock(uint64_t ms) {
    core_lock lock;
    if (!clock_is_virtual() || ms <= virtual_now.load(std::memory_order_relaxed)) return;
    virtual_now.store(ms, std::memory_order_release);
    // The window thread waits without limit on the virtual clock: its timers
    // are looked at again now.
    if (ui_thread) wake_thread_locked(ui_thread);
}

uint64_t core_clock_ms() { return now_ms(); }

bool core_next_timer_due(uint64_t *due) {
    core_lock lock;
    return next_timer_due_locked(due);
}

} // namespace vur_platform

extern "C" ULONGLONG WINAPI GetTickCount64(void) { return vur_platform::now_ms(); }
