// key_is_down and wait_key_ms in a real GTK window: keys held and released (on X
// and on Wayland), the focus taken away while a key is held (X), and a timed
// wait that ends by its time-out or by a key.
#include <string>

#include "e2e_fixture.h"

namespace {

class GameCallsInAWindow : public EndToEnd {
protected:
    // The next line of keyprint's that starts with `prefix`, without it.
    std::string line_of(const std::string &prefix) {
        std::string line;
        while (e2e::read_line(program, line, 10000))
            if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
        return "nothing";
    }

    // key_is_down of Left, Right, 'a' and Enter, read when a typed '?' arrives.
    std::string held_now() {
        e2e::type_text("?");
        return line_of("held ");
    }
};

TEST_F(GameCallsInAWindow, KeysReadDownWhileHeldAndUpOnceReleased) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"held"}));
    EXPECT_EQ(held_now(), "0 0 0 0");
    const struct {
        const char *keys_down; // X key symbol names, held together
        const char *held;
    } cases[] = {
        {"Left", "1 0 0 0"},         {"Right", "0 1 0 0"},   {"a", "0 0 1 0"},
        {"Return", "0 0 0 1"},       {"KP_Left", "1 0 0 0"}, // the keypad twin gives the same code
        {"Left Right a", "1 1 1 0"},
    };
    for (const auto &c : cases) {
        e2e::hold_keys(c.keys_down, true);
        EXPECT_EQ(held_now(), c.held) << c.keys_down;
        e2e::hold_keys(c.keys_down, false);
        EXPECT_EQ(held_now(), "0 0 0 0") << c.keys_down << " released";
    }
}

TEST_F(GameCallsInAWindow, AKeyHeldWhenTheWindowLosesTheFocusReadsUp) {
    if (e2e::on_wayland()) GTEST_SKIP() << "the focus is given to X's root window: X alone";
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"held"}));
    e2e::hold_keys("Right", true);
    EXPECT_EQ(held_now(), "0 1 0 0");
    // The focus goes to the root window and comes back while Right stays down:
    // the window never sees its release.
    std::string root = e2e::shell("xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n 1");
    while (!root.empty() && (root.back() == '\n' || root.back() == ' ')) root.pop_back();
    ASSERT_FALSE(root.empty());
    e2e::shell("xdotool windowfocus " + root);
    e2e::focus(window);
    EXPECT_EQ(held_now(), "0 0 0 0");
    e2e::hold_keys("Right", false);
    EXPECT_EQ(held_now(), "0 0 0 0");
}

TEST_F(GameCallsInAWindow, AMillisecondWaitEndsByItsTimeOutOrByAKey) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"timed"}));
    e2e::keys("F7");
    std::string alone = line_of("timed ");
    int result = 0, took = 0;
    ASSERT_EQ(sscanf(alone.c_str(), "%d %d", &result, &took), 2) << alone;
    EXPECT_EQ(result, -1);
    EXPECT_GE(took, 300);
    // A key during the wait ends it with its code (or, queued first, at once).
    e2e::keys("F7 Up");
    std::string with_key = line_of("timed ");
    ASSERT_EQ(sscanf(with_key.c_str(), "%d", &result), 1) << with_key;
    EXPECT_EQ(result, 0x4800);
}

} // namespace
