// close_child_work.h -- what the children of the closing tests (close_child,
// close_stress_child) share: the close after a delay, marked by one byte on
// descriptor 3 just before it so that the parent can time the end, and the kinds
// of work that need nothing of the library.
#pragma once

#include "platform/headless/headless.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace close_child_work {

// Set when the close is about to come.
inline std::atomic<bool> closing{false};

inline void mark_the_close() {
    closing = true;
    char mark = 'c';
    (void)!write(3, &mark, 1);
}

// After delay_us the window is closed, by the close button or by the menu's Exit.
inline void close_after(long delay_us, bool by_menu) {
    std::thread([delay_us, by_menu] {
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        mark_the_close();
        if (by_menu)
            headless::menu(102);
        else
            headless::close();
    }).detach();
}

inline void spin(long us) {
    auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < end) {
    }
}

[[noreturn]] inline void busy_allocating() {
    for (unsigned i = 0;; ++i) {
        size_t size = 1 + (i * 2654435761u) % 100000;
        char *p = static_cast<char *>(malloc(size));
        if (p != NULL) p[size - 1] = char(i);
        free(p);
        delete[] new char[1 + i % 300];
    }
}

[[noreturn]] inline void busy_printing() {
    for (unsigned i = 0;; ++i) printf("line %u of a long output %s\n", i, i % 2 ? "odd" : "even");
}

} // namespace close_child_work
