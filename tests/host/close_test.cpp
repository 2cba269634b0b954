// close_test.cpp -- closing the window at random moments ends the process with
// status 0 within a second, whatever the application is doing: waiting for a key,
// drawing, allocating, printing, or not yet past init_graphics.  Each close is a
// child process of its own (close_child) on the headless backend.
#include "host/close_runner.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

// ThreadSanitizer holds back the signal that stops a thread while that thread is
// blocked, so stopping the application thread takes the layer's longest wait
// there; the bound is widened under it.
// Each close then also takes about a second, so fewer closes are made.
#if defined(__SANITIZE_THREAD__)
#define UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNDER_THREAD_SANITIZER 1
#endif
#endif
#if defined(UNDER_THREAD_SANITIZER)
const auto end_limit = std::chrono::seconds(3);
const int closes_per_kind = 15;
#else
const auto end_limit = std::chrono::seconds(1);
const int closes_per_kind = 40;
#endif

// Where the child's standard error goes; shown when a close fails.
const std::string &error_file() {
    static const std::string path = "close_child_errors." + std::to_string(getpid()) + ".txt";
    return path;
}

std::string child_errors() {
    std::string text;
    if (FILE *f = fopen(error_file().c_str(), "r")) {
        char buffer[4096];
        size_t n = fread(buffer, 1, sizeof buffer, f);
        text.assign(buffer, n);
        fclose(f);
    }
    return text;
}

// Runs one close_child and reports how it ended.
close_runner::outcome run_child(const std::vector<std::string> &args) {
    return close_runner::run_child({CLOSE_CHILD_PATH, args, error_file(), end_limit, 20000});
}

class CloseAtRandomMoments : public ::testing::TestWithParam<const char *> {};

TEST_P(CloseAtRandomMoments, EndsWithStatusZeroWithinASecond) {
    const std::string mode = GetParam();
    std::mt19937 random(std::hash<std::string>()(mode));
    std::uniform_int_distribution<long> delay_us(0, 60000), spin_us(0, 40000);
    for (int i = 0; i < closes_per_kind; ++i) {
        long delay = delay_us(random);
        close_runner::outcome o = run_child({mode, std::to_string(delay), std::to_string(spin_us(random))});
        SCOPED_TRACE(mode + " closed after " + std::to_string(delay) + " us; its standard error:\n" + child_errors());
        ASSERT_TRUE(o.closed) << "the child never reached its close (status " << o.status << ")";
        ASSERT_TRUE(o.ended) << "still running too long after the close";
        ASSERT_TRUE(WIFEXITED(o.status)) << "ended by signal " << (WIFSIGNALED(o.status) ? WTERMSIG(o.status) : 0);
        ASSERT_EQ(WEXITSTATUS(o.status), 0);
    }
}

class CloseAtRandomMomentsCleanup : public ::testing::Environment {
    void TearDown() override { unlink(error_file().c_str()); }
};
const auto *cleanup = ::testing::AddGlobalTestEnvironment(new CloseAtRandomMomentsCleanup);

// A case is named after its kind of work, capitalized as the other tests' names.
std::string work_name(const ::testing::TestParamInfo<const char *> &info) {
    std::string name = info.param;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// ThreadSanitizer's _exit flushes standard output, and so waits for ever when the
// application thread was stopped inside printf holding the stream's lock; the
// process entry itself flushes only a stream whose lock is free.  Under it the
// printing kind is left to the other builds.
#if defined(UNDER_THREAD_SANITIZER)
INSTANTIATE_TEST_SUITE_P(Work, CloseAtRandomMoments, ::testing::Values("wait", "draw", "malloc", "early", "timed"),
                         work_name);
#else
INSTANTIATE_TEST_SUITE_P(Work, CloseAtRandomMoments,
                         ::testing::Values("wait", "draw", "malloc", "printf", "early", "timed"), work_name);
#endif

} // namespace
