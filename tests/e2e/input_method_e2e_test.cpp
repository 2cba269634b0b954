// A real Japanese input method (Fcitx 5 with Mozc, on a D-Bus session of its
// own) in front of the window: romaji become kana, a conversion gives kanji, the
// committed text arrives as code page 932 codes; toggle_ime switches the engine
// itself; keys the engine lets pass keep their codes; nothing that is still being
// composed reaches the program.  Without an input method server the window has
// no input method at all.  The same on X and on Wayland, where the program
// reaches Fcitx over the bus through GTK's fcitx module, as GTK programs do on
// Wayland desktops, or, in the run with E2E_INPUT_METHOD=relay, through the
// compositor's relay (GTK's wayland module, Fcitx serving the compositor).
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "support/scratch_folder.h"
#include "wayland_desktop.h"

namespace {

class InputMethod : public EndToEnd {
protected:
    static void SetUpTestSuite() {
        if (!e2e::missing_tool().empty()) return;
        if ((!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) && !e2e::on_wayland()) return;
        session_dir = e2e::scratch_directory();
        int status = 0;
        std::string out = e2e::shell(std::string(E2E_SOURCE_DIR) + "/start-input-method.sh " + session_dir +
                                         (through_relay() ? " relay" : ""),
                                     &status);
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("address=", 0) == 0) bus_address = line.substr(8);
            if (line.rfind("pids=", 0) == 0) pids = line.substr(5);
            if (line.rfind("missing: ", 0) == 0) missing = line.substr(9);
        }
        if (status != 0 && missing.empty()) missing = "the input method did not start: " + out;
    }
    static void TearDownTestSuite() {
        std::istringstream in(pids);
        pid_t pid;
        while (in >> pid) kill(pid, SIGTERM);
        if (session_dir.empty()) return;
        // Mozc's server leaves Fcitx's process group and outlives it: it is
        // found by the home folder the session gave it, and ended at once
        // (it takes seconds to end politely, and its folder goes next).
        for (pid_t helper : processes_with_home(session_dir + "/home")) kill(helper, SIGKILL);
        test_support::remove_folder(session_dir);
    }
    // The top-left corner of an X window in root pixels.
    static std::pair<int, int> window_origin(const std::string &id) {
        std::istringstream geometry(e2e::shell("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
        std::pair<int, int> at = {-1, -1};
        std::string line;
        while (std::getline(geometry, line)) {
            if (line.rfind("X=", 0) == 0) at.first = std::atoi(line.c_str() + 2);
            if (line.rfind("Y=", 0) == 0) at.second = std::atoi(line.c_str() + 2);
        }
        return at;
    }
    static std::vector<pid_t> processes_with_home(const std::string &home) {
        std::vector<pid_t> found;
        std::string wanted = "HOME=" + home;
        DIR *proc = opendir("/proc");
        if (!proc) return found;
        while (struct dirent *e = readdir(proc)) {
            pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid <= 0) continue;
            std::ifstream env(std::string("/proc/") + e->d_name + "/environ", std::ios::binary);
            std::string all((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
            std::istringstream vars(all);
            std::string var;
            while (std::getline(vars, var, '\0')) {
                if (var == wanted) {
                    found.push_back(pid);
                    break;
                }
            }
        }
        closedir(proc);
        return found;
    }
    void SetUp() override { start_with_method({"ime", "clickbox"}); }

    // Starts keyprint with these arguments and settings in front of the input
    // method, and waits until the engine is on for its window.
    void start_with_method(const std::vector<std::string> &args, std::vector<std::string> settings = {}) {
        EndToEnd::SetUp();
        if (IsSkipped()) return;
        if (!missing.empty()) GTEST_SKIP() << "no Japanese input method: " << missing;
        ASSERT_FALSE(bus_address.empty());
        settings.push_back(through_relay() ? "GTK_IM_MODULE=wayland" : "GTK_IM_MODULE=fcitx");
        settings.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_address);
        ASSERT_NO_FATAL_FAILURE(start_keyprint(args, settings));
        ASSERT_EQ(first_line, "ime 1") << "the window's input method starts open";
        ASSERT_TRUE(wait_engine_state(2)) << "the engine was not switched on for the window";
    }

    // Waits up to 10 s until Fcitx reports this state for the focused input
    // context (1 inactive, 2 active).
    bool wait_engine_state(int state) {
        std::string want = "int32 " + std::to_string(state);
        for (int i = 0; i < 200; i++) {
            std::string out = e2e::shell("DBUS_SESSION_BUS_ADDRESS='" + bus_address +
                                         "' dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller "
                                         "org.fcitx.Fcitx.Controller1.State 2>/dev/null");
            if (out.find(want) != std::string::npos) return true;
            usleep(50000);
        }
        return false;
    }

    // The codes that arrive within timeout_ms, none expected after them.
    std::vector<int> codes_within(int timeout_ms) {
        std::vector<int> codes;
        std::string line;
        while (e2e::read_line(program, line, timeout_ms)) codes.push_back(e2e::code_of(line));
        return codes;
    }
    // The next line the program prints.  A key goes through Fcitx before it
    // reaches the program, which on a machine loaded by a sanitizer run has
    // taken more than 10 s: so this waits up to 30 s, as the servers' starts do.
    std::string next_line() {
        std::string line;
        return e2e::read_line(program, line, 30000) ? line : "(nothing)";
    }

    static bool through_relay() {
        const char *route = std::getenv("E2E_INPUT_METHOD");
        return route && std::string(route) == "relay";
    }

    static std::string session_dir, bus_address, pids, missing;
};
std::string InputMethod::session_dir, InputMethod::bus_address, InputMethod::pids, InputMethod::missing;

TEST_F(InputMethod, RomajiBecomeKanaThatArriveOnlyWhenCommitted) {
    e2e::type_text("aiu");
    EXPECT_EQ(codes_within(700), std::vector<int>{}) << "text being composed reached the program";
    e2e::keys("Return");
    // あいう
    EXPECT_EQ(codes_until(0xA4), (std::vector<int>{0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4}));
}

TEST_F(InputMethod, AConversionToKanjiIsCommittedWithReturn) {
    e2e::type_text("nihon");
    e2e::keys("space");
    EXPECT_EQ(codes_within(700), std::vector<int>{}) << "the candidate reached the program before Return";
    e2e::keys("Return");
    // 日本
    EXPECT_EQ(codes_until(0x7B), (std::vector<int>{0x93, 0xFA, 0x96, 0x7B}));
}

TEST_F(InputMethod, ToggleImeClosesTheEngineAndOpensItAgainAndTheStatusFollowsAtOnce) {
    e2e::keys("F9");
    EXPECT_EQ(next_line(), "ime 0");
    EXPECT_TRUE(wait_engine_state(1)) << "the engine is still on";
    e2e::type_text("ka");
    EXPECT_EQ(codes_until('a'), (std::vector<int>{'k', 'a'})) << "closed, typed letters arrive as they are";
    e2e::keys("F9");
    EXPECT_EQ(next_line(), "ime 1");
    EXPECT_TRUE(wait_engine_state(2)) << "the engine is still off";
    e2e::type_text("ka");
    e2e::keys("Return");
    EXPECT_EQ(codes_until(0xA9), (std::vector<int>{0x82, 0xA9})) << "open again, ka becomes ka in kana";
}

// The engine's own hotkey (Ctrl+Space) switches it off and on as the user
// wants: the status follows before the program sees a key, so that toggle_ime
// then opens what the user closed and closes what the user opened; and closed by
// the program, the engine still sees its hotkey, so that the user opens it again.
TEST_F(InputMethod, TheUsersOwnSwitchesOfTheEngineAreFollowed) {
    e2e::keys("ctrl+space");
    ASSERT_TRUE(wait_engine_state(1)) << "the hotkey did not switch the engine off";
    e2e::type_text("ka");
    EXPECT_EQ(codes_until('a'), (std::vector<int>{'k', 'a'})) << "switched off, typed letters arrive as they are";
    e2e::keys("F9");
    EXPECT_EQ(next_line(), "ime 1") << "the status did not follow the user's switch off";
    ASSERT_TRUE(wait_engine_state(2));
    e2e::keys("F9");
    EXPECT_EQ(next_line(), "ime 0");
    ASSERT_TRUE(wait_engine_state(1));
    e2e::keys("ctrl+space");
    ASSERT_TRUE(wait_engine_state(2)) << "closed by the program, the engine did not see its hotkey";
    e2e::type_text("ka");
    e2e::keys("Return");
    EXPECT_EQ(codes_until(0xA9), (std::vector<int>{0x82, 0xA9}));
    e2e::keys("F9");
    EXPECT_EQ(next_line(), "ime 0") << "the status did not follow the user's switch on";
}

// With nothing being composed the engine lets these keys pass.
TEST_F(InputMethod, SpecialKeysAndCtrlCombinationsKeepTheirCodesWithTheMethodOpen) {
    e2e::keys("Prior F1 shift+Left ctrl+End ctrl+a ctrl+z Return BackSpace Tab Escape");
    EXPECT_EQ(codes_until(27), (std::vector<int>{0x4900, 0x3B00, 0x4B0F, 0x4FF0, 1, 26, 13, 8, 9, 27}));
}

// A box that the program opens while a word is being composed takes the focus
// from the window: what was composed never reaches the program, and the method
// goes on afterwards.
TEST_F(InputMethod, AMessageBoxOpenedWhileComposingDropsTheComposition) {
    e2e::type_text("ka");
    // keyprint's button (at 100, 60, 80 x 40) opens the box.
    e2e::pointer_move(window, 140, menu_height + 80);
    e2e::pointer_button(true);
    e2e::pointer_button(false);
    std::string box = e2e::find_window_by_title("Vur Debug Message", 10000);
    ASSERT_FALSE(box.empty());
    e2e::focus(box);
    e2e::keys("Return");
    ASSERT_TRUE(e2e::wait_title_gone("Vur Debug Message", 10000));
    EXPECT_EQ(next_line(), "box 1");
    e2e::focus(window);
    ASSERT_TRUE(wait_engine_state(2));
    e2e::type_text("su");
    e2e::keys("Return");
    // su in kana only.
    EXPECT_EQ(codes_until(0xB7), (std::vector<int>{0x82, 0xB7}));
}

// Through the compositor's relay the engine has no window of its own to show the
// composition in (sway offers input methods no popups): the window shows it
// over the picture, here at the picture's bottom-left corner (no text window),
// and nothing reaches the program before Return commits it.
TEST_F(InputMethod, ThroughTheRelayTheWindowShowsTheComposition) {
    if (!through_relay()) GTEST_SKIP() << "Fcitx shows the composition in its own window here";
    // The bottom-left corner of the picture, once the program's drawing has settled.
    auto corner = [&] { return e2e::grab(window, 0, menu_height + 240 - 40, 200, 40); };
    e2e::Image before = corner(), now;
    for (int i = 0; i < 50 && (now = corner()) != before; i++) {
        before = now;
        usleep(100000);
    }
    e2e::type_text("ka");
    bool shown = false;
    for (int i = 0; i < 200 && !shown; i++) {
        usleep(50000);
        now = corner();
        // The box's bottom-left corner lies on the picture's.
        shown = now.width == 200 && now != before && now.rgb[(39 * 200 + 0) * 3] == 0;
    }
    EXPECT_TRUE(shown) << "no composition at the picture's bottom-left corner";
    std::string line;
    EXPECT_FALSE(e2e::read_line(program, line, 300)) << "reached the program before it was committed: " << line;
    e2e::keys("Return");
    EXPECT_EQ(codes_until(0xA9), (std::vector<int>{0x82, 0xA9}));
}

// IBus with Mozc gives the program what it composes to show: the window shows it
// over the picture at the text cursor, underlined, and nothing reaches the
// program before Return commits it.  Under root IBus and so the program run as
// the user nobody (start-ibus.sh).  Seen in pictures: what changed since before
// the word was typed starts at the text cursor.
class IbusInputMethod : public InputMethod {
protected:
    static void SetUpTestSuite() {
        if (!e2e::missing_tool().empty()) return;
        if ((!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) && !e2e::on_wayland()) return;
        ibus_dir = e2e::scratch_directory();
        int status = 0;
        std::string out = e2e::shell(std::string(E2E_SOURCE_DIR) + "/start-ibus.sh " + ibus_dir, &status);
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("address=", 0) == 0) ibus_bus = line.substr(8);
            if (line.rfind("ibus=", 0) == 0) ibus_address = line.substr(5);
            if (line.rfind("home=", 0) == 0) ibus_home = line.substr(5);
            if (line.rfind("pids=", 0) == 0) ibus_pids = line.substr(5);
            if (line.rfind("user=", 0) == 0) ibus_user = line.substr(5);
            if (line.rfind("missing: ", 0) == 0) ibus_missing = line.substr(9);
        }
        if (status != 0 && ibus_missing.empty()) ibus_missing = "IBus did not start: " + out;
    }
    static void TearDownTestSuite() {
        std::istringstream in(ibus_pids);
        pid_t pid;
        while (in >> pid) kill(pid, SIGTERM);
        if (ibus_dir.empty()) return;
        for (pid_t helper : processes_with_home(ibus_home)) kill(helper, SIGKILL);
        test_support::remove_folder(ibus_dir);
    }
    void SetUp() override { start_with_ibus(); }

    // Starts keyprint with a text window in front of IBus, at `zoom`.
    void start_with_ibus() {
        EndToEnd::SetUp();
        if (IsSkipped()) return;
        if (!ibus_missing.empty()) GTEST_SKIP() << "no IBus with Mozc: " << ibus_missing;
        if (!ibus_user.empty())
            run_as = {"/usr/bin/setpriv", "--reuid=" + ibus_user, "--regid=" + ibus_user, "--clear-groups"};
        std::vector<std::string> settings = {"GTK_IM_MODULE=ibus", "IBUS_ADDRESS=" + ibus_address,
                                             "DBUS_SESSION_BUS_ADDRESS=" + ibus_bus, "HOME=" + ibus_home};
        if (zoom != 1) settings.push_back("VUR_ZOOM=" + std::to_string(zoom));
        ASSERT_NO_FATAL_FAILURE(start_keyprint({"ime", "textwin"}, settings));
        ASSERT_EQ(first_line, "ime 1") << "the window's input method starts open";
    }
    // The text window's first line from its cursor on, from 8 window pixels
    // above and left of it: keyprint's "> " leaves the cursor at screen pixel
    // (216, 104) on a line 12 high.  Below the line Mozc's own window may show
    // its suggestions (under X).
    e2e::Image around_cursor() {
        return e2e::grab(window, 216 * zoom - 8, menu_height + 104 * zoom - 8, 200, 8 + 12 * zoom);
    }

    // Once the program has drawn its text window (the frame's line 2 pixels
    // above the cursor's, white above it) and its drawing has settled (two
    // pictures a tenth of a second apart alike): around_cursor; empty if never.
    e2e::Image settled_picture() {
        e2e::Image before = around_cursor(), now;
        const int frame_row = 8 - 2 * zoom;
        auto drawn = [&](const e2e::Image &p) {
            return p.width > 0 && p.rgb[0] == 255 && p.rgb[size_t(frame_row) * p.width * 3] == 0;
        };
        for (int i = 0; i < 100 && ((now = around_cursor()) != before || !drawn(now)); i++) {
            before = now;
            usleep(100000);
        }
        return drawn(before) ? before : e2e::Image{};
    }
    // Waits up to 10 s for the composition's box, whose top-left corner lies at
    // the cursor (8, 8 into the picture); the last picture in *now.
    bool composition_shows(const e2e::Image &before, e2e::Image *now) {
        for (int i = 0; i < 200; i++) {
            usleep(50000);
            *now = around_cursor();
            if (now->width == before.width && *now != before && now->rgb[(8 * now->width + 8) * 3] == 0) return true;
        }
        return false;
    }

    // Types "kana" and converts it with Space (the box shows the conversion),
    // waiting for the box each time, then Space again, which opens the candidates.
    void open_candidates() {
        const e2e::Image before = settled_picture();
        ASSERT_GT(before.width, 0) << "the text window was not drawn";
        e2e::type_text("kana");
        e2e::Image now, converted;
        ASSERT_TRUE(composition_shows(before, &now)) << "no composition at the text cursor";
        e2e::keys("space");
        ASSERT_TRUE(composition_shows(now, &converted)) << "no conversion at the text cursor";
        e2e::keys("space");
    }

    static std::string ibus_dir, ibus_bus, ibus_address, ibus_home, ibus_pids, ibus_user, ibus_missing;
};

