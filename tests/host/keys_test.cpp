// keys_test.cpp -- keys and characters as codes, and the ways wait_key ends:
// at once, after its time-out, only on input, not on a stale timer.
#include "host/host.h"
#include "host_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace host_test;
using std::chrono::steady_clock;

struct table_key {
    const char *name;
    int code;
};

// The keys of the key table with their codes alone.  F10 comes as a system key
// and gives nothing (below).
const table_key key_table[] = {
    {"Convert", 0x7900}, {"Nonconvert", 0x7B00}, {"PageUp", 0x4900}, {"PageDown", 0x5100}, {"End", 0x4F00},
    {"Home", 0x4700},    {"Left", 0x4B00},       {"Up", 0x4800},     {"Right", 0x4D00},    {"Down", 0x5000},
    {"Insert", 0x5200},  {"Delete", 0x5300},     {"F1", 0x3B00},     {"F2", 0x3C00},       {"F3", 0x3D00},
    {"F4", 0x3E00},      {"F5", 0x3F00},         {"F6", 0x4000},     {"F7", 0x4100},       {"F8", 0x4200},
    {"F9", 0x4300},
};

TEST(Keys, EveryKeyOfTheTableWithShiftAndCtrl) {
    run_host(record_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        const struct {
            const char *prefix;
            int bits;
        } modifiers[] = {{"", 0}, {"Shift+", 0x0F}, {"Ctrl+", 0xF0}, {"Ctrl+Shift+", 0xFF}};
        for (const table_key &k : key_table) {
            for (const auto &m : modifiers) {
                std::string name = std::string(m.prefix) + k.name;
                ASSERT_TRUE(vur_headless::key(name)) << name;
                ASSERT_TRUE(vur_headless::wait_idle());
                EXPECT_EQ(inbox().take_codes(1), std::vector<int>{k.code + m.bits}) << name;
            }
        }
    });
}

TEST(Keys, KeysThatGiveNothingDoNotWake) {
    run_host(record_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        // Ctrl+@ (Ctrl+Shift+2) gives the character 0, which is not queued.
        for (const char *name :
             {"Shift", "Ctrl", "F10", "F11", "F12", "CapsLock", "CapsLock", "Shift+F11", "Ctrl+Shift+2", "Ctrl+2",
              "Ctrl+6", "Ctrl+-", "Ctrl+Shift+[", "Ctrl+Shift+]", "Ctrl+Shift+\\", "Ctrl+Tab", "Ctrl+5"}) {
            ASSERT_TRUE(vur_headless::key(name)) << name;
            ASSERT_TRUE(vur_headless::wait_idle());
            EXPECT_TRUE(inbox().take_codes().empty()) << name;
        }
        vur_headless::modifiers alt;
        alt.alt = true;
        ASSERT_TRUE(vur_headless::key(VK_PRIOR, alt)); // with Alt: a system key
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_TRUE(inbox().take_codes().empty()) << "Alt+PageUp";
        vur_headless::key("Home"); // the application is still waiting
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{0x4700});
    });
}

TEST(Keys, CharactersAndControlCharacters) {
    run_host(record_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        const struct {
            const char *name;
            int code;
        } cases[] = {
            {"a", 'a'},
            {"Shift+a", 'A'},
            {"z", 'z'},
            {"0", '0'},
            {"9", '9'},
            {"Space", ' '},
            {"Return", 13},
            {"BackSpace", 8},
            {"Escape", 27},
            {"Tab", 9},
            {"Shift+Tab", 0x0F09},
            {"Ctrl+a", 1},
            {"Ctrl+z", 26},
            {"Ctrl+Shift+u", 21},
            {"Ctrl+[", 27},
            {"Ctrl+\\", 28},
            {"Ctrl+]", 29},
            {"Ctrl+Shift+6", 30},
            {"Ctrl+Shift+-", 31},
            {"Ctrl+Return", 10},
            {"Ctrl+BackSpace", 127},
            {"Ctrl+Space", ' '},
            {"Ctrl+Escape", 27},
            {"-", '-'},
            {"Shift+-", '_'},
            {"[", '['},
            {"Shift+[", '{'},
            {"\\", '\\'},
            {"Shift+\\", '|'},
            {"]", ']'},
            {"Shift+]", '}'},
            {"Shift+6", '^'},
            {"Shift+2", '@'},
        };
        for (const auto &c : cases) {
            ASSERT_TRUE(vur_headless::key(c.name)) << c.name;
            ASSERT_TRUE(vur_headless::wait_idle());
            EXPECT_EQ(inbox().take_codes(1), std::vector<int>{c.code}) << c.name;
        }
    });
}

