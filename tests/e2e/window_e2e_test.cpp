// The main window itself: its title, class and size, the menu's "&Exit" and
// "&About" through their mnemonics, the close button, VUR_ZOOM, and closing at
// any moment ending the process with status 0.
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "e2e_fixture.h"
#include "support/scratch_folder.h"
#include "support/timed_ends.h"

namespace {

TEST_F(EndToEnd, TheWindowHasTheApplicationsTitleAndAClientAreaOfTheScreensSize) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    EXPECT_EQ(e2e::window_title(window), "keyprint");
    // The icon ZurIdad, as the window manager reads it (X only: a Wayland
    // toplevel's icon comes from its desktop file).
    int status = 1;
    std::string icon;
    if (!e2e::on_wayland()) icon = e2e::shell("xprop -id " + window + " _NET_WM_ICON 2>/dev/null", &status);
    if (status == 0) {
        EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 200);
    }
    int width, height;
    e2e::window_size(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, menu_height + 240);
    // The client area starts right under the menu bar: its top row is keyprint's
    // white screen, not the menu bar's background.  The screen reaches the
    // window with its first frame, which under load may come a moment after the
    // window has its size, so the row is read until it is white or 10 s pass.
    e2e::Image top;
    for (int tries = 0; tries < 200; ++tries) {
        top = e2e::grab(window, 0, menu_height, 640, 1);
        if (top.width == 640 && top.rgb[0] == 255 && top.rgb[1] == 255 && top.rgb[2] == 255) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(top.width, 640);
    EXPECT_EQ(top.rgb[0], 255);
    EXPECT_EQ(top.rgb[1], 255);
    EXPECT_EQ(top.rgb[2], 255);
}

TEST_F(EndToEnd, ExitThroughTheMenuMnemonicsEndsTheProcessWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::keys("alt+p");
    e2e::keys("e");
    EXPECT_EQ(e2e::wait_exit(program, 10000), 0);
}

TEST_F(EndToEnd, TheCloseButtonEndsTheProcessWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::close_window(window);
    EXPECT_EQ(e2e::wait_exit(program, 10000), 0);
}

TEST_F(EndToEnd, MainReturningClosesTheWindowAndEndsTheProcessWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"return"}));
    e2e::keys("Escape");
    EXPECT_EQ(e2e::wait_exit(program, 10000), 0);
}

// Another client destroying the X window (xdotool windowclose) sends no close
// request; the program cannot go on without its window and ends as if closed.
TEST_F(EndToEnd, AWindowDestroyedByAnotherClientEndsTheProcessWithStatusZero) {
    if (e2e::on_wayland()) GTEST_SKIP() << "on Wayland no other client can destroy a program's window";
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::shell("xdotool windowclose " + window);
    EXPECT_EQ(e2e::wait_exit(program, 10000), 0);
}

// The box goes with its owner, and the close request that the open box kept
// out is made again.
TEST_F(EndToEnd, AWindowDestroyedWhileTheAboutBoxIsOpenStillEndsTheProcess) {
    if (e2e::on_wayland()) GTEST_SKIP() << "on Wayland no other client can destroy a program's window";
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::keys("alt+h");
    e2e::keys("a");
    ASSERT_FALSE(e2e::find_window_by_title("About", 10000).empty());
    e2e::shell("xdotool windowclose " + window);
    EXPECT_EQ(e2e::wait_exit(program, 10000), 0);
}

TEST_F(EndToEnd, TheAboutBoxShowsTheApplicationsTextAndTheBanner) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::keys("alt+h");
    e2e::keys("a");
    std::string box = e2e::find_window_by_title("About", 10000);
    ASSERT_FALSE(box.empty()) << "no window titled About";
    e2e::focus(box);
    // The box's text is selectable: moving the keyboard focus onto it selects it
    // all, which makes it the X PRIMARY selection.
    // (X's PRIMARY selection; Wayland has no tool for it here.)
    std::string text;
    for (int i = 0; i < 4 && !e2e::on_wayland() && text.find("The key printer") == std::string::npos; i++) {
        e2e::keys("Tab");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        text = e2e::shell(e2e::xhelper_path() + " selection PRIMARY");
    }
    // about_text (with its Shift_JIS word shown as UTF-8), two line feeds, then
    // the library's banner.
    if (!e2e::on_wayland()) {
        EXPECT_EQ(text.rfind("The key printer \xE3\x82\xAD\xE3\x83\xBC\n\n", 0), 0u) << text;
        EXPECT_GT(text.size(), std::string("The key printer ??\n\n").size() + 10) << "no banner after the text";
    }
    // While the box is open the main window takes no input; Enter presses OK.
    e2e::focus(window);
    e2e::keys("Home");
    e2e::focus(box);
    e2e::keys("Return");
    EXPECT_TRUE(e2e::wait_title_gone("About", 10000));
    e2e::focus(window);
    e2e::keys("End");
    EXPECT_EQ(codes_until(0x4F00), std::vector<int>{0x4F00}) << "Home was dropped, End arrived";
}