std::string IbusInputMethod::ibus_dir, IbusInputMethod::ibus_bus, IbusInputMethod::ibus_address,
    IbusInputMethod::ibus_home, IbusInputMethod::ibus_pids, IbusInputMethod::ibus_user, IbusInputMethod::ibus_missing;

TEST_F(IbusInputMethod, TheCompositionShowsAtTheTextCursorAndArrivesOnlyWhenCommitted) {
    const e2e::Image before = settled_picture();
    ASSERT_GT(before.width, 0) << "the text window was not drawn";
    e2e::type_text("kana");
    e2e::Image now;
    const bool shown = composition_shows(before, &now);
    EXPECT_TRUE(shown) << "no composition at the text cursor";
    int first_x = now.width, first_y = now.height;
    for (int y = 0; y < now.height && shown; y++)
        for (int x = 0; x < now.width; x++)
            if (std::memcmp(&now.rgb[(size_t(y) * now.width + x) * 3], &before.rgb[(size_t(y) * now.width + x) * 3],
                            3) != 0) {
                first_x = std::min(first_x, x);
                first_y = std::min(first_y, y);
            }
    EXPECT_EQ(first_x, 8) << "the composition does not start at the cursor";
    EXPECT_EQ(first_y, 8) << "the composition does not start at the cursor";
    std::string line;
    EXPECT_FALSE(e2e::read_line(program, line, 300)) << "reached the program before it was committed: " << line;
    e2e::keys("Return");
    EXPECT_EQ(codes_until(0xC8), (std::vector<int>{0x82, 0xA9, 0x82, 0xC8})) << "kana in kana";
}

