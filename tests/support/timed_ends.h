// timed_ends.h -- for tests that time how fast a child process ends.
//
// Under AddressSanitizer a process's end also runs the leak check, which walks
// the whole heap (GTK's too) with every thread suspended, the layer's exit
// watchdog included, and waits for the allocator's lock that a thread stopped
// inside malloc keeps.  That check is not part of the end being timed, and the
// closing tests without a clock check the same paths for leaks; so tests that
// time ends leave it out of their children.  Without AddressSanitizer the
// variable is read by nobody.
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

inline void leave_leak_check_out_of_children() {
    const char *options = std::getenv("ASAN_OPTIONS");
    std::string all = options && *options ? std::string(options) + ":" : std::string();
    setenv("ASAN_OPTIONS", (all + "detect_leaks=0").c_str(), 1);
}

} // namespace test_support
