// script_play_test.cpp -- VUR_SCRIPT against whole programs (script_app.c):
// steps that wait for the program to catch up, pacing of long input, the
// report of dropped codes, expect with its reference pictures, and snaps that
// are whole or absent when the program ends.
#include "platform/headless/headless.h"
#include "platform/script/png_files.h"

#include "support/child_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using scratch = test_support::scratch_folder;
using outcome = test_support::child_result;

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs script_app with `args`, the script and further settings, headless, at
// most 60 s.
outcome run_app(const std::vector<std::string> &args, const std::string &script,
                const std::vector<std::pair<std::string, std::string>> &settings = {}) {
    std::vector<std::string> argv = {SCRIPT_APP_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::child_options options;
    options.environment = {"DISPLAY", "WAYLAND_DISPLAY", "VUR_BACKEND=headless", "VUR_SCRIPT=" + script};
    for (auto &kv : settings) options.environment.push_back(kv.first + "=" + kv.second);
    return test_support::run_child(argv, options);
}

TEST(ScriptPlay, PointerStepsWaitUntilTheProgramHasCaughtUp) {
    // The click comes first in each script; it must meet the region that main
    // attached before its first wait, or made in answer to the key before it.
    struct play {
        const char *mode;
        const char *script;
        const char *patience; // tenths, for the program that never waits
        const char *codes;
    };
    const play cases[] = {
        {"regions", "click 20 20; key Escape", "", "code=65537\ncode=27\n"},
        {"on-key", "key a; click 20 20; click 5 5; key Escape", "", "first=97\ncode=65537\ncode=27\n"},
        {"poller", "click 20 20; key Escape", "3", "code=65537\ncode=27\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<std::string, std::string>> settings;
        if (*c.patience) settings.push_back({"VUR_SCRIPT_PATIENCE", c.patience});
        outcome o = run_app({c.mode}, c.script, settings);
        EXPECT_EQ(o.status, 0) << c.mode << ": " << o.err;
        EXPECT_EQ(o.out, c.codes) << c.mode << ": " << o.err;
        if (*c.patience) {
            EXPECT_NE(o.err.find("did not wait for input within 0.3 s"), std::string::npos) << o.err;
        }
    }
}

TEST(ScriptPlay, ALongTextArrivesWholeAndInOrderBeforeTheNextStep) {
    std::string text;
    for (int i = 0; text.size() < 20000; ++i) text += i % 7 == 6 ? "\xE3\x81\x82" : std::string(1, char('a' + i % 26));
    // What the program must see: the code-page-932 bytes (あ is 0x82 0xA0).
    unsigned long count = 0, hash = 2166136261u;
    for (size_t i = 0; i < text.size();) {
        bool kana = (unsigned char)text[i] == 0xE3;
        const unsigned codes[2] = {kana ? 0x82u : (unsigned char)text[i], 0xA0u};
        for (int k = 0; k < (kana ? 2 : 1); ++k, ++count) hash = ((hash ^ codes[k]) * 16777619u) & 0xffffffffu;
        i += kana ? 3 : 1;
    }
    char expected[64];
    snprintf(expected, sizeof expected, "count=%lu hash=%08lx\n", count, hash);
    outcome o = run_app({"reader"}, "text " + text + "; key Escape");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected);
    EXPECT_EQ(o.err.find("dropped"), std::string::npos) << o.err;
}

TEST(ScriptPlay, CodesThatTheProgramDoesNotReadInTimeAreCountedOnStandardError) {
    // Busy for 3 s, so the player stops waiting after 0.2 s: of 300 characters
    // the event queue keeps 99.
    outcome o = run_app({"late", "30"}, "text " + std::string(300, 'x'), {{"VUR_SCRIPT_PATIENCE", "2"}});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "count=99\n");
    EXPECT_NE(o.err.find("vur: the event queue was full: 201 codes were dropped"), std::string::npos) << o.err;
}

