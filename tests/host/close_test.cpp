// close_test.cpp -- closing the window at random moments ends the process with
// status 0 within a second, whatever the application is doing: waiting for a key,
// drawing, allocating, printing, or not yet past init_graphics.  Each close is a
// child process of its own (close_child) on the headless backend.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
#if defined(__SANITIZE_THREAD__)
const auto end_limit = std::chrono::seconds(3);
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
const auto end_limit = std::chrono::seconds(3);
#else
const auto end_limit = std::chrono::seconds(1);
#endif
#else
const auto end_limit = std::chrono::seconds(1);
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
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
    const int closes = 40;
    for (int i = 0; i < closes; ++i) {
        long delay = delay_us(random);
        outcome o = run_child({mode, std::to_string(delay), std::to_string(spin_us(random))});
        SCOPED_TRACE(mode + " closed after " + std::to_string(delay) + " us");
        ASSERT_TRUE(o.closed) << "the child never reached its close (status " << o.status << ")";
        ASSERT_TRUE(o.ended) << "still running too long after the close";
        ASSERT_TRUE(WIFEXITED(o.status)) << "ended by signal " << (WIFSIGNALED(o.status) ? WTERMSIG(o.status) : 0);
        ASSERT_EQ(WEXITSTATUS(o.status), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Work, CloseAtRandomMoments,
                         ::testing::Values("wait", "draw", "malloc", "printf", "early", "timed"));

} // namespace
