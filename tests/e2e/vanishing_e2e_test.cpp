// vanishing_e2e_test.cpp -- the window destroyed by another client, the
// program's display connection killed, and the X server going away, each at a
// random moment while the program waits for a key or draws without pause: every
// run must end as a close, with its files flushed, status 0 for the window and
// status 1 and one line naming the display when the display was lost.  A hundred
// runs of each, several at a time.  And the Wayland compositor going away.
#include "e2e_fixture.h"
#include "support/scratch_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace {

enum class attack { destroy_window, kill_connection, stop_server };

// What a program says on standard error when its display went away.
std::string lost_line(const std::string &display) {
    return "vur: the connection to the display " + display +
           " was lost; the program ends as after a close, with status 1\n";
}

// An X server of the run's own, on the first free display (Xvfb picks it).
// Every wait on it has a bound: a server that never says it is ready, or never
// ends after SIGTERM, costs a fault or a SIGKILL instead of the whole test.
struct own_server {
    pid_t pid = -1;
    std::string display;

    bool start(const std::string &log) {
        // Close-on-exec, so that the servers and programs that the other
        // workers start meanwhile do not hold this server's ready pipe open.
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return false;
        pid = fork();
        if (pid == 0) {
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // dup2 onto itself would keep close-on-exec: clear it then.
            if (ready[1] == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(ready[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   (char *)nullptr);
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        if (pid > 0) number = ready_line(ready[0], 20000);
        close(ready[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        display = ":" + number;
        // Ready is what Xvfb says; taking a client is what counts.
        for (int tries = 0; tries < 100; tries++) {
            int status = -1;
            e2e::shell("DISPLAY=" + display + " timeout 10 xdotool getdisplaygeometry >/dev/null 2>&1", &status);
            if (status == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop();
        return false;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        if (!ended_within(pid, 10000)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    // The display number Xvfb writes on its ready pipe, or empty when none came
    // within timeout_ms or the pipe closed first.
    static std::string ready_line(int fd, int timeout_ms) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string line;
        for (;;) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count());
            struct pollfd p = {fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return "";
            char c;
            if (read(fd, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }
    static bool ended_within(pid_t child, int timeout_ms) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            if (waitpid(child, nullptr, WNOHANG) == child) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
};

std::string text_of(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The visible main window of the program with this process id on display.
std::string window_of(pid_t pid, const std::string &display, int timeout_ms) {
    auto began = std::chrono::steady_clock::now();
    do {
        std::istringstream in(e2e::shell("DISPLAY=" + display +
                                         " timeout 10 xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                         " --class '^MainClass$' 2>/dev/null"));
        std::string first;
        if (in >> first) return first;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() - began < std::chrono::milliseconds(timeout_ms));
    return "";
}

// One run; "" when it ended as a close, otherwise what went wrong.
std::string one_run(attack how, int run, const std::string &scratch, const std::string &shared_display);

// A fresh server that answered a probe has now and then (about once in a few
// hundred starts on a busy machine) refused the program's own connection, which
// then runs headless: that run is made again on another server.
std::string run_with_retry(attack how, int run, const std::string &scratch, const std::string &shared_display) {
    std::string fault;
    for (int attempt = 0; attempt < 3; attempt++) {
        fault = one_run(how, run, scratch, shared_display);
        if (how != attack::stop_server || fault.find("cannot start") == std::string::npos) break;
    }
    return fault;
}

std::string one_run(attack how, int run, const std::string &scratch, const std::string &shared_display) {
    std::mt19937 random(1000 + run);
    int delay_ms = std::uniform_int_distribution<int>(0, 300)(random);
    bool busy = run % 2;
    std::string where = std::string(busy ? " (drawing" : " (waiting") + ", after " + std::to_string(delay_ms) + " ms)";
    std::string err_file = scratch + "/run" + std::to_string(run) + ".err";
    std::string journal = scratch + "/run" + std::to_string(run) + ".journal";
    own_server server;
    std::string display = shared_display;
    if (how == attack::stop_server) {
        if (!server.start(scratch + "/xvfb" + std::to_string(run) + ".log")) return "Xvfb did not start";
        display = server.display;
    }
    std::vector<std::string> argv = {"/bin/sh",          "-c",    "exec \"$0\" $1 2>\"$2\"", e2e::keyprint_path(),
                                     busy ? "busy" : "", err_file};
    e2e::Program program = e2e::start(argv, {"DISPLAY=" + display, "KEYPRINT_JOURNAL=" + journal});
    std::string window = window_of(program.pid, display, 20000);
    if (window.empty()) {
        e2e::kill_program(program);
        server.stop();
        return "no window appeared on " + display + where + ": " + text_of(err_file);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    int attacked = 0;
    std::string said;
    if (how == attack::stop_server) {
        server.stop();
    } else {
        said = e2e::shell("DISPLAY=" + display +
                              (how == attack::destroy_window ? " timeout 10 xdotool windowclose "
                                                             : " timeout 10 xdotool windowkill ") +
                              window + " 2>&1",
                          &attacked);
    }
    int status = e2e::wait_exit(program, 10000);
    server.stop();
    std::string err = text_of(err_file);
    if (attacked != 0) return "xdotool could not reach the window " + window + where + ": " + said + " / " + err;
    int wanted_status = how == attack::destroy_window ? 0 : 1;
    if (status != wanted_status) return "status " + std::to_string(status) + where + ": " + err;
    size_t lines = 0;
    const std::string line = lost_line(display);
    for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) lines++;
    size_t wanted = how == attack::destroy_window ? 0 : 1;
    if (lines != wanted) return "the lost-display line came " + std::to_string(lines) + " times" + where + ": " + err;
    // Exit processing ran: the stream that was never flushed is in the file.  (A
    // program stopped in the middle of its drawing may have held a lock that
    // exit processing needs, which then is cut short.)
    if (!busy && text_of(journal) != "started\n") return "the journal was not flushed" + where + ": " + err;
    return "";
}

void hundred_runs(attack how) {
    if (e2e::on_wayland()) GTEST_SKIP() << "X clients, X connections and X servers: nothing of this exists on Wayland";
    const std::string scratch = e2e::scratch_directory();
    const char *shared = std::getenv("DISPLAY");
    std::atomic<int> next{0};
    std::mutex guard;
    std::vector<std::string> faults;
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; w++)
        workers.emplace_back([&] {
            for (int run; (run = next++) < 100;) {
                std::string fault = run_with_retry(how, run, scratch, shared ? shared : "");
                if (!fault.empty()) {
                    std::lock_guard<std::mutex> hold(guard);
                    faults.push_back("run " + std::to_string(run) + ": " + fault);
                }
            }
        });
    for (auto &w : workers) w.join();
    test_support::remove_folder(scratch);
    EXPECT_EQ(faults.size(), 0u);
    for (const std::string &f : faults) ADD_FAILURE() << f;
}

TEST_F(EndToEnd, AHundredWindowsDestroyedByAnotherClientAtRandomMomentsEachEndAsAClose) {
    hundred_runs(attack::destroy_window);
}

TEST_F(EndToEnd, AHundredDisplayConnectionsKilledAtRandomMomentsEachEndAsACloseWithStatusOne) {
    hundred_runs(attack::kill_connection);
}

TEST_F(EndToEnd, AHundredXServersGoingAwayAtRandomMomentsEachEndAsACloseWithStatusOne) {
    hundred_runs(attack::stop_server);
}

// The compositor of this run (run-under-sway.sh) killed under a program waiting
// for a key: GDK would end the process at once with status 1 and its files
// unflushed; it ends as after a close instead.
TEST_F(EndToEnd, TheCompositorGoingAwayEndsTheProgramAsACloseWithItsFilesFlushedAndStatusOne) {
    const char *compositor = std::getenv("E2E_SWAY_PID");
    if (!e2e::on_wayland() || !compositor)
        GTEST_SKIP() << "a Wayland compositor of the run's own: under X the X servers going away stand for it";
    const std::string scratch = e2e::scratch_directory();
    const std::string journal = scratch + "/run.journal", err_file = scratch + "/run.err";
    program = e2e::start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", e2e::keyprint_path(), err_file},
                         {"KEYPRINT_JOURNAL=" + journal});
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(e2e::read_line(program, first_line, 10000)) << "keyprint printed nothing";
    ASSERT_FALSE(e2e::find_main_window().empty());
    kill(std::atoi(compositor), SIGKILL);
    EXPECT_EQ(e2e::wait_exit(program, 10000), 1);
    EXPECT_EQ(text_of(err_file), lost_line(std::getenv("WAYLAND_DISPLAY")));
    EXPECT_EQ(text_of(journal), "started\n");
    test_support::remove_folder(scratch);
}

} // namespace