TEST(ScriptPlay, ExpectComparesTheWindowWithItsReference) {
    scratch s;
    const std::string png = s / "box.png", qim = s / "box.qim";
    const std::string script = "expect " + png + "; expect " + qim + "; key Escape";

    // Missing references: an error naming the first, unless asked to write them.
    outcome o = run_app({"picture"}, script);
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.err.find("step 1 \"expect " + png + "\": the reference " + png + " does not exist"), std::string::npos)
        << o.err;
    EXPECT_FALSE(exists(png));
    o = run_app({"picture"}, script, {{"VUR_EXPECT_WRITE", "missing"}});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("wrote the missing reference " + qim), std::string::npos) << o.err;
    EXPECT_EQ(test_support::file_contents(qim).substr(0, 16), "#QIM000106400240");
    EXPECT_EQ(test_support::file_contents(qim).size(), 16u + 160 * 240);

    // Both match now, the PNG one and the raster one.
    o = run_app({"picture"}, script);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");

    // One pixel off: the step, the count and the box, and the two pictures.
    vur_headless::picture p;
    std::string error;
    ASSERT_TRUE(vur_script::read_png(png, &p, &error)) << error;
    p.pixels[size_t(7) * 640 + 300] = 0x555555;
    ASSERT_TRUE(vur_script::write_png(p, png, &error)) << error;
    o = run_app({"picture"}, script);
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.err.find("step 1 \"expect " + png + "\": 1 pixel differs from " + png +
                         ", within x 300..300, y 7..7; wrote " + (s / "box.actual.png") + " and " +
                         (s / "box.diff.png")),
              std::string::npos)
        << o.err;
    vur_headless::picture actual, diff;
    ASSERT_TRUE(vur_script::read_png(s / "box.actual.png", &actual, &error)) << error;
    ASSERT_TRUE(vur_script::read_png(s / "box.diff.png", &diff, &error)) << error;
    EXPECT_EQ(actual.at(300, 7), 0xffffffu);
    EXPECT_EQ(actual.at(10, 20), 0x000000u);
    EXPECT_EQ(diff.at(300, 7), 0xff0000u) << "the differing pixel is marked";
    EXPECT_EQ(diff.at(0, 0), 0xffffffu) << "white stays white";
    EXPECT_EQ(diff.at(10, 20), 0xc0c0c0u) << "black is dimmed";
    for (auto &name : s.names()) EXPECT_NE(name.rfind(".vur-", 0), 0u) << name;
}

TEST(ScriptPlay, ASnapIsWholeOrAbsentWhenTheProgramEndsMeanwhile) {
    // The program returns while snaps are being taken in its short waits.
    scratch s;
    std::string script;
    for (int i = 0; i < 100; ++i) script += "snap " + (s / "blink.png") + ";";
    for (int run = 0; run < 10; ++run) {
        unlink((s / "blink.png").c_str());
        outcome o = run_app({"blink", std::to_string(3 + run % 4)}, script);
        EXPECT_EQ(o.status, 0) << o.err;
        vur_headless::picture p;
        std::string error;
        if (exists(s / "blink.png")) {
            EXPECT_TRUE(vur_script::read_png(s / "blink.png", &p, &error)) << error;
        }
        for (auto &name : s.names()) EXPECT_NE(name.rfind(".vur-", 0), 0u) << name;
    }
}

TEST(ScriptPlay, OnVirtualTimeWaitsAndKeyRepeatsFollowTheScriptsClock) {
    // Left held from 0: its code at once, a wait ending every 100 ms, the first
    // repeat at 500 (after the wait that ends then) and one every 33 ms after it,
    // each starting a new wait; released at 600, the rest as before.
    const char *expected = "t=0 code=19200 held=1\nt=100 code=-1 held=1\nt=200 code=-1 held=1\n"
                           "t=300 code=-1 held=1\nt=400 code=-1 held=1\nt=500 code=-1 held=1\n"
                           "t=500 code=19200 held=1\nt=533 code=19200 held=1\nt=566 code=19200 held=1\n"
                           "t=599 code=19200 held=1\nt=699 code=-1 held=0\nt=750 code=27 held=0\n";
    for (int run = 0; run < 2; ++run) {
        outcome o = run_app({"timed"}, "down Left; advance 600; up Left; advance 150; key Escape",
                            {{"VUR_SCRIPT_TIME", "virtual"}});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, expected) << "run " << run << ": " << o.err;
    }
    // wait steps move the clock by their tenths; on skip, once the script is over
    // each timed wait ends at once at its due time.
    outcome o = run_app({"ticks", "3"}, "wait 30", {{"VUR_SCRIPT_TIME", "virtual"}});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "t=3000\n") << o.err;
    o = run_app({"ticks", "1000"}, "advance 0", {{"VUR_SCRIPT_TIME", "skip"}});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "t=1000000\n") << o.err;
}

TEST(ScriptPlay, AReferenceWrittenFromTheWindowGetsTheFoldersItNeeds) {
    scratch s;
    const std::string reference = s / "refs/deep/box.png";
    outcome refused = run_app({"picture"}, "expect " + reference + "; key Escape");
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_FALSE(exists(s / "refs")) << "a folder was made without VUR_EXPECT_WRITE";
    outcome o = run_app({"picture"}, "expect " + reference + "; key Escape", {{"VUR_EXPECT_WRITE", "missing"}});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("wrote the missing reference " + reference), std::string::npos) << o.err;
    vur_headless::picture p;
    std::string error;
    EXPECT_TRUE(vur_script::read_png(reference, &p, &error)) << error;
}

TEST(ScriptPlay, BadSettingsAreRefusedBeforeTheProgramRuns) {
    const std::pair<std::string, std::string> cases[] = {
        {"VUR_SCRIPT_TIME", "fast"},
        {"VUR_EXPECT_WRITE", "yes"},
        {"VUR_SCRIPT_PATIENCE", "0"},
        {"VUR_SCRIPT_PATIENCE", "1.5"},
    };
    for (const auto &c : cases) {
        outcome o = run_app({"regions"}, "key Escape", {c});
        EXPECT_EQ(o.status, 2) << c.first << "=" << c.second;
        EXPECT_NE(o.err.find(c.first + "=" + c.second), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

} // namespace
