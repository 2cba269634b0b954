// close_stress_test.cpp -- five hundred closes at random moments: each a child
// process (close_stress_child) doing one kind of work, its window closed after a
// random delay; each must end with status 0 within a second of the close.  The
// children run several at a time, so that the whole run stays short.
#include "host/close_runner.h"
#include "support/timed_ends.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int closes = 500;
constexpr int at_once = 6;

// Dealt out in turn: 500 closes over 11 kinds give the first five 46 runs each and the others 45.
const char *const kinds[] = {"wait", "timed",  "draw",   "text",   "regions", "input",
                             "exit", "return", "malloc", "printf", "early"};

// One child's arguments. The spin is passed to every kind, though only "early" uses it.
struct close_case {
    std::string kind;
    long delay_us;
    long spin_us;
};

using close_runner::outcome;

// The strings follow the order in which the child reads its arguments: kind, delay, spin.
outcome run_child(const close_case &c) {
    return close_runner::run_child({CLOSE_STRESS_CHILD,
                                    {c.kind, std::to_string(c.delay_us), std::to_string(c.spin_us)},
                                    "/dev/null",
                                    std::chrono::seconds(1),
                                    30000});
}

TEST(CloseStress, FiveHundredClosesAtRandomMomentsEachEndWithStatusZeroWithinASecond) {
    test_support::leave_leak_check_out_of_children();
    // The fixed seed repeats the same delays in every run, though the scheduling of the children
    // still varies.
    std::mt19937 random(8);
    std::uniform_int_distribution<long> delay_us(0, 80000), spin_us(0, 40000);
    std::vector<close_case> cases;
    for (int i = 0; i < closes; ++i)
        cases.push_back({kinds[i % (sizeof kinds / sizeof *kinds)], delay_us(random), spin_us(random)});

    // Sized before the workers start, so each writes its own element and the vector never moves;
    // no lock is needed.
    std::vector<outcome> outcomes(cases.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < at_once; ++w)
        workers.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker. Each stops at its first
            // index past the end.
            for (size_t i; (i = next++) < cases.size();) outcomes[i] = run_child(cases[i]);
        });
    // All outcomes are complete only after these joins, so they are read below and not earlier.
    for (std::thread &t : workers) t.join();

    int survived = 0;
    long slowest_ms = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const close_case &c = cases[i];
        const outcome &o = outcomes[i];
        SCOPED_TRACE(c.kind + " closed after " + std::to_string(c.delay_us) + " us (spin " + std::to_string(c.spin_us) +
                     ")");
        EXPECT_TRUE(o.closed) << "the child never reached its close";
        EXPECT_TRUE(o.ended) << "still running a second after the close";
        EXPECT_TRUE(WIFEXITED(o.status)) << "ended by signal " << (WIFSIGNALED(o.status) ? WTERMSIG(o.status) : 0);
        // An exit status lies between 0 and 255, so -1 stands for a child that did not exit
        // normally.
        EXPECT_EQ(WIFEXITED(o.status) ? WEXITSTATUS(o.status) : -1, 0);
        bool ok = o.closed && o.ended && WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0;
        survived += ok;
        if (o.end_ms > slowest_ms) slowest_ms = o.end_ms;
    }
    // The summary is for information; the expectations above decide whether the test passes.
    std::printf("closes survived: %d of %d; slowest end after its close: %ld ms\n", survived, closes, slowest_ms);
}

} // namespace
