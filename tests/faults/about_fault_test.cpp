// about_fault_test.cpp -- the host's own allocations failing: the About command
// when its text buffer cannot be allocated (no box, no crash, nothing kept, and
// the program goes on: the next About shows the box, the close ends the process
// with 0), and init_graphics when the screen cannot be allocated (the debug
// message box, then the end of the process with status 1).
#include "alloc_interposer.h"

#include "host/host.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

VUR_HEADLESS_APP_ENTRY()

namespace {

// About text of a length that makes the box's buffer a size nothing else asks for.
const std::string application_text(177, 'q');

int application(int, char **) {
    std::memcpy(about_text, application_text.c_str(), application_text.size() + 1);
    init_graphics();
    for (;;) wait_key(-1);
}

TEST(AboutFaults, TheAboutBoxDoesNothingWhenItsBufferCannotBeHad) {
    const size_t buffer_size = application_text.size() + std::strlen(about_banner) + 5;
    int status = vur_headless::run(application, "", [&] {
        ASSERT_TRUE(vur_headless::wait_window());
        ASSERT_TRUE(vur_headless::wait_idle());

        for (int round = 0; round < 3; ++round) {
            alloc_faults::fail_nth(1, {buffer_size});
            vur_headless::menu(MENU_ABOUT);
            ASSERT_TRUE(vur_headless::wait_idle());
            EXPECT_TRUE(alloc_faults::failure_injected());
            EXPECT_EQ(alloc_faults::live_blocks(), 0);
            alloc_faults::disarm();
            EXPECT_TRUE(vur_headless::message_boxes().empty()) << "a box opened without its text";
        }

        alloc_faults::watch({buffer_size});
        vur_headless::menu(MENU_ABOUT);
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(alloc_faults::matching_calls(), 1);
        EXPECT_EQ(alloc_faults::live_blocks(), 0) << "the box's buffer is released when it closes";
        alloc_faults::disarm();
        std::vector<vur_headless::message_box_record> boxes = vur_headless::message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "About");
        EXPECT_EQ(boxes[0].text, application_text + "\n\n" + about_banner);
        std::printf("allocation failures injected: %ld\n", alloc_faults::total_failures_injected());
        vur_headless::close();
    });
    EXPECT_EQ(status, 0);
}

int application_without_screen(int, char **) {
    alloc_faults::fail_nth(1, {SCREEN_WIDTH * SCREEN_HEIGHT / 4});
    init_graphics();
    return 0; // not reached: init_graphics ends the process
}

TEST(ScreenFaults, InitGraphicsSaysSoAndEndsWithOneWhenTheScreenCannotBeHad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(vur_headless::run(application_without_screen, "", nullptr), ::testing::ExitedWithCode(1),
                "\\[Vur Debug Message\\] malloc of physical_screen");
}

} // namespace
