// threads_test.cpp -- critical sections (recursive), condition variables with
// and without a time-out (which a key on its way does not end), and TerminateThread: a thread stopped at a random
// moment of a malloc or printf loop, while it holds a critical section or while
// it waits, must leave the rest of the process able to go on and to exit.
#include "layer_harness.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace layer_test;

namespace {

CRITICAL_SECTION cs;
CONDITION_VARIABLE cv;
std::atomic<int> stage{0};
std::atomic<bool> flag{false};

TEST(Threads, CriticalSectionIsRecursiveAndExcludesOthers) {
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    std::atomic<bool> got{false};
    std::thread other([&] {
        EnterCriticalSection(&cs);
        got = true;
        LeaveCriticalSection(&cs);
    });
    LeaveCriticalSection(&cs);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got.load()) << "still held once";
    LeaveCriticalSection(&cs);
    other.join();
    EXPECT_TRUE(got.load());
}

TEST(Threads, ConditionVariableTimesOutOrWakes) {
    InitializeCriticalSection(&cs);
    InitializeConditionVariable(&cv);
    EnterCriticalSection(&cs);
    EXPECT_FALSE(SleepConditionVariableCS(&cv, &cs, 30)) << "nobody wakes it";
    std::thread waker([] {
        EnterCriticalSection(&cs);
        flag = true;
        WakeConditionVariable(&cv);
        LeaveCriticalSection(&cs);
    });
    while (!flag) SleepConditionVariableCS(&cv, &cs, INFINITE);
    // Back in the section, recursively entered as before.
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    waker.join();
}

// A key on its way wakes a sleeper only to look for its wake: the wait goes
// on until the wake (TRUE) or its time-out (FALSE), however often it comes.
TEST(Threads, AKeyOnItsWayEndsNoWait) {
    InitializeCriticalSection(&cs);
    InitializeConditionVariable(&cv);
    std::atomic<bool> waiting{true};
    std::thread hinter([&] {
        while (waiting) {
            vur_platform::core_input_coming();
            usleep(200);
        }
    });
    EnterCriticalSection(&cs);
    const uint64_t t0 = vur_platform::steady_ms();
    EXPECT_FALSE(SleepConditionVariableCS(&cv, &cs, 60)) << "nobody wakes it";
    EXPECT_GE(vur_platform::steady_ms() - t0, 60u);
    flag = false;
    std::thread waker([] {
        usleep(30000);
        EnterCriticalSection(&cs);
        flag = true;
        WakeConditionVariable(&cv);
        LeaveCriticalSection(&cs);
    });
    EXPECT_TRUE(SleepConditionVariableCS(&cv, &cs, INFINITE));
    EXPECT_TRUE(flag) << "it returned before the wake";
    LeaveCriticalSection(&cs);
    waiting = false;
    hinter.join();
    waker.join();
}

TEST(Threads, WakeWithNobodyWaitingIsNotKept) {
    InitializeCriticalSection(&cs);
    InitializeConditionVariable(&cv);
    WakeConditionVariable(&cv);
    EnterCriticalSection(&cs);
    EXPECT_FALSE(SleepConditionVariableCS(&cv, &cs, 30));
    LeaveCriticalSection(&cs);
}

// Each stop at a random moment runs in a process of its own.  Where there is no
// process to fork (the web build's tests under node) the cases are left out: there
// a stop takes a thread only at its next call into the layer, never inside malloc
// or printf.
#if GTEST_HAS_DEATH_TEST
DWORD WINAPI malloc_loop(LPVOID) {
    stage = 1;
    for (unsigned i = 0;; ++i) {
        void *p = malloc(16 + (i % 4096));
        free(p);
    }
}

DWORD WINAPI printf_loop(LPVOID) {
    stage = 1;
    for (unsigned i = 0;; ++i) printf("line %u of a long printf loop\n", i);
}

DWORD WINAPI holds_section(LPVOID) {
    EnterCriticalSection(&cs);
    stage = 1;
    for (;;) {}
}

DWORD WINAPI sleeps_on_condition(LPVOID) {
    EnterCriticalSection(&cs);
    stage = 1;
    for (;;) SleepConditionVariableCS(&cv, &cs, INFINITE);
}

// Stops `body` after `delay_us` and checks that the process goes on: it
// allocates, enters the section, writes to stdout if its lock is free, and exits.
[[noreturn]] void stop_then_go_on(LPTHREAD_START_ROUTINE body, int delay_us) {
    if (!freopen("/dev/null", "w", stdout)) _exit(5);
    // The stream gets its buffer now, so that the thread is never stopped inside
    // the allocation of it, the one call that ThreadSanitizer intercepts while
    // printf holds the stream's lock: its _exit flushes standard output and would
    // wait for that lock for ever.
    static char out_buffer[BUFSIZ];
    setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    InitializeCriticalSection(&cs);
    InitializeConditionVariable(&cv);
    HANDLE t = CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
    if (!t) _exit(3);
    while (stage.load() == 0) std::this_thread::yield();
    usleep(useconds_t(delay_us));
    if (!TerminateThread(t, 1)) _exit(4);
    EnterCriticalSection(&cs); // taken over if the stopped thread held it
    LeaveCriticalSection(&cs);
    void *p = GlobalAlloc(GMEM_ZEROINIT, 4096);
    GlobalFree(p);
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    _exit(0);
}

class StopAtRandomMoments : public ::testing::TestWithParam<int> {};

TEST_P(StopAtRandomMoments, TheProcessGoesOnAndExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    srand(unsigned(GetParam()));
    for (int i = 0; i < 5; ++i) {
        int delay = rand() % 3000;
        EXPECT_EXIT(stop_then_go_on(malloc_loop, delay), ::testing::ExitedWithCode(0), "") << "malloc " << delay;
        EXPECT_EXIT(stop_then_go_on(printf_loop, delay), ::testing::ExitedWithCode(0), "") << "printf " << delay;
        EXPECT_EXIT(stop_then_go_on(holds_section, delay), ::testing::ExitedWithCode(0), "") << "section " << delay;
        EXPECT_EXIT(stop_then_go_on(sleeps_on_condition, delay), ::testing::ExitedWithCode(0), "")
            << "condition " << delay;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, StopAtRandomMoments, ::testing::Values(1, 2, 3, 4));
#endif

DWORD WINAPI sends_and_waits(LPVOID w) {
    stage = 1;
    SendMessageA(static_cast<HWND>(w), WM_TEST_CALL + 1, 0, 0); // not answered: the window thread is busy
    stage = 2;
    return 0;
}

TEST(Threads, AThreadWaitingForASentMessageCanBeStopped) {
    HWND w = make_window();
    run_loop(w, [&] {
        on_window_thread(w, [&] {
            // While the window thread is here, the sender waits for it.
            HANDLE t = CreateThread(nullptr, 0, sends_and_waits, w, 0, nullptr);
            while (stage.load() == 0) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(TerminateThread(t, 1));
            return LRESULT(0);
        });
    });
    EXPECT_EQ(stage.load(), 1) << "stopped inside SendMessageA, never returned";
}

} // namespace
