// process_ends_test.cpp -- a whole program ended every way a process ends, on the
// headless backend: returning from main, "&Exit", the close button, SIGTERM and
// SIGINT, and the application's own exit(7).  Each end goes through the C
// library's exit processing: the file that the program wrote with fprintf and
// never closed is complete, its atexit handler and its static destructor ran, and
// the status is main's, exit's or 0.  Also: a second signal while closing, a
// thread stopped while it held a lock that exit processing needs, and a program
// left without a display or a script, which says that nothing can answer it.
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const char *const everything_written = "main wrote\natexit ran\ndestructor ran\n";
const char *const nothing_answers_hint = "nothing can give";

std::string slurp(const std::string &path) { return test_support::file_contents(path); }

// How a child ended: its exit status, or the signal that ended it.
struct ending {
    bool ended = false; // false: still running after the cap, then killed
    int status = -1;    // exit status when it exited
    int signal = 0;     // the signal when a signal ended it
};

class Process : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.ok()) << strerror(errno); }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }

    // Starts the child with `mode`, its stdout on a pipe and its stderr in a file,
    // without a display, with these VAR=VALUE settings.
    void start(const std::string &mode, const std::vector<std::string> &settings) {
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name.rfind("VUR_", 0) == 0) continue;
            env.push_back(entry);
        }
        env.insert(env.end(), settings.begin(), settings.end());
        std::vector<char *> envp;
        for (auto &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = PROCESS_CHILD_PATH;
        std::vector<char *> argv = {program.data(), record.data(), const_cast<char *>(mode.c_str()), nullptr};

        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out = fds[0];
        ASSERT_EQ(rc, 0) << strerror(rc);
    }

    // The next line on the child's stdout; empty when none came within the cap.
    std::string read_line(int cap_ms = 30000) {
        std::string line;
        char c;
        while (true) {
            struct pollfd p = {out, POLLIN, 0};
            if (poll(&p, 1, cap_ms) <= 0) return "";
            if (read(out, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }

    // Waits for the child's end, killing it after the cap (a hang, not a time).
    ending wait_end(int cap_ms = 30000) {
        ending e;
        for (int waited = 0; waited <= cap_ms; waited += 5) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                e.ended = true;
                if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
                if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
                return e;
            }
            usleep(5000);
        }
        return e;
    }

    // Polls the stderr file until it contains `text`, up to the cap.
    bool stderr_shows(const std::string &text, int cap_ms = 30000) {
        for (int waited = 0; waited <= cap_ms; waited += 10) {
            if (slurp(errors).find(text) != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }

    // The script's first step: a snap, written once the program waits in wait_key
    // (holding nothing), so that a signal sent after it stops the program there.
    std::string idle_snap() const { return "snap " + idle_picture; }
    bool wait_until_idle(int cap_ms = 30000) {
        for (int waited = 0; waited <= cap_ms; waited += 10) {
            if (access(idle_picture.c_str(), F_OK) == 0) return true;
            usleep(10000);
        }
        return false;
    }

    test_support::scratch_folder scratch{"vur-process"};
    std::string record = scratch / "record.txt", errors = scratch / "stderr.txt";
    std::string idle_picture = scratch / "idle.png";
    pid_t pid = -1;
    int out = -1;
};

TEST_F(Process, EveryEndRunsExitProcessingWithItsStatus) {
    struct end_case {
        const char *name;
        const char *mode;
        const char *steps; // the script after a snap that waits for the program
        int signal;        // sent once the program waits, 0 for none
        int status;
    };
    const end_case cases[] = {
        {"main returns 3", "return", "key a", 0, 3}, {"&Exit", "wait", "menu 102", 0, 0},
        {"the close button", "wait", "close", 0, 0}, {"SIGTERM", "wait", "", SIGTERM, 0},
        {"SIGINT", "wait", "", SIGINT, 0},           {"exit(7) on the application thread", "exit", "key a", 0, 7},
    };
    for (const end_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(idle_picture.c_str());
        std::string script = idle_snap() + (*c.steps ? "; " : "") + c.steps;
        ASSERT_NO_FATAL_FAILURE(start(c.mode, {"VUR_BACKEND=headless", "VUR_SCRIPT=" + script}));
        ASSERT_EQ(read_line(), "ready");
        if (c.signal) {
            ASSERT_TRUE(wait_until_idle());
            kill(pid, c.signal);
        }
        ending e = wait_end();
        ASSERT_TRUE(e.ended) << "the program did not end";
        EXPECT_EQ(e.signal, 0);
        EXPECT_EQ(e.status, c.status) << slurp(errors);
        EXPECT_EQ(slurp(record), everything_written);
        EXPECT_EQ(slurp(errors).find(nothing_answers_hint), std::string::npos) << "a script or a test answers";
        close(out);
        out = -1;
    }
}

TEST_F(Process, ASecondSignalWhileClosingEndsTheProcessAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start("stuck", {"VUR_BACKEND=headless", "VUR_SCRIPT=" + idle_snap()}));
    ASSERT_EQ(read_line(), "ready");
    ASSERT_TRUE(wait_until_idle());
    kill(pid, SIGTERM);
    ASSERT_EQ(read_line(), "exiting") << "the first signal closes the program";
    kill(pid, SIGTERM);
    ending e = wait_end();
    ASSERT_TRUE(e.ended) << "the second signal did not end the program";
    EXPECT_EQ(e.signal, SIGTERM);
}

// The application thread is stopped while it holds stdout's lock, and an atexit
// handler then flushes stdout: exit processing cannot finish, and the process
// still ends, with the status of the close.
TEST_F(Process, AThreadStoppedHoldingALockThatExitNeedsDoesNotHangTheEnd) {
    ASSERT_NO_FATAL_FAILURE(start("locked", {"VUR_BACKEND=headless"}));
    ASSERT_EQ(read_line(), "ready");
    kill(pid, SIGTERM);
    ending e = wait_end();
    ASSERT_TRUE(e.ended) << "exit processing hung on the stopped thread's lock";
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 0);
}