// With nothing being composed Mozc lets these keys pass; closed by toggle_ime,
// the method lets typed letters arrive as they are, and open again it composes.
TEST_F(IbusInputMethod, KeysTheEngineLetPassKeepTheirCodesAndToggleImeClosesIt) {
    e2e::keys("Prior F1 shift+Left ctrl+End ctrl+a ctrl+z Return BackSpace Tab Escape");
    EXPECT_EQ(codes_until(27), (std::vector<int>{0x4900, 0x3B00, 0x4B0F, 0x4FF0, 1, 26, 13, 8, 9, 27}));
    e2e::keys("F9");
    EXPECT_EQ(next_line(), "ime 0");
    e2e::type_text("ka");
    EXPECT_EQ(codes_until('a'), (std::vector<int>{'k', 'a'})) << "closed, typed letters arrive as they are";
    e2e::keys("F9");
    EXPECT_EQ(next_line(), "ime 1");
    e2e::type_text("ka");
    e2e::keys("Return");
    EXPECT_EQ(codes_until(0xA9), (std::vector<int>{0x82, 0xA9})) << "open again, ka becomes ka in kana";
}

// Under X, Mozc shows its candidates in a window of its own (mozc_renderer),
// which opens right below the text cursor's line, its text lined up with the
// cursor (the candidates' numbers to its left).
TEST_F(IbusInputMethod, UnderXMozcsCandidateWindowOpensBelowTheTextCursor) {
    if (e2e::on_wayland()) GTEST_SKIP() << "Mozc's own window is an X window";
    ASSERT_NO_FATAL_FAILURE(open_candidates());
    std::pair<int, int> at = {-1, -1};
    for (int i = 0; i < 200 && at.second != menu_height + 116; i++) {
        usleep(50000);
        // Mozc starts its window's program on first use and may miss the first
        // request meanwhile: another Space moves to the next candidate and asks
        // again.
        if (i % 20 == 19) e2e::keys("space");
        // Mozc keeps more windows than the one it shows: the one right below the
        // line, if any, else the last seen.
        std::istringstream ids(e2e::shell("xdotool search --onlyvisible --name '^mozc_renderer$' 2>/dev/null"));
        for (std::string id; ids >> id && at.second != menu_height + 116;) at = window_origin(id);
    }
    // keyprint's window lies at the root's top-left corner (no window manager).
    EXPECT_EQ(at.second, menu_height + 116) << "not right below the cursor's line";
    EXPECT_GE(at.first, 216 - 40) << "not at the cursor";
    EXPECT_LE(at.first, 216) << "not at the cursor";
    e2e::keys("Return");
    std::string line;
    EXPECT_TRUE(e2e::read_line(program, line, 10000)) << "nothing committed";
}

