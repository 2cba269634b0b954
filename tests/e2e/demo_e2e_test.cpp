// The demonstration in a real window: its first picture, a key, its second
// picture, a key and the end with status 0; each picture equal, pixel for pixel,
// to what the headless backend shows for the same step.
#include <string>

#include "e2e_fixture.h"

namespace {

TEST_F(EndToEnd, TheDemonstrationShowsTheHeadlessPicturesAndEndsWithStatusZero) {
    if (e2e::demo_path().empty()) GTEST_SKIP() << "the demonstration program is not built";
    std::string dir = e2e::scratch_directory();
    std::string first = dir + "/first.png", second = dir + "/second.png";
    e2e::Program headless =
        e2e::start({e2e::demo_path()}, {"VUR_BACKEND=headless",
                                        "VUR_SCRIPT=snap " + first + "; key Return; snap " + second + "; key Return"});
    ASSERT_EQ(e2e::wait_exit(headless, 30000), 0) << "the headless run failed";
    e2e::Image expected_first = e2e::read_png(first), expected_second = e2e::read_png(second);
    ASSERT_EQ(expected_first.width, 640);
    ASSERT_EQ(expected_second.width, 640);
    ASSERT_NE(expected_first, expected_second);

    program = e2e::start({e2e::demo_path()});
    window = e2e::find_main_window();
    ASSERT_FALSE(window.empty());
    menu_height = e2e::wait_client_area(window);
    ASSERT_GT(menu_height, 0);
    EXPECT_EQ(e2e::window_title(window), "VUR for Win32") << "the demonstration sets no title";

    e2e::Image shown = e2e::wait_for_picture(window, menu_height, expected_first, 10000);
    EXPECT_EQ(e2e::count_differences(shown, expected_first), 0) << "the first picture differs";
    e2e::focus(window);
    e2e::keys("Return");
    shown = e2e::wait_for_picture(window, menu_height, expected_second, 10000);
    EXPECT_EQ(e2e::count_differences(shown, expected_second), 0) << "the second picture differs";
    e2e::keys("Return");
    EXPECT_EQ(e2e::wait_exit(program, 10000), 0);
}

} // namespace
