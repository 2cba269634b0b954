// entry_test.cpp -- whole programs through the process entry on the headless
// backend: the command text, VUR_SCRIPT's snaps and keys, a refused script, and
// the end of the process when the script closes the window.
#include "platform/headless/headless.h"
#include "platform/script/png_files.h"

#include "support/child_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

using test_support::child_result;

// Runs the child program in `folder` with these settings on top of the tests'
// environment, without a display, for at most 60 s.
child_result run_child(const test_support::scratch_folder &folder, std::vector<std::string> settings,
                       const std::vector<std::string> &args = {}) {
    // The program's path is argv[0], so a run without `args` makes the child print argc=1.
    std::vector<std::string> argv = {SCRIPT_CHILD_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::child_options options;
    // Bare names carry no value, unlike the NAME=value settings appended after them. They keep the
    // display of the machine that runs the tests out of the child's choice of backend.
    options.environment = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.environment.insert(options.environment.end(), settings.begin(), settings.end());
    options.folder = folder.path();
    return test_support::run_child(argv, options);
}

TEST(Entry, ScriptSnapsAndTypesThenTheProgramEndsByItself) {
    test_support::scratch_folder folder;
    std::string snap = folder / "snap.png";
    // The child reads exactly two keys and then returns 0, so two key steps end the run without a
    // close step.
    child_result o = run_child(
        folder, {"VUR_BACKEND=headless", "VUR_SCRIPT=snap " + snap + "; key Return; key Shift+a"}, {"one  two\tthree"});
    EXPECT_EQ(o.status, 0) << o.err;
    // One argument went in, yet the child counts three with its own name: the text is split at the
    // two spaces, which leave no empty argument between them, and the tab stays inside the last
    // one.
    EXPECT_NE(o.out.find("argc=3 [one] [two\tthree] end=null"), std::string::npos) << o.out;
    // Shift+a must arrive as 65, the code of "A", and not as 97.
    EXPECT_NE(o.out.find("key=13\nkey=65\n"), std::string::npos) << o.out;
    vur_headless::picture p;
    std::string error;
    ASSERT_TRUE(vur_script::read_png(snap, &p, &error)) << error;
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 240);
    // The child fills 30 x 5 pixels from (10, 20), so black covers x 10 to 39 and y 20 to 24. The
    // first two points are opposite corners of the box; (40, 24) and (10, 25) lie one pixel past
    // its right and lower edges and catch a size that is off by one.
    EXPECT_EQ(p.at(10, 20), 0x000000u);
    EXPECT_EQ(p.at(39, 24), 0x000000u);
    EXPECT_EQ(p.at(40, 24), 0xffffffu);
    EXPECT_EQ(p.at(10, 25), 0xffffffu);
}

TEST(Entry, WithoutADisplayTheHeadlessBackendIsChosen) {
    test_support::scratch_folder folder;
    child_result o = run_child(folder, {"VUR_SCRIPT=key a; key b"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("argc=1 end=null"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("key=97\nkey=98\n"), std::string::npos) << o.out;
}

TEST(Entry, ABadScriptIsRefusedBeforeTheProgramRuns) {
    test_support::scratch_folder folder;
    // The first step is well formed and the second is not, so the message has to count steps from
    // 1 and quote the refused one.
    child_result o = run_child(folder, {"VUR_BACKEND=headless", "VUR_SCRIPT=snap a.png; kex Return"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("step 2 \"kex Return\""), std::string::npos) << o.err;
    // The child prints and flushes its argc line before init_graphics, so a main that had started
    // at all would leave text here.
    EXPECT_EQ(o.out, "") << "the program must not have run";
}

TEST(Entry, WhenGtkCannotStartTheHeadlessBackendPlaysTheScriptAndSaysSo) {
    test_support::scratch_folder folder;
    child_result o = run_child(folder, {"VUR_BACKEND=gtk", "VUR_SCRIPT=key a; key b"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("key=97\nkey=98\n"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("VUR_SCRIPT: played by the headless backend"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("ignored"), std::string::npos) << o.err;
}

TEST(Entry, ARecordingIsIgnoredOnTheHeadlessBackendAndSaysSo) {
    test_support::scratch_folder folder;
    std::string file = folder / "never.script";
    child_result o = run_child(folder, {"VUR_BACKEND=headless", "VUR_RECORD=" + file, "VUR_SCRIPT=key a; key b"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("vur: VUR_RECORD: ignored"), std::string::npos) << o.err;
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "no file is made";
}

TEST(Entry, ClosingTheWindowEndsTheProgramWithZero) {
    // The snap waits until the key has been taken and the program waits again.
    test_support::scratch_folder folder;
    // The key answers the child's first wait_key, and the close then meets its second one. That
    // wait must not return -1 to the program, which would print it as a key.
    child_result o =
        run_child(folder, {"VUR_BACKEND=headless", "VUR_SCRIPT=key x; snap " + (folder / "sync.png") + "; close"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("key=120\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("key=-1"), std::string::npos) << o.out;
}

TEST(Entry, AboutBoxTextGoesToStandardError) {
    test_support::scratch_folder folder;
    // No step sends a key, so the child is still in its first endless wait when the close ends it.
    child_result o = run_child(folder, {"VUR_BACKEND=headless", "VUR_SCRIPT=menu 103; wait 3; close"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("[About]"), std::string::npos) << o.err;
}

} // namespace
