// close_child_work.h -- what the children of the closing tests (close_child,
// close_stress_child) share: the close after a delay, marked by one byte on
// descriptor 3 just before it so that the parent can time the end, and the kinds
// of work that need nothing of the library.
#pragma once

#include "platform/headless/headless.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace close_child_work {

// Set when the close is about to come.
inline std::atomic<bool> closing{false};

inline void mark_the_close() {
    closing = true;
    char mark = 'c';
    (void)!write(3, &mark, 1);
}

// Runs work on a thread that is detached from its start.  A thread detached
// only after std::thread returns can finish, and the process end, before the
// detach runs; ThreadSanitizer then reports the finished thread as leaked.
inline void start_detached(std::function<void()> work) {
    auto *owned = new std::function<void()>(std::move(work));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int failed = pthread_create(
        &thread, &attr,
        [](void *arg) -> void * {
            auto *fn = static_cast<std::function<void()> *>(arg);
            (*fn)();
            delete fn;
            return nullptr;
        },
        owned);
    pthread_attr_destroy(&attr);
    if (failed) abort();
}

// After delay_us the window is closed, by the close button or by the menu's Exit.
inline void close_after(long delay_us, bool by_menu) {
    start_detached([delay_us, by_menu] {
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        mark_the_close();
        if (by_menu)
            vur_headless::menu(102);
        else
            vur_headless::close();
    });
}

inline void spin(long us) {
    auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < end) {}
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