// On Wayland Mozc's own window cannot show (it is an X program) and IBus's panel
// cannot place a popup: the window shows the engine's candidates itself, in a
// box right below the text cursor's line with its left edge at the cursor, the
// candidate the engine points at white on black; nothing reaches the program
// before Return commits.  At zoom 1 and 2: the list follows the scaled cursor.
class IbusCandidateList : public IbusInputMethod, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        zoom = GetParam();
        start_with_ibus();
    }
};

TEST_P(IbusCandidateList, OnWaylandTheWindowShowsThemBelowTheTextCursor) {
    if (!e2e::on_wayland()) GTEST_SKIP() << "under X Mozc shows them in its own window";
#ifndef E2E_HAVE_LIBIBUS
    GTEST_SKIP() << "the library was built without libibus (Debian package libibus-1.0-dev)";
#endif
    ASSERT_NO_FATAL_FAILURE(open_candidates());
    // Below the line, from the cursor's column (216, 116) on, from 8 window
    // pixels above and left of it: the list's box has a black edge down its left
    // side, as long as its rows.
    const int width = 160 * zoom, rows = 9 * 8 * zoom;
    auto below_line = [&] {
        return e2e::grab(window, 216 * zoom - 8, menu_height + 116 * zoom - 8, width, 8 + 150 * zoom);
    };
    auto black = [](const e2e::Image &p, int x, int y) {
        const unsigned char *at = &p.rgb[(size_t(y) * p.width + x) * 3];
        return at[0] == 0 && at[1] == 0 && at[2] == 0;
    };
    auto run_down = [&](const e2e::Image &p, int x, int y) {
        int n = 0;
        while (y + n < p.height && black(p, x, y + n)) n++;
        return n;
    };
    e2e::Image list;
    bool shown = false;
    for (int i = 0; i < 200 && !shown; i++) {
        usleep(50000);
        list = below_line();
        // Mozc's list of a page of nine candidates, rows at least 8 screen pixels high.
        shown = list.width == width && !black(list, 7, 8) && run_down(list, 8, 8) >= rows && !black(list, 8, 7);
    }
    ASSERT_TRUE(shown) << "no candidate list right below the text cursor's line";
    const int edge = run_down(list, 8, 8);
    // Inside the box: one row, the pointed-at one, black across.
    int pointed_rows = 0, longest = 0;
    for (int y = 9; y < 8 + edge - 1; y++) {
        int n = run_down(list, 10, y);
        if (n > 0) {
            pointed_rows++;
            longest = std::max(longest, n);
            y += n;
        }
    }
    EXPECT_EQ(pointed_rows, 1) << "not one candidate marked";
    EXPECT_GE(longest, 8 * zoom) << "the marked candidate is not a whole row";
    std::string line;
    EXPECT_FALSE(e2e::read_line(program, line, 300)) << "reached the program before it was committed: " << line;
    e2e::keys("Return");
    EXPECT_TRUE(e2e::read_line(program, line, 10000)) << "nothing committed";
    // The list goes with the commit.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; i++) {
        usleep(50000);
        gone = run_down(below_line(), 8, 8) < rows;
    }
    EXPECT_TRUE(gone) << "the list stayed after the commit";
}

