// close_runner.h -- runs one child of the closing tests and reports how it ended.
//
// The child (close_child, close_stress_child) runs on the headless backend, its
// standard output thrown away, and writes one byte to its descriptor 3 just
// before its window is closed; the runner then gives it end_limit to end before it
// is killed.  Used by the closing test and the close stress test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace close_runner {

struct outcome {
    bool closed = false; // the child reached its close
    bool ended = false;  // and ended within end_limit of it
    int status = -1;
    long end_ms = -1; // from the close to the end
};

struct child {
    std::string program;
    std::vector<std::string> args;
    std::string error_path;              // where its standard error goes
    std::chrono::milliseconds end_limit; // from the close to the end
    int close_limit_ms;                  // from the start to the close
};

inline bool wait_readable(int fd, int timeout_ms) {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

// This process's environment with the backend set to headless and no other VUR_
// variable.
inline std::vector<std::string> child_environment() {
    std::vector<std::string> env = {"VUR_BACKEND=headless"};
    for (char **e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "VUR_", 4) != 0) env.push_back(*e);
    return env;
}

inline outcome run_child(const child &c) {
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
    posix_spawn_file_actions_addopen(&actions, 2, c.error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, marks[1], 3);

    std::vector<std::string> env_strings = child_environment();
    std::vector<std::string> args = {c.program};
    args.insert(args.end(), c.args.begin(), c.args.end());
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
    result.closed = wait_readable(marks[0], c.close_limit_ms) && read(marks[0], &mark, 1) == 1;
    close(marks[0]);
    if (result.closed) {
        auto closed_at = std::chrono::steady_clock::now();
        auto deadline = closed_at + c.end_limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &result.status, WNOHANG) == pid) {
                result.ended = true;
                result.end_ms = long(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed_at)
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

} // namespace close_runner
