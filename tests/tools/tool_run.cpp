// tool_run.cpp -- fork and exec of the converter with its output in files.
#include "tool_run.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the tool as a child whose output and error streams go to two hidden files in the work
// folder. One step forks and returns at once, the other waits, reads the two files and deletes
// them, so a later listing of the folder does not show them. The split lets a caller feed standard
// input through a pipe while the child runs. With output going to files, the child cannot stall on
// a full output pipe while the parent is still writing.
static std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the child; input_fd >= 0 becomes its standard input.
static pid_t start(const std::string &work_dir, const std::vector<std::string> &args, long file_size_limit,
                       int input_fd, int other_end)
{
    std::string out_path = work_dir + "/.stdout", err_path = work_dir + "/.stderr";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(VUR_QIM_PATH));
    for (auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        // Both files are opened before chdir, so a relative work_dir still names the right place.
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(work_dir.c_str()) != 0)
            _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        // dup2 gives descriptor 0 without the close-on-exec flag, so it survives execv. The child
        // must not keep the write end, or it would never see the end of its own input.
        if (input_fd >= 0) {
            dup2(input_fd, 0);
            close(input_fd);
            close(other_end);
        }
        if (file_size_limit > 0) {
            // A write past the limit then fails with EFBIG instead of a signal.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {rlim_t(file_size_limit), rlim_t(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // A pending alarm carries over execv, so a tool that hangs is ended by SIGALRM and shows
        // up in result.signal.
        alarm(60);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

static tool_result finish(const std::string &work_dir, pid_t child)
{
    tool_result result;
    int wait_status = 0;
    // After a failed fork child is -1, and status and signal keep their defaults.
    if (child > 0 && waitpid(child, &wait_status, 0) == child) {
        if (WIFEXITED(wait_status))
            result.status = WEXITSTATUS(wait_status);
        if (WIFSIGNALED(wait_status))
            result.signal = WTERMSIG(wait_status);
    }
    std::string out_path = work_dir + "/.stdout", err_path = work_dir + "/.stderr";
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

tool_result run_tool(const std::string &work_dir, const std::vector<std::string> &args, long file_size_limit)
{
    pid_t child = start(work_dir, args, file_size_limit, -1, -1);
    return finish(work_dir, child);
}

tool_result run_tool_with_input(const std::string &work_dir, const std::vector<std::string> &args,
                                const std::string &input)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return tool_result{};
    pid_t child = start(work_dir, args, 0, pipe_fds[0], pipe_fds[1]);
    // With the parent's read end gone, writing to a child that has ended fails instead of
    // blocking.
    close(pipe_fds[0]);
    // A tool that stops reading early must not end the test with SIGPIPE.
    auto old_handler = std::signal(SIGPIPE, SIG_IGN);
    for (size_t sent = 0; sent < input.size();) {
        ssize_t n = write(pipe_fds[1], input.data() + sent, input.size() - sent);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    // Closing the write end is what tells the child its input is over. It has to come before
    // finish, which waits for a child that may still be reading.
    close(pipe_fds[1]);
    std::signal(SIGPIPE, old_handler);
    return finish(work_dir, child);
}
