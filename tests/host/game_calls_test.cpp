// game_calls_test.cpp -- key_is_down, wait_key_ms and clock_ms on the headless
// backend: keys held and released, the focus lost, time-outs on the virtual
// clock.
#include "host_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace host_test;

// The codes asked about, in this order, each time the application reads '?'
// (typed as a character alone, so that no key goes down for it).
const int asked[] = {KEY_LEFT,
                     KEY_LEFT | KEY_SHIFT | KEY_CTRL,
                     KEY_RIGHT,
                     KEY_F1,
                     'a',
                     'A',
                     KEY_CTRL_LETTER('A'),
                     'b',
                     ' ',
                     KEY_ENTER,
                     KEY_ESCAPE,
                     KEY_BACKSPACE,
                     KEY_TAB,
                     KEY_SHIFT_TAB,
                     '1',
                     '!',
                     0x10000,
                     0,
                     -1};
const size_t asked_count = sizeof asked / sizeof asked[0];

// Which codes of `asked` read held, one bit each in their order.
int held_bits(int (*is_down)(int)) {
    int bits = 0;
    for (size_t i = 0; i < asked_count; ++i) bits |= (is_down(asked[i]) ? 1 : 0) << i;
    return bits;
}

int report_held_keys(int, char **) {
    init_graphics();
    for (;;)
        if (wait_key(-1) == '?') inbox().put(held_bits(key_is_down));
}

// The codes of `asked` held now, and those expected, as text for the failure message.
std::string as_text(int bits) {
    std::string text;
    for (size_t i = 0; i < asked_count; ++i)
        if (bits >> i & 1) text += std::to_string(asked[i]) + " ";
    return text;
}

std::string held_now() {
    vur_headless::text("?");
    EXPECT_TRUE(vur_headless::wait_idle());
    std::vector<int> got = inbox().take_codes(1);
    return got.size() == 1 ? as_text(got[0]) : "no answer";
}

std::string expect_held(std::initializer_list<int> down) {
    int bits = 0;
    for (size_t i = 0; i < asked_count; ++i)
        if (std::find(down.begin(), down.end(), asked[i]) != down.end()) bits |= 1 << i;
    return as_text(bits);
}

struct held_case {
    unsigned vk;
    std::initializer_list<int> down; // of `asked`, the codes that read held
};

TEST(GameCalls, KeyIsDownFollowsHoldsAndReleases) {
    const held_case cases[] = {
        {VK_LEFT, {KEY_LEFT, KEY_LEFT | KEY_SHIFT | KEY_CTRL}},
        {VK_F1, {KEY_F1}},
        {'A', {'a', 'A', KEY_CTRL_LETTER('A')}},
        {VK_SPACE, {' '}},
        {VK_RETURN, {KEY_ENTER}},
        {VK_ESCAPE, {KEY_ESCAPE}},
        {VK_BACK, {KEY_BACKSPACE}},
        {VK_TAB, {KEY_TAB, KEY_SHIFT_TAB}},
        {'1', {'1', '!'}},
    };
    run_host(report_held_keys, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(held_now(), expect_held({}));
        for (const held_case &c : cases) {
            ASSERT_TRUE(vur_headless::key_down(c.vk));
            EXPECT_EQ(held_now(), expect_held(c.down)) << "vk " << c.vk;
            ASSERT_TRUE(vur_headless::key_down(c.vk)); // an auto-repeat keeps it held
            EXPECT_EQ(held_now(), expect_held(c.down)) << "vk " << c.vk;
            ASSERT_TRUE(vur_headless::key_up(c.vk));
            EXPECT_EQ(held_now(), expect_held({})) << "vk " << c.vk;
        }
        // Two keys at once, released one by one.
        vur_headless::key_down(VK_LEFT);
        vur_headless::key_down('B');
        EXPECT_EQ(held_now(), expect_held({KEY_LEFT, KEY_LEFT | KEY_SHIFT | KEY_CTRL, 'b'}));
        vur_headless::key_up(VK_LEFT);
        EXPECT_EQ(held_now(), expect_held({'b'}));
        vur_headless::key_up('B');
        EXPECT_EQ(held_now(), expect_held({}));
    });
}