// The same box through the pointer: a click on the Help title (the menu bar's
// second, right of Program), then one on About below it.  A pointer that really
// enters the menu bar moves through it as always.  (GTK takes no click on an
// item within half a second of the menu opening: the second click waits.)
TEST_F(EndToEnd, TheAboutBoxOpensWithThePointerThroughTheHelpMenu) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    for (auto [x, y] : {std::pair{102, menu_height / 2}, std::pair{110, menu_height + 12}}) {
        e2e::pointer_move(window, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        e2e::pointer_button(true);
        e2e::pointer_button(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    std::string box = e2e::find_window_by_title("About", 10000);
    ASSERT_FALSE(box.empty()) << "no window titled About";
    e2e::focus(box);
    e2e::keys("Return");
    EXPECT_TRUE(e2e::wait_title_gone("About", 10000));
}

// The box is modal for input only: the application goes on drawing (its waits
// end by the wait timer) and the window goes on showing it.
TEST_F(EndToEnd, WhileTheAboutBoxIsOpenTheWindowKeepsPaintingWhatTheApplicationDraws) {
    program = e2e::start({e2e::keyprint_path(), "busy"});
    ASSERT_GT(program.pid, 0);
    window = e2e::find_main_window();
    ASSERT_FALSE(window.empty());
    menu_height = e2e::wait_client_area(window);
    ASSERT_GT(menu_height, 0);
    e2e::focus(window);
    e2e::keys("alt+h");
    e2e::keys("a");
    ASSERT_FALSE(e2e::find_window_by_title("About", 10000).empty());
    e2e::Image before = e2e::grab_client(window, menu_height);
    bool changed = false;
    for (int i = 0; i < 100 && !changed; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        e2e::Image now = e2e::grab_client(window, menu_height);
        // Only the parts of the window that the box does not cover count: the
        // box sits in the middle, the left and right quarters stay clear.
        for (int y = 0; y < 240 && !changed; y++) {
            for (int x : {10, 60, 100, 560, 600, 630}) {
                size_t at = (static_cast<size_t>(y) * 640 + x) * 3;
                if (now.width == 640 && before.width == 640 && now.rgb[at] != before.rgb[at]) changed = true;
            }
        }
    }
    EXPECT_TRUE(changed) << "nothing new was painted while the box was open";
}

TEST_F(EndToEnd, RestartAndStopShowTheNotImplementedNotice) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    for (const char *item : {"r", "s"}) {
        e2e::focus(window);
        e2e::keys("alt+p");
        e2e::keys(item);
        std::string box = e2e::find_window_by_title("Vur Debug Message", 10000);
        ASSERT_FALSE(box.empty()) << "no notice after " << item;
        e2e::focus(box);
        std::string text;
        for (int i = 0; i < 4 && text.empty() && !e2e::on_wayland(); i++) {
            e2e::keys("Tab");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            text = e2e::shell(e2e::xhelper_path() + " selection PRIMARY");
        }
        // The notice's Shift_JIS bytes, shown as UTF-8.
        if (!e2e::on_wayland()) {
            EXPECT_EQ(text, "\xE6\x9C\xAA\xE5\xAE\x9F\xE8\xA3\x85\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82 m(__)m");
        }
        e2e::keys("Return");
        EXPECT_TRUE(e2e::wait_title_gone("Vur Debug Message", 10000));
    }
    // Neither told the application anything.
    e2e::focus(window);
    e2e::keys("End");
    EXPECT_EQ(codes_until(0x4F00), std::vector<int>{0x4F00});
}

TEST_F(EndToEnd, AMessageBoxFromTheApplicationThreadWaitsForItsAnswer) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"box"}));
    e2e::keys("F8");
    std::string box = e2e::find_window_by_title("Vur Debug Message", 10000);
    ASSERT_FALSE(box.empty());
    std::string line;
    EXPECT_FALSE(e2e::read_line(program, line, 300)) << "debug_message returned before the answer: " << line;
    e2e::focus(box);
    e2e::keys("Return");
    ASSERT_TRUE(e2e::read_line(program, line, 10000));
    EXPECT_EQ(line, "box 1");
}

