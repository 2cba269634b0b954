// hostile_calls_test.cpp -- the host's public calls given the ends of the int
// range and none: key waits with any time-out, key_is_down with any code, regions
// of any size under the pointer and its highlight, and a message box of none.
// The sanitizer build runs these too.
#include "host/host.h"
#include "host_harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace host_test;

const int hostile[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 639, 640, 65535, 65536, INT_MAX - 1, INT_MAX};

int hostile_app(int, char **) {
    init_graphics();
    for (int v : hostile) key_is_down(v);
    debug_message(nullptr); // answered at once by the headless backend
    toggle_ime();
    ime_is_open();
    toggle_ime();
    // Regions at the ends of the range, a button among them, under the root.
    for (int v : hostile) {
        attach_region(nullptr, new_region(v, v, INT_MAX, INT_MAX, 7));
        attach_region(nullptr, new_region_ex(0, 0, v, v, 8, 9, 10));
        hit_test(region_root, v, ~v);
    }
    mark_dirty(0, 0);
    mark_dirty(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    refresh_screen();
    while (wait_key(-1) != 'z') { // the pointer's events, until the driver is done
    }
    // Waits without limit and with the longest limits end with the next key.
    for (int timeout : {INT_MIN, -1, INT_MAX}) {
        inbox().put(wait_key(timeout));
        inbox().put(wait_key_ms(timeout));
    }
    for (;;) inbox().put(wait_key(-1));
}

TEST(HostileHostCalls, KeyWaitsRegionsAndTheHighlightTakeTheEndsOfTheRange) {
    run_host(hostile_app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        // The pointer across the edges, over regions of any size and the button.
        for (int x : {0, 1, 639, 640, 32767, 32768, 65535})
            for (int y : {0, 239, 240, 65535}) {
                vur_headless::press(x, y);
                vur_headless::move(y, x);
                vur_headless::release(x, y);
            }
        ASSERT_TRUE(vur_headless::key("z"));
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(vur_headless::wait_idle());
            ASSERT_TRUE(vur_headless::key("a"));
            EXPECT_EQ(inbox().take_codes(1), std::vector<int>{'a'}) << "wait " << i;
        }
    });
}

} // namespace
