// startup_test.cpp -- the host's start and end: the argument split, the window
// after init_graphics, the title, the menu commands with their message boxes, and
// the ways the program ends.
#include "host/host.h"
#include "host_harness.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using host_test::inbox;
using host_test::run_host;

std::vector<std::string> words_of(const char *text) {
    std::vector<char> buffer(text, text + strlen(text) + 1);
    split_command_line(buffer.data());
    std::vector<std::string> words;
    EXPECT_EQ(argv[0], nullptr);
    EXPECT_EQ(argv[argc], nullptr) << "argv ends with a null entry";
    for (int i = 1; i < argc; ++i) {
        // Words stay in the command text itself.
        EXPECT_GE(argv[i], buffer.data());
        EXPECT_LT(argv[i], buffer.data() + buffer.size());
        words.push_back(argv[i]);
    }
    free(argv);
    return words;
}

TEST(ArgumentSplit, Cases) {
    struct Case {
        const char *text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b", {"a", "b"}},
        {"a   b", {"a", "b"}},
        {"  a b  ", {"a", "b"}},
        {"a\tb", {"a\tb"}},
        {"\"x y\"", {"\"x", "y\""}},
        {"one", {"one"}},
        {"-n 5 file.txt", {"-n", "5", "file.txt"}},
        {"\x82\xA0 \x96\xA2", {"\x82\xA0", "\x96\xA2"}},
    };
    for (const Case &c : cases) EXPECT_EQ(words_of(c.text), c.words) << "text \"" << c.text << "\"";
}

int report_arguments(int count, char **args) {
    inbox().put(count);
    for (int i = 0; i <= count; ++i) inbox().put(args[i] == nullptr ? 0 : int(strlen(args[i])));
    return 0; // main returning closes the window
}

TEST(Startup, MainGetsTheWordsAndReturningEndsTheProgram) {
    int result = vur_headless::run(report_arguments, "ab  c", [] { EXPECT_TRUE(vur_headless::wait_closed()); });
    EXPECT_EQ(result, 0);
    // argc 3; argv[0] null, "ab", "c", then the null after the last word.
    EXPECT_EQ(inbox().take_codes(5), (std::vector<int>{3, 0, 2, 1, 0}));
}

// main's result becomes WinMain's, which the entry hands to the C library as the
// process's status; a close while main runs still gives 0 (below).
int return_three(int, char **) { return 3; }

TEST(Startup, MainsResultIsWinMainsResult) {
    int result = vur_headless::run(return_three, "", [] { EXPECT_TRUE(vur_headless::wait_closed()); });
    EXPECT_EQ(result, 3);
}

int title_then_graphics(int, char **) {
    inbox().put(wait_key(-1)); // before init_graphics: nothing is drawn yet
    strcpy(window_title, "My own title");
    init_graphics();
    strcpy(window_title, "Too late");
    inbox().put(physical_screen.stride);
    inbox().put(int(physical_screen.flags));
    inbox().put(physical_screen.width);
    inbox().put(physical_screen.height);
    inbox().put(draw_target == &physical_screen);
    inbox().put(current_color);
    for (;;) inbox().put(wait_key(-1));
}

TEST(Startup, BlackClientAreaOfScreenSizeAndTitleAfterInitGraphics) {
    int result = run_host(title_then_graphics, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(vur_headless::title(), "VUR for Win32");
        RECT before = vur_headless::window_rect();
        EXPECT_EQ(before.right - before.left, SCREEN_WIDTH);
        EXPECT_EQ(before.bottom - before.top, SCREEN_HEIGHT);
        EXPECT_TRUE(vur_headless::window_visible());

        vur_headless::key("Return");
        ASSERT_TRUE(vur_headless::wait_idle());
        // The Return key, then the screen record and the drawing colour.
        EXPECT_EQ(inbox().take_codes(7), (std::vector<int>{13, 160, 0, 640, 240, 1, 3}));
        EXPECT_EQ(vur_headless::title(), "My own title");
        EXPECT_EQ(vur_headless::client_width(), SCREEN_WIDTH);
        EXPECT_EQ(vur_headless::client_height(), SCREEN_HEIGHT);
        RECT after = vur_headless::window_rect();
        EXPECT_GT(after.right - after.left, SCREEN_WIDTH) << "the frame is added to the client area";
        EXPECT_GT(after.bottom - after.top, SCREEN_HEIGHT) << "the frame and menu bar are added";
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);

        // physical_screen is white, yet nothing was refreshed: the window is black.
        vur_headless::picture p = vur_headless::client_area();
        ASSERT_EQ(p.width, SCREEN_WIDTH);
        ASSERT_EQ(p.height, SCREEN_HEIGHT);
        size_t black = 0;
        for (uint32_t px : p.pixels) black += px == 0;
        EXPECT_EQ(black, p.pixels.size());
    });
    EXPECT_EQ(result, 0);
}

TEST(Startup, MenuBarOfTheMainWindow) {
    run_host(host_test::record_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        std::vector<std::string> got;
        for (const vur_headless::menu_entry &e : vur_headless::menu_entries())
            got.push_back(e.popup + "|" + std::to_string(e.id) + "|" + e.text);
        EXPECT_EQ(got, (std::vector<std::string>{"&Program|100|&Restart", "&Program|101|&Stop", "&Program|0|",
                                                 "&Program|102|&Exit", "&Help|103|&About"}));
    });
}

