// script_stress_test.cpp -- a script's click at the start of a run must meet the
// regions the program attached before its first wait, and a click after a key
// the region made in answer to it, on every one of 200 runs, eight at a time so
// that the runs load the machine for each other.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One run of script_app: its standard output, or "status N" when it failed.
std::string run_once(const char *mode, const char *script) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("VUR_BACKEND", "headless", 1);
        setenv("VUR_SCRIPT", script, 1);
        dup2(pipe_fds[1], 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        close(pipe_fds[0]);
        execlp("timeout", "timeout", "30", SCRIPT_APP_PATH, mode, (char *)nullptr);
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;)
        if (n > 0) out.append(buffer, size_t(n));
        else if (errno != EINTR) break;
    close(pipe_fds[0]);
    int rc = 0;
    waitpid(pid, &rc, 0);
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) return "status " + std::to_string(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1);
    return out;
}

TEST(ScriptStress, ClicksMeetTheirRegionsOnEveryRunUnderLoad) {
    struct play {
        const char *mode;
        const char *script;
        const char *codes;
    };
    const play plays[] = {
        {"regions", "click 20 20; key Escape", "code=65537\ncode=27\n"},
        {"on-key", "key a; click 20 20; key Escape", "first=97\ncode=65537\ncode=27\n"},
    };
    const int RUNS = 200, PARALLEL = 8;
    std::atomic<int> next{0};
    std::vector<std::string> wrong(RUNS);
    std::vector<std::thread> workers;
    for (int w = 0; w < PARALLEL; ++w)
        workers.emplace_back([&] {
            for (int i; (i = next++) < RUNS;) {
                const play &p = plays[i % 2];
                std::string out = run_once(p.mode, p.script);
                if (out != p.codes) wrong[size_t(i)] = std::string(p.mode) + " gave " + out;
            }
        });
    for (auto &t : workers) t.join();
    int failures = 0;
    for (int i = 0; i < RUNS; ++i)
        if (!wrong[size_t(i)].empty() && ++failures <= 5) ADD_FAILURE() << "run " << i << ": " << wrong[size_t(i)];
    EXPECT_EQ(failures, 0) << "of " << RUNS << " runs";
}

} // namespace