// Key and character messages as the window receives them, with every field that
// is not part of the code filled in: a key's code is its scan code (bits 16 to 23
// of lparam) alone, whatever the repeat count, extended, context, previous-state
// and transition bits say, and whatever lies above the virtual key in wparam; a
// character's code is the low 16 bits of wparam.
TEST(Keys, OnlyTheCodesBitsOfAMessageCount) {
    run_host(record_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        const struct {
            UINT message;
            WPARAM wparam;
            uint32_t lparam;
            int code; // 0: none
        } cases[] = {
            {WM_KEYDOWN, VK_LEFT, 0x4Bu << 16 | 1u << 24 | 1u << 30 | 3u, 0x4B00},
            {WM_KEYDOWN, VK_HOME, 0x47u << 16 | 1u << 29 | 1u << 31, 0x4700},
            {WM_KEYDOWN, 0x10000 | VK_F1, 0x3Bu << 16, 0x3B00},
            {WM_KEYDOWN, 0x10000 | 'A', 0x1Eu << 16, 0}, // not a key of the table
            {WM_KEYDOWN, VK_DELETE, 0x153u << 16, 0x5300},
            {WM_CHAR, 0x70041, 0x1Eu << 16, 0x41},
            {WM_CHAR, 0x100000 | 0x82, 0, 0x82},
        };
        for (const auto &c : cases) {
            SendMessageA(main_window, c.message, c.wparam, LPARAM(c.lparam));
            ASSERT_TRUE(vur_headless::wait_idle());
            std::vector<int> expected;
            if (c.code != 0) expected.push_back(c.code);
            EXPECT_EQ(inbox().take_codes(expected.size()), expected)
                << std::hex << "message " << c.message << " wparam " << c.wparam << " lparam " << c.lparam;
        }
        // Each key-down of a held key (auto-repeat) gives one more code.
        vur_headless::key_down(VK_NEXT);
        vur_headless::key_down(VK_NEXT);
        vur_headless::key_down(VK_NEXT);
        vur_headless::key_up(VK_NEXT);
        EXPECT_EQ(inbox().take_codes(3), (std::vector<int>{0x5100, 0x5100, 0x5100}));
    });
}

TEST(Keys, TypedTextIncludingDoubleByteCharacter) {
    run_host(record_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        // あ is 82 A0 in code page 932: two codes, lead byte first.
        EXPECT_EQ(vur_headless::text("xあ\t"), 0);
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(inbox().take_codes(4), (std::vector<int>{'x', 0x82, 0xA0, 9}));
    });
}

TEST(Keys, WaitZeroReturnsAtOnceAndRefreshes) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        mark_whole_screen();
        inbox().put(wait_key(0)); // empty queue: -1 at once, screen shown
        inbox().put(dirty_rect.valid);
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        EXPECT_EQ(inbox().take_codes(2), (std::vector<int>{-1, 0}));
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(vur_headless::client_area().grey(320, 120), 255);
    });
}

TEST(Keys, QueuedEventsAreReturnedWithoutWaiting) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        inbox().put(wait_key(-1)); // the driver's first key
        // The driver queues three more while this thread is busy.
        for (int queued = 0; queued < 3;) {
            EnterCriticalSection(&host_lock);
            queued = event_count;
            LeaveCriticalSection(&host_lock);
        }
        for (int i = 0; i < 3; ++i) inbox().put(wait_key(0));
        inbox().put(wait_key(0));
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::key("Up");
        vur_headless::key("Down");
        vur_headless::key("Left");
        vur_headless::key("Right");
        EXPECT_EQ(inbox().take_codes(5), (std::vector<int>{0x4800, 0x5000, 0x4B00, 0x4D00, -1}));
    });
}

TEST(Keys, TimedWaitEndsAfterItsTimeOutOrAtAKey) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        auto t0 = steady_clock::now();
        int code = wait_key(5);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - t0).count();
        inbox().put(code);
        inbox().put(int(ms));
        inbox().put(wait_key(100)); // ten seconds, ended by a key
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        std::vector<int> first = inbox().take_codes(2);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[0], -1);
        EXPECT_GE(first[1], 400) << "about half a second";
        EXPECT_LE(first[1], 3000) << "about half a second";
        ASSERT_TRUE(vur_headless::wait_idle());
        auto t0 = steady_clock::now();
        vur_headless::key("End");
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{0x4F00});
        EXPECT_LT(steady_clock::now() - t0, std::chrono::seconds(5)) << "the key ended the wait";
    });
}

TEST(Keys, WaitWithoutLimitIsNotEndedByTimers) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        inbox().put(wait_key(2)); // a timed wait that ends by its timer
        // A timer 200 that outlives its wait, as a stale one would, and another id.
        SetTimer(main_window, WAIT_TIMER_ID, 50, NULL);
        SetTimer(main_window, WAIT_TIMER_ID + 1, 50, NULL);
        inbox().put(wait_key(-1));
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{-1});
        // Twenty periods of both timers pass; the wait without limit goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_TRUE(inbox().take_codes().empty());
        vur_headless::key("Insert");
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{0x5200});
    });
}

TEST(Keys, OtherTimerDoesNotEndATimedWait) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        SetTimer(main_window, WAIT_TIMER_ID + 1, 20, NULL);
        auto t0 = steady_clock::now();
        int code = wait_key(8);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - t0).count();
        inbox().put(code);
        inbox().put(int(ms));
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        std::vector<int> got = inbox().take_codes(2);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], -1);
        EXPECT_GE(got[1], 600) << "ended by its own timer, not by timer 201";
    });
}

TEST(Keys, WakeWithNoWaiterIsNotKept) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        inbox().put(wait_key(-1));
        wake_application(); // nobody waits: must not end the next wait
        inbox().put(wait_key(-1));
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::key("F1");
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{0x3B00});
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_TRUE(inbox().take_codes().empty());
        vur_headless::key("F2");
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{0x3C00});
    });
}

} // namespace