INSTANTIATE_TEST_SUITE_P(AtEachZoom, IbusCandidateList, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) { return "Zoom" + std::to_string(info.param); });

// While a word is composed, Fcitx shows its candidate window (its "Input
// Window") with its top-left corner at the bottom-left corner of the text cursor
// the program gave: the cursor of the text window written last, or the
// bottom-left corner of the screen without one.  At every zoom and desktop scale.
// On X it is a window of Fcitx's own, read with xdotool.  On Wayland, where no
// client sees another's surfaces, GTK's fcitx module draws it as a popup of the
// program's window: it is found in pictures of the window and the space around
// it, as what changed since before the word was typed (the program itself draws
// nothing while a word is composed).
struct Placement {
    const char *name;
    int vur_zoom;
    int desktop_scale;
    bool text_window;
    int resized_width = 0; // then the window is resized to this size before typing
    int resized_height = 0;
};

void PrintTo(const Placement &p, std::ostream *os) { *os << p.name; }

class CandidateWindow : public InputMethod, public ::testing::WithParamInterface<Placement> {
protected:
    void SetUp() override {
        const Placement &p = GetParam();
        zoom = p.vur_zoom * p.desktop_scale;
        std::vector<std::string> settings = e2e::desktop_scale(p.desktop_scale);
        settings.push_back("VUR_ZOOM=" + std::to_string(p.vur_zoom));
        std::vector<std::string> args = {"ime"};
        if (p.text_window) args.push_back("textwin");
        start_with_method(args, settings);
        if (p.resized_width > 0 && !HasFatalFailure()) resize(p.resized_width, p.resized_height);
        // Sway centres a window larger than the output, and keeps a resized one
        // centred where it was, partly off the output, where a popup is kept on
        // the output: the window is moved where it all shows.
        if (e2e::on_wayland() && !HasFatalFailure()) e2e::wayland::command("[con_id=" + window + "] move position 0 0");
    }

