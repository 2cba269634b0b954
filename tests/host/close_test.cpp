// close_test.cpp -- closing the window at random moments ends the process with
// status 0 within a second, whatever the application is doing: waiting for a key,
// drawing, allocating, printing, or not yet past init_graphics.  Each close is a
// child process of its own (close_child) on the headless backend.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

extern char **environ;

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

struct outcome {
    bool closed = false; // the child reached its close
    bool ended = false;  // and ended within end_limit of it
    int status = -1;
};

bool wait_readable(int fd, int timeout_ms) {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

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

// Runs one child and reports how it ended.
outcome run_child(const std::vector<std::string> &args) {
    outcome result;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return result;
    // Both ends well away from descriptor 3 and closed in the child, whose
    // descriptor 3 becomes a copy of the writing end.
    int marks[2] = {fcntl(pipe_ends[0], F_DUPFD_CLOEXEC, 10), fcntl(pipe_ends[1], F_DUPFD_CLOEXEC, 10)};
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, error_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, marks[1], 3);

    std::vector<std::string> env_strings = {"VUR_BACKEND=headless"};
    for (char **e = environ; *e != nullptr; ++e)
        if (strncmp(*e, "VUR_", 4) != 0) env_strings.push_back(*e);
    std::vector<char *> env, argv;
    for (std::string &s : env_strings) env.push_back(&s[0]);
    env.push_back(nullptr);
    std::string program = CLOSE_CHILD_PATH;
    argv.push_back(&program[0]);
    std::vector<std::string> copies = args;
    for (std::string &s : copies) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    pid_t pid;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(marks[1]);
    if (spawned != 0) {
        close(marks[0]);
        return result;
    }
    char mark;
    result.closed = wait_readable(marks[0], 20000) && read(marks[0], &mark, 1) == 1;
    close(marks[0]);
    if (result.closed) {
        auto deadline = std::chrono::steady_clock::now() + end_limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &result.status, WNOHANG) == pid) {
                result.ended = true;
                break;
            }
            usleep(500);
        }
    }
    if (!result.ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &result.status, 0);
    }
    return result;
}

class CloseAtRandomMoments : public ::testing::TestWithParam<const char *> {};

TEST_P(CloseAtRandomMoments, EndsWithStatusZeroWithinASecond) {
    const std::string mode = GetParam();
    std::mt19937 random(std::hash<std::string>()(mode));
    std::uniform_int_distribution<long> delay_us(0, 60000), spin_us(0, 40000);
    for (int i = 0; i < closes_per_kind; ++i) {
        long delay = delay_us(random);
        outcome o = run_child({mode, std::to_string(delay), std::to_string(spin_us(random))});
        SCOPED_TRACE(mode + " closed after " + std::to_string(delay) + " us; its standard error:\n" +
                     child_errors());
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

INSTANTIATE_TEST_SUITE_P(Work, CloseAtRandomMoments,
                         ::testing::Values("wait", "draw", "malloc", "printf", "early", "timed"));

} // namespace