TEST(GameCalls, AKeyHeldWhenTheFocusGoesReadsUp) {
    run_host(report_held_keys, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::key_down(VK_RIGHT);
        vur_headless::key_down('A');
        EXPECT_EQ(held_now(), expect_held({KEY_RIGHT, 'a', 'A', KEY_CTRL_LETTER('A')}));
        vur_headless::focus_out();
        EXPECT_EQ(held_now(), expect_held({}));
        // Its key-up, which another window got, changes nothing.
        vur_headless::key_up(VK_RIGHT);
        EXPECT_EQ(held_now(), expect_held({}));
    });
}

TEST(GameCalls, AMessageBoxTakesTheFocus) {
    static int box_result;
    app_steps() = {[] { box_result = debug_message("held"); }};
    run_host(run_steps, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::key_down(VK_LEFT);
        ASSERT_TRUE(next_step()); // the box opens and is answered at once
        EXPECT_EQ(box_result, IDOK);
        EXPECT_EQ(key_is_down(KEY_LEFT), 0);
    });
}

// An application that reports, for each wait in `waits`, the clock before it,
// what it returned, and the clock after it.
struct timed_wait_case {
    bool in_tenths; // wait_key instead of wait_key_ms
    int timeout;
};
std::vector<timed_wait_case> waits;

int report_waits(int, char **) {
    init_graphics();
    for (const timed_wait_case &w : waits) {
        inbox().put(int(clock_ms()));
        inbox().put(w.in_tenths ? wait_key(w.timeout) : wait_key_ms(w.timeout));
        inbox().put(int(clock_ms()));
    }
    for (;;) wait_key(-1);
}

TEST(GameCalls, TimeOutsEndAtTheirDueTimeOnTheVirtualClock) {
    waits = {{false, 250}, {true, 3}, {false, 0}, {false, 1}, {false, 40}};
    vur_headless::use_virtual_clock();
    run_host(report_waits, [] {
        auto settle = [] { EXPECT_TRUE(vur_headless::wait_idle()); };
        settle();
        EXPECT_EQ(inbox().take_codes(), (std::vector<int>{0}));
        uint64_t due = 0;
        ASSERT_TRUE(vur_headless::next_timer_due(&due));
        EXPECT_EQ(due, 250u);
        vur_headless::set_clock(249); // not yet
        settle();
        EXPECT_TRUE(inbox().take_codes().empty());
        vur_headless::set_clock(250);
        settle();
        // The first wait ends with -1 at 250; wait_key(3) is due 300 ms later.
        EXPECT_EQ(inbox().take_codes(), (std::vector<int>{-1, 250, 250}));
        ASSERT_TRUE(vur_headless::next_timer_due(&due));
        EXPECT_EQ(due, 550u);
        // A key ends a wait before its time-out, with the clock unmoved.
        vur_headless::key("Up");
        settle();
        // wait_key_ms(0) returns at once; wait_key_ms(1) waits the timer's
        // shortest period, 10 ms.
        EXPECT_EQ(inbox().take_codes(), (std::vector<int>{KEY_UP, 250, 250, -1, 250, 250}));
        ASSERT_TRUE(vur_headless::next_timer_due(&due));
        EXPECT_EQ(due, 260u);
        vur_headless::set_clock(1000); // past several due times at once
        settle();
        EXPECT_EQ(inbox().take_codes(), (std::vector<int>{-1, 1000, 1000}));
        vur_headless::set_clock(1040);
        settle();
        EXPECT_EQ(inbox().take_codes(), (std::vector<int>{-1, 1040}));
        EXPECT_FALSE(vur_headless::next_timer_due(&due));
    });
}

TEST(GameCalls, TimeOutsEndOnTheMonotonicClock) {
    waits = {{false, 30}, {true, 1}, {false, 0}};
    run_host(report_waits, [] {
        std::vector<int> got = inbox().take_codes(9);
        ASSERT_EQ(got.size(), 9u);
        // Each timed wait ends with -1, its clock after no earlier than its time-out.
        EXPECT_EQ(got[1], -1);
        EXPECT_GE(got[2] - got[0], 30);
        EXPECT_EQ(got[4], -1);
        EXPECT_GE(got[5] - got[3], 100);
        EXPECT_EQ(got[7], -1);
        EXPECT_GE(got[8], got[6]);
    });
}

} // namespace