    // Resizes the window and waits for the size; the screen is then shown at the
    // largest whole scale that fits below the menu bar, centred.
    void resize(int width, int height) {
        if (e2e::on_wayland())
            e2e::wayland::command("[con_id=" + window + "] resize set width " + std::to_string(width) + " px height " +
                                  std::to_string(height) + " px");
        else
            e2e::shell("xdotool windowsize " + window + " " + std::to_string(width) + " " + std::to_string(height));
        int w = 0, h = 0;
        for (int i = 0; i < 200 && (w != width || h != height); i++) {
            usleep(50000);
            e2e::window_size(window, &w, &h);
        }
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        zoom = std::max(1, std::min(width / 640, (height - menu_height) / 240));
        left = (width - 640 * zoom) / 2;
        top = (height - menu_height - 240 * zoom) / 2;
    }

    // Where the visible candidate window is, waiting up to 10 s for it to be at
    // `want` (root pixels); the last place seen, or (-1, -1) when none showed.
    std::pair<int, int> candidate_window_at(std::pair<int, int> want) {
        std::pair<int, int> seen = {-1, -1};
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen != want && std::chrono::steady_clock::now() < until) {
            if (e2e::on_wayland()) {
                seen = first_change(before_typing, around_window());
            } else {
                std::string id = e2e::shell("xdotool search --onlyvisible --name '^Fcitx5 Input Window$' 2>/dev/null");
                if (!id.empty()) seen = window_origin(id.substr(0, id.find('\n')));
            }
            if (seen != want) usleep(50000);
        }
        return seen;
    }
    // Under Wayland, the picture the candidate window is looked for against,
    // taken once the program's own drawing has settled (two pictures a tenth of a
    // second apart alike); before typing the word.
    void picture_before_typing() {
        if (!e2e::on_wayland()) return;
        e2e::Image last = around_window();
        for (int i = 0; i < 50; i++) {
            usleep(100000);
            before_typing = around_window();
            if (before_typing == last) return;
            last = before_typing;
        }
    }
    // The window and the space below it, where a candidate window opened at the
    // screen's bottom-left corner shows; window pixels.
    e2e::Image around_window() {
        int width = 0, height = 0;
        e2e::window_size(window, &width, &height);
        return e2e::grab(window, 0, 0, width, height + 100 * zoom);
    }
    // The top-left corner of the pixels that differ, or (-1, -1).
    static std::pair<int, int> first_change(const e2e::Image &a, const e2e::Image &b) {
        if (a.width != b.width || a.height != b.height || a.width == 0) return {-1, -1};
        int left = a.width, top = a.height;
        for (int y = 0; y < a.height; y++) {
            for (int x = 0; x < a.width; x++) {
                size_t at = (static_cast<size_t>(y) * a.width + x) * 3;
                if (std::memcmp(&a.rgb[at], &b.rgb[at], 3) == 0) continue;
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
        return left == a.width ? std::make_pair(-1, -1) : std::make_pair(left, top);
    }
    // Screen pixel (x, y) in root pixels (window pixels on Wayland, where the
    // pictures are the window's).
    std::pair<int, int> on_root(int x, int y) {
        std::pair<int, int> origin = e2e::on_wayland() ? std::make_pair(0, 0) : window_origin(window);
        return {origin.first + left + x * zoom, origin.second + menu_height + top + y * zoom};
    }

    e2e::Image before_typing;
    int left = 0, top = 0; // the screen's place below the menu bar
};

TEST_P(CandidateWindow, OpensBelowTheTextCursor) {
    picture_before_typing();
    e2e::type_text("ka");
    if (!GetParam().text_window) {
        EXPECT_EQ(candidate_window_at(on_root(0, 240)), on_root(0, 240)) << "not at the screen's bottom-left";
        return;
    }
    // keyprint's "> " leaves the cursor at (216, 104) on a line 12 high.
    EXPECT_EQ(candidate_window_at(on_root(216, 116)), on_root(216, 116)) << "not below the text cursor";
    // The kana written moves the cursor a full-width character (12 pixels) on.
    e2e::keys("Return");
    EXPECT_EQ(codes_until(0xA9), (std::vector<int>{0x82, 0xA9}));
    picture_before_typing();
    e2e::type_text("ka");
    EXPECT_EQ(candidate_window_at(on_root(228, 116)), on_root(228, 116)) << "did not follow the text cursor";
}

INSTANTIATE_TEST_SUITE_P(Places, CandidateWindow,
                         ::testing::Values(Placement{"NoTextWindow", 1, 1, false}, Placement{"Zoom1Scale1", 1, 1, true},
                                           Placement{"Zoom2Scale1", 2, 1, true}, Placement{"Zoom1Scale2", 1, 2, true},
                                           Placement{"Zoom3Scale2", 3, 2, true},
                                           Placement{"NoTextWindowZoom2Scale2", 2, 2, false},
                                           Placement{"Resized", 1, 1, true, 1500, 900},
                                           Placement{"NoTextWindowResized", 1, 1, false, 1500, 900}),
                         [](const ::testing::TestParamInfo<Placement> &info) { return std::string(info.param.name); });

// Without a server behind it, a module is no input method: the status reads
// closed and toggle_ime changes nothing.
struct NoMethod {
    const char *name;
    const char *module; // GTK_IM_MODULE
};

void PrintTo(const NoMethod &m, std::ostream *os) { *os << m.module; }

class WithoutAnInputMethod : public EndToEnd, public ::testing::WithParamInterface<NoMethod> {};

TEST_P(WithoutAnInputMethod, TheStatusReadsClosedAndToggleDoesNothing) {
    std::string dir = e2e::scratch_directory();
    // A bus that is not there, so that no desktop's daemon answers.
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"ime"}, {std::string("GTK_IM_MODULE=") + GetParam().module,
                                                     "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir + "/no-bus"}));
    EXPECT_EQ(first_line, "ime 0");
    e2e::keys("F9");
    std::string line;
    ASSERT_TRUE(e2e::read_line(program, line, 10000));
    EXPECT_EQ(line, "ime 0");
    e2e::type_text("a");
    EXPECT_EQ(codes_until('a'), std::vector<int>{'a'});
}

INSTANTIATE_TEST_SUITE_P(Modules, WithoutAnInputMethod,
                         ::testing::Values(NoMethod{"simple", "gtk-im-context-simple"}, NoMethod{"xim", "xim"},
                                           NoMethod{"unknown", "no-such-module"}, NoMethod{"ibus", "ibus"},
                                           NoMethod{"fcitx", "fcitx"}),
                         [](const ::testing::TestParamInfo<NoMethod> &info) { return std::string(info.param.name); });

} // namespace
