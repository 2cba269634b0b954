// entry_test.cpp -- whole programs through the process entry on the headless
// backend: the command text, VUR_SCRIPT's snaps and keys, a refused script, and
// the end of the process when the script closes the window.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The status is the one the shell passes on: the child's own, or 124 when `timeout` stopped it
// after 60 s, which no test here expects.
struct outcome {
    int status; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The process id keeps test processes that run side by side apart. It follows the whole name, so
// "snap.png" in process 4242 becomes "snap.png4242". Within one process the same name gives the
// same path again.
std::string temp(const char *name) { return std::string(::testing::TempDir()) + name + std::to_string(getpid()); }

// Runs the child program with `env` (shell assignments) and `args`, without a
// display.
outcome run_child(const std::string &env, const std::string &args) {
    std::string out = temp("child.out"), err = temp("child.err");
    // The shell splits this text, so a value with spaces or ";" needs its own single quotes in
    // `env`; an unquoted ";" would end the command there. The `env` tool drops the two display
    // variables first, then applies the assignments and starts `timeout`.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + env + " timeout 60 " SCRIPT_CHILD_PATH " " + args +
                          " >" + out + " 2>" + err;
    // The call returns only after the command has ended, so both files are complete when they are
    // read. They must be read before they are removed below.
    int rc = std::system(command.c_str());
    outcome o{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

TEST(Entry, ScriptSnapsAndTypesThenTheProgramEndsByItself) {
    std::string snap = temp("snap.png");
    // The single quotes hand the two spaces and the real tab to the child as one argument, so any
    // splitting seen in its output is done after the shell.
    outcome o = run_child("VUR_BACKEND=headless VUR_SCRIPT='snap " + snap + "; key Return; key Shift+a'",
                          "'one  two\tthree'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("argc=3 [one] [two\tthree] end=null"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("key=13\nkey=65\n"), std::string::npos) << o.out;
    vur_headless::picture p;
    std::string error;
    ASSERT_TRUE(vur_headless::read_png(snap, &p, &error)) << error;
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 240);
    // Black spans x 10 to 10 + 30 - 1 = 39 and y 20 to 20 + 5 - 1 = 24; the two white points are
    // the nearest ones outside on the right and below.
    EXPECT_EQ(p.at(10, 20), 0x000000u);
    EXPECT_EQ(p.at(39, 24), 0x000000u);
    EXPECT_EQ(p.at(40, 24), 0xffffffu);
    EXPECT_EQ(p.at(10, 25), 0xffffffu);
    std::remove(snap.c_str());
}

TEST(Entry, WithoutADisplayTheHeadlessBackendIsChosen) {
    outcome o = run_child("VUR_SCRIPT='key a; key b'", "");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("argc=1 end=null"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("key=97\nkey=98\n"), std::string::npos) << o.out;
}

TEST(Entry, ABadScriptIsRefusedBeforeTheProgramRuns) {
    outcome o = run_child("VUR_BACKEND=headless VUR_SCRIPT='snap a.png; kex Return'", "");
    // The child's main returns 0 only, so a 2 cannot come from it.
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("step 2 \"kex Return\""), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "") << "the program must not have run";
}

TEST(Entry, WhenGtkCannotStartTheHeadlessBackendPlaysTheScriptAndSaysSo) {
    // The backend is asked for by name, but run_child has removed both display variables, so GTK
    // has nothing to open.
    outcome o = run_child("VUR_BACKEND=gtk VUR_SCRIPT='key a; key b'", "");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("key=97\nkey=98\n"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("VUR_SCRIPT: played by the headless backend"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("ignored"), std::string::npos) << o.err;
}

TEST(Entry, ARecordingIsIgnoredOnTheHeadlessBackendAndSaysSo) {
    std::string file = temp("never.script");
    outcome o = run_child("VUR_BACKEND=headless VUR_RECORD=" + file + " VUR_SCRIPT='key a; key b'", "");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("vur: VUR_RECORD: ignored"), std::string::npos) << o.err;
    // A result other than 0 from access means here that the path does not exist.
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "no file is made";
}

TEST(Entry, ClosingTheWindowEndsTheProgramWithZero) {
    // The snap waits until the key has been taken and the program waits again.
    std::string snap = temp("sync.png");
    outcome o = run_child("VUR_BACKEND=headless VUR_SCRIPT='key x; snap " + snap + "; close'", "");
    // Only the moment of the snap matters, not its picture, so the file goes before the checks.
    std::remove(snap.c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("key=120\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("key=-1"), std::string::npos) << o.out;
}

TEST(Entry, AboutBoxTextGoesToStandardError) {
    // The script has no key step, so without the close the child would wait in wait_key until the
    // time limit.
    outcome o = run_child("VUR_BACKEND=headless VUR_SCRIPT='menu 103; wait 3; close'", "");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("[About]"), std::string::npos) << o.err;
}

} // namespace
