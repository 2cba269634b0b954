// ime_test.cpp -- the application's control of the input method: with none
// installed it reads closed and cannot be switched; with one, toggling switches
// the main window's open status and two toggles restore it.
#include "host_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace host_test;

TEST(InputMethod, NoneInstalledReadsClosedAndDoesNotToggle) {
    static auto app = [](int, char **) -> int {
        inbox().put(ime_is_open());
        toggle_ime();
        inbox().put(ime_is_open());
        toggle_ime();
        inbox().put(ime_is_open());
        for (;;) inbox().put(wait_key(-1));
    };
    // No input method: always closed, toggling changes nothing.
    run_host(+app, [] { EXPECT_EQ(inbox().take_codes(3), (std::vector<int>{0, 0, 0})); });
}

TEST(InputMethod, TogglesTheWindowsOpenStatus) {
    static auto app = [](int, char **) -> int {
        inbox().put(ime_is_open());
        toggle_ime();
        inbox().put(ime_is_open());
        inbox().put(vur_headless::input_method_open());
        toggle_ime();
        inbox().put(ime_is_open());
        for (;;) inbox().put(wait_key(-1));
    };
    vur_headless::set_input_method_available(true);
    run_host(+app, [] { EXPECT_EQ(inbox().take_codes(4), (std::vector<int>{0, 1, 1, 0})); });
}

} // namespace
