// close_stress_test.cpp -- five hundred closes at random moments: each a child
// process (close_stress_child) doing one kind of work, its window closed after a
// random delay; each must end with status 0 within a second of the close.  The
// children run several at a time, so that the whole run stays short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

constexpr int closes = 500;
constexpr int at_once = 6;

const char *const kinds[] = {"wait", "timed", "draw", "text",   "regions", "input",
                             "exit", "return", "malloc", "printf", "early"};

struct close_case {
    std::string kind;
    long delay_us;
    long spin_us;
};

struct outcome {
    bool closed = false; // the child reached its close
    bool ended = false;  // and ended within a second of it
    int status = -1;
    long end_ms = -1;    // from the close to the end
};

bool wait_readable(int fd, int timeout_ms) {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

std::vector<std::string> child_environment() {
    std::vector<std::string> env = {"VUR_BACKEND=headless"};
    for (char **e = environ; *e != nullptr; ++e)
        if (strncmp(*e, "VUR_", 4) != 0) env.push_back(*e);
    return env;
}

outcome run_child(const close_case &c) {
    outcome result;
    int marks[2];
    if (pipe2(marks, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, marks[1], 3);

    std::vector<std::string> env_strings = child_environment();
    std::vector<std::string> args = {CLOSE_STRESS_CHILD, c.kind, std::to_string(c.delay_us),
                                     std::to_string(c.spin_us)};
    std::vector<char *> env, argv;
    for (std::string &s : env_strings) env.push_back(&s[0]);
    env.push_back(nullptr);
    for (std::string &s : args) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(marks[1]);
    if (spawned != 0) {
        close(marks[0]);
        return result;
    }
    char mark;
    result.closed = wait_readable(marks[0], 30000) && read(marks[0], &mark, 1) == 1;
    close(marks[0]);
    if (result.closed) {
        auto closed_at = std::chrono::steady_clock::now();
        auto deadline = closed_at + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &result.status, WNOHANG) == pid) {
                result.ended = true;
                result.end_ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - closed_at)
                                         .count());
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

TEST(CloseStress, FiveHundredClosesAtRandomMomentsEachEndWithStatusZeroWithinASecond) {
    std::mt19937 random(8);
    std::uniform_int_distribution<long> delay_us(0, 80000), spin_us(0, 40000);
    std::vector<close_case> cases;
    for (int i = 0; i < closes; ++i)
        cases.push_back({kinds[i % (sizeof kinds / sizeof *kinds)], delay_us(random), spin_us(random)});

    std::vector<outcome> outcomes(cases.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < at_once; ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < cases.size();) outcomes[i] = run_child(cases[i]);
        });
    for (std::thread &t : workers) t.join();

    int survived = 0;
    long slowest_ms = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const close_case &c = cases[i];
        const outcome &o = outcomes[i];
        SCOPED_TRACE(c.kind + " closed after " + std::to_string(c.delay_us) + " us (spin " +
                     std::to_string(c.spin_us) + ")");
        EXPECT_TRUE(o.closed) << "the child never reached its close";
        EXPECT_TRUE(o.ended) << "still running a second after the close";
        EXPECT_TRUE(WIFEXITED(o.status)) << "ended by signal " << (WIFSIGNALED(o.status) ? WTERMSIG(o.status) : 0);
        EXPECT_EQ(WIFEXITED(o.status) ? WEXITSTATUS(o.status) : -1, 0);
        bool ok = o.closed && o.ended && WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0;
        survived += ok;
        if (o.end_ms > slowest_ms) slowest_ms = o.end_ms;
    }
    std::printf("closes survived: %d of %d; slowest end after its close: %ld ms\n", survived, closes, slowest_ms);
}

} // namespace