TEST(Startup, CloseWhileWaitingEndsWithZero) {
    int result = vur_headless::run(host_test::record_keys, host_test::plain_command, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::close();
        EXPECT_TRUE(vur_headless::wait_closed());
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(inbox().take_codes().empty()) << "the application was ended, not woken";
}

TEST(Startup, ExitCommandEndsWithZero) {
    int result = vur_headless::run(host_test::record_keys, host_test::plain_command, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::menu(MENU_EXIT);
        EXPECT_TRUE(vur_headless::wait_closed());
    });
    EXPECT_EQ(result, 0);
}

TEST(Startup, RestartAndStopShowTheNoticeOnly) {
    run_host(host_test::record_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::menu(MENU_RESTART);
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        vur_headless::menu(MENU_STOP);
        ASSERT_TRUE(vur_headless::wait_message_boxes(2));
        // The command is the low 16 bits of wparam; a notification code above
        // them changes nothing.
        SendMessageA(main_window, WM_COMMAND, WPARAM(1u << 16 | MENU_RESTART), 0);
        ASSERT_TRUE(vur_headless::wait_message_boxes(3));
        vur_headless::menu(999); // an unknown command does nothing
        SendMessageA(main_window, WM_COMMAND, WPARAM(1u << 16 | 999), 0);
        ASSERT_TRUE(vur_headless::wait_idle());
        std::vector<vur_headless::message_box_record> boxes = vur_headless::message_boxes();
        ASSERT_EQ(boxes.size(), 3u);
        for (const vur_headless::message_box_record &box : boxes) {
            EXPECT_EQ(box.caption, "Vur Debug Message");
            EXPECT_EQ(box.text, "未実装です。 m(__)m");
        }
        EXPECT_TRUE(inbox().take_codes().empty()) << "the application is neither told nor woken";
        EXPECT_TRUE(vur_headless::window_visible());
    });
}

int with_about_text(int, char **) {
    strcpy(about_text, "Sample application 1.0");
    init_graphics();
    for (;;) inbox().put(wait_key(-1));
}

TEST(Startup, AboutBoxShowsApplicationTextThenBanner) {
    run_host(with_about_text, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::menu(MENU_ABOUT);
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        vur_headless::message_box_record box = vur_headless::message_boxes().at(0);
        EXPECT_EQ(box.caption, "About");
        EXPECT_EQ(box.text, std::string("Sample application 1.0\n\n") + about_banner);
        EXPECT_EQ(std::string(about_banner).rfind("Vur -- graphics and input library\n---", 0), 0u);
        EXPECT_TRUE(inbox().take_codes().empty());
    });
}

int timed_wait_first(int, char **) {
    init_graphics();
    inbox().put(wait_key(10));
    for (;;) inbox().put(wait_key(-1));
}

TEST(Startup, TimedWaitEndsWhileAboutBoxIsOpen) {
    // The window thread goes on dispatching its timer while the box is open.
    run_host(timed_wait_first, [] {
        vur_headless::set_manual_message_boxes(true);
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::menu(MENU_ABOUT);
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{-1});
        EXPECT_EQ(vur_headless::message_boxes().at(0).result, 0) << "still open";
        EXPECT_TRUE(vur_headless::answer_message_box());
        EXPECT_TRUE(vur_headless::wait_idle()); // the box is gone: the window takes input again
    });
}

int one_key_then_return(int, char **) {
    init_graphics();
    inbox().put(wait_key(-1));
    return 0;
}

TEST(Startup, MainReturningWhileTheAboutBoxIsOpenEndsWithZero) {
    // The closing message that the application thread sends is handled inside the
    // box's loop on the window thread.
    int result = vur_headless::run(one_key_then_return, host_test::plain_command, [] {
        vur_headless::set_manual_message_boxes(true);
        ASSERT_TRUE(vur_headless::wait_window());
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::menu(MENU_ABOUT);
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        // Input to the window is dropped while the box is open; a character sent
        // to the window procedure still reaches the queue.
        SendMessageA(main_window, WM_CHAR, 'q', 0);
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{'q'});
        EXPECT_TRUE(vur_headless::wait_closed());
    });
    EXPECT_EQ(result, 0);
}

int debug_then_wait(int, char **) {
    init_graphics();
    inbox().put(debug_message("from the application"));
    for (;;) inbox().put(wait_key(-1));
}

TEST(Startup, DebugMessageFromTheApplicationThread) {
    run_host(debug_then_wait, [] {
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{IDOK});
        std::vector<vur_headless::message_box_record> boxes = vur_headless::message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Vur Debug Message");
        EXPECT_EQ(boxes[0].text, "from the application");
    });
}

int before_graphics_only(int, char **) {
    for (;;) inbox().put(wait_key(-1));
}

TEST(Startup, CloseBeforeInitGraphicsEndsWithZero) {
    int result = vur_headless::run(before_graphics_only, host_test::plain_command, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::press(10, 10); // no region tree yet: dropped
        vur_headless::release(10, 10);
        vur_headless::key("a"); // keys are queued from the start
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{'a'});
        vur_headless::close();
        EXPECT_TRUE(vur_headless::wait_closed());
    });
    EXPECT_EQ(result, 0);
}

} // namespace
