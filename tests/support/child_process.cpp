// child_process.cpp -- fork and exec with the output in memory files
// (memfd_create), so that a child writes nothing into any folder and can never
// block on a full pipe.
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace test_support {

namespace {

std::string read_from_start(int fd) {
    std::string text;
    char chunk[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(fd, chunk, sizeof chunk, at)) > 0; at += n) text.append(chunk, size_t(n));
    return text;
}

// In the child, between fork and exec.
// Only calls that are safe after fork in a process with threads.
[[noreturn]] void become(char *const *args, char *const *envp, const child_options &options, int out, int err,
                         int input_read, int input_write) {
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    if (input_read >= 0) {
        dup2(input_read, 0);
        close(input_read);
        close(input_write);
    }
    if (options.file_size_limit > 0) {
        // A write past the limit then fails with EFBIG instead of a signal.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.seconds > 0) alarm(unsigned(options.seconds));
    execvpe(args[0], args, envp);
    _exit(127);
}

// This process's environment with the options' settings and removals.
std::vector<std::string> environment_for(const child_options &options) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) env.push_back(*e);
    for (const std::string &setting : options.environment) {
        std::string name = setting.substr(0, setting.find('='));
        std::vector<std::string> kept;
        for (std::string &v : env)
            if (v.compare(0, name.size() + 1, name + "=") != 0) kept.push_back(std::move(v));
        env = std::move(kept);
        if (setting.size() > name.size()) env.push_back(setting);
    }
    return env;
}

} // namespace

child_result run_child(const std::vector<std::string> &argv, const child_options &options) {
    child_result result;
    if (argv.empty()) return result;
    std::vector<std::string> env = environment_for(options);
    std::vector<char *> args, envp;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    int out = memfd_create("child-out", MFD_CLOEXEC), err = memfd_create("child-err", MFD_CLOEXEC);
    int input[2] = {-1, -1};
    bool ready = out >= 0 && err >= 0 && (!options.send_input || pipe2(input, O_CLOEXEC) == 0);
    pid_t child = ready ? fork() : -1;
    if (child == 0) become(args.data(), envp.data(), options, out, err, input[0], input[1]);
    if (input[0] >= 0) close(input[0]);
    if (child > 0 && input[1] >= 0) {
        // A child that stops reading early must not end the test with SIGPIPE.
        auto old_handler = std::signal(SIGPIPE, SIG_IGN);
        for (size_t sent = 0; sent < options.input.size();) {
            ssize_t n = write(input[1], options.input.data() + sent, options.input.size() - sent);
            if (n <= 0) break;
            sent += size_t(n);
        }
        std::signal(SIGPIPE, old_handler);
    }
    if (input[1] >= 0) close(input[1]);
    int wait_status = 0;
    pid_t waited = -1;
    while (child > 0 && (waited = waitpid(child, &wait_status, 0)) < 0 && errno == EINTR) {}
    if (child > 0 && waited == child) {
        if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
        if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    }
    if (out >= 0) result.out = read_from_start(out), close(out);
    if (err >= 0) result.err = read_from_start(err), close(err);
    return result;
}

} // namespace test_support
