// driver.cpp -- the driver section of backend.h: the core's own records seen
// from a backend that drives programs, each answer taken under the core's lock.
#include "platform/core/backend.h"

#include "platform/core/core.h"

namespace vur_platform {

void core_force_backend(const backend *b) { force_backend(b); }

HWND core_newest_window() { return newest_window(); }

bool core_idle() {
    core_lock lock;
    return idle_locked();
}

bool core_input_handled() {
    core_lock lock;
    return input_handled_locked();
}

uint64_t core_now_ms() { return steady_ms(); }

} // namespace vur_platform