// The application formats numbers in the "C" locale that a program starts in,
// whatever locale the desktop gives GTK: here one with a decimal comma, made with
// localedef in a directory of the test's own.
TEST_F(EndToEnd, TheApplicationFormatsNumbersInTheCLocaleWhateverTheDesktopsLocale) {
    std::string dir = e2e::scratch_directory();
    int status = 0;
    e2e::shell("localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1", &status);
    if (status != 0) {
        test_support::remove_folder(dir);
        GTEST_SKIP() << "localedef cannot make the de_DE locale here";
    }
    start_keyprint({"number"}, {"LOCPATH=" + dir, "LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
    if (!HasFatalFailure()) {
        EXPECT_EQ(first_line, "number 1.5");
        // Typed text still arrives through the input method.
        e2e::type_text("a");
        EXPECT_EQ(codes_until('a'), std::vector<int>{'a'});
    }
    test_support::remove_folder(dir);
}

struct Scale {
    const char *vur_zoom;  // VUR_ZOOM
    const char *gdk_scale; // the desktop's scale factor, as GDK_SCALE gives it
    int factor;            // window pixels per screen pixel, each way
};

class Scaled : public EndToEnd, public ::testing::WithParamInterface<Scale> {};

TEST_P(Scaled, EachScreenPixelIsASquareOfOneGreyAndThePointerMapsBack) {
    const Scale &s = GetParam();
    zoom = s.factor;
    std::vector<std::string> settings = e2e::desktop_scale(std::atoi(s.gdk_scale));
    settings.push_back(std::string("VUR_ZOOM=") + s.vur_zoom);
    ASSERT_NO_FATAL_FAILURE(start_keyprint({}, settings));
    // Every factor x factor block is one grey: grab_client marks mixed blocks
    // magenta, which no grey equals.
    e2e::Image img;
    for (int i = 0; i < 100; i++) {
        img = e2e::grab_client(window, menu_height, s.factor);
        if (img.width == 640 && img.rgb[(80 * 640 + 140) * 3] == 170) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(img.width, 640);
    EXPECT_EQ(img.rgb[(80 * 640 + 140) * 3], 170);
    for (size_t i = 0; i < img.rgb.size(); i += 3) {
        ASSERT_EQ(img.rgb[i], img.rgb[i + 1]) << "a block of mixed pixels at screen pixel " << i / 3;
    }
    // The last window pixel of screen pixel (130, 75) still lies on it.
    int f = s.factor;
    e2e::pointer_move(window, f * 130 + f - 1, menu_height + f * 75 + f - 1);
    e2e::pointer_button(true);
    e2e::pointer_button(false);
    e2e::keys("Home");
    std::string line;
    ASSERT_TRUE(e2e::read_line(program, line, 10000));
    EXPECT_EQ(line, "code 700 130 75");
}

INSTANTIATE_TEST_SUITE_P(ZoomAndDesktopScale, Scaled,
                         ::testing::Values(Scale{"3", "1", 3}, Scale{"1", "2", 2}, Scale{"2", "1", 2}),
                         [](const ::testing::TestParamInfo<Scale> &info) {
                             return std::string("Zoom") + info.param.vur_zoom + "Scale" + info.param.gdk_scale;
                         });

// Closes at random moments: while keyprint waits for a key, and while it draws
// without pause between waits of a tenth of a second.
TEST_F(EndToEnd, AHundredClosesAtRandomMomentsEachEndTheProcessWithStatusZero) {
    test_support::leave_leak_check_out_of_children();
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_ms(0, 300);
    long slowest_ms = 0;
    for (int run = 0; run < 100; run++) {
        std::vector<std::string> argv = {e2e::keyprint_path()};
        if (run % 2) argv.push_back("busy");
        program = e2e::start(argv);
        ASSERT_GT(program.pid, 0);
        window = e2e::find_main_window();
        ASSERT_FALSE(window.empty()) << "run " << run;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        auto closed = std::chrono::steady_clock::now();
        e2e::close_window(window);
        int status = e2e::wait_exit(program, 10000);
        long took = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count());
        slowest_ms = std::max(slowest_ms, took);
        ASSERT_EQ(status, 0) << "run " << run << (run % 2 ? " (drawing)" : " (waiting)");
        EXPECT_LE(took, 1000) << "run " << run << ": the process ended more than a second after its close";
    }
    RecordProperty("slowest_close_ms", static_cast<int>(slowest_ms));
    std::printf("slowest close to exit: %ld ms\n", slowest_ms);
}

} // namespace