TEST_F(Process, WithoutADisplayOrAScriptTheFirstEndlessWaitSaysThatNothingCanAnswer) {
    ASSERT_NO_FATAL_FAILURE(start("wait", {}));
    ASSERT_EQ(read_line(), "ready");
    ASSERT_TRUE(stderr_shows(nothing_answers_hint)) << slurp(errors);
    kill(pid, SIGTERM); // Ctrl-C is how such a program ends
    ending e = wait_end();
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.status, 0);
    std::string err = slurp(errors);
    EXPECT_NE(err.find("VUR_SCRIPT"), std::string::npos) << err;
    EXPECT_EQ(err.find(nothing_answers_hint), err.rfind(nothing_answers_hint)) << "said once: " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    EXPECT_EQ(slurp(record), everything_written);
}

// A wait with a time-out ends by itself, so without a display or a script it
// says nothing of input that nothing can give (a game's frames wait that way).
TEST_F(Process, WaitsWithATimeOutWithoutADisplaySayNothingOfMissingInput) {
    ASSERT_NO_FATAL_FAILURE(start("timed", {}));
    ASSERT_EQ(read_line(), "ready");
    ending e = wait_end();
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(slurp(errors).find(nothing_answers_hint), std::string::npos) << slurp(errors);
}

// A display that cannot be opened is named in the line that says the program
// runs headless, so that a wrong DISPLAY can be told from a missing one.
TEST_F(Process, ADisplayThatCannotBeOpenedIsNamedWhenTheProgramRunsHeadless) {
    // No X server listens on this display number; GDK is kept to X so that a
    // Wayland compositor of another run is not found instead.
    ASSERT_NO_FATAL_FAILURE(start("wait", {"DISPLAY=:48813", "GDK_BACKEND=x11"}));
    ASSERT_EQ(read_line(), "ready");
    ASSERT_TRUE(stderr_shows(nothing_answers_hint)) << slurp(errors);
    kill(pid, SIGTERM);
    ending e = wait_end();
    ASSERT_TRUE(e.ended);
    std::string err = slurp(errors);
    EXPECT_NE(err.find("cannot open the display (DISPLAY=:48813); using the headless backend"), std::string::npos)
        << err;
}

} // namespace
