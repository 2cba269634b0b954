// example_test.cpp -- runs the text window example on the headless backend through
// VUR_SCRIPT and checks its three snapshots: the picture before the window opens,
// the window over it (frame, text, image) and the picture after closing, which must
// be exactly the first again.
#include "support/child_process.h"
#include "support/png_pictures.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Where the example puts its window (examples/textwin/textwin_example.c).
constexpr int window_x = 182, window_y = 36, window_width = 276, window_height = 168;

// Runs the example with the script in `folder`; returns its exit status.
int run_example(const std::string &folder, const std::string &script) {
    test_support::child_options options;
    options.folder = folder;
    options.environment = {"VUR_BACKEND=headless", "VUR_SCRIPT=" + script};
    options.seconds = 0;
    return test_support::run_child({TEXTWIN_EXAMPLE}, options).status;
}

bool in_window(int x, int y) {
    return x >= window_x && x < window_x + window_width && y >= window_y && y < window_y + window_height;
}

TEST(TextwinExample, WindowShowsFrameAndTextAndClosingRestoresThePicture) {
    test_support::scratch_folder folder("textwin_example");
    ASSERT_TRUE(folder.ok());
    const std::string dir = folder.path();
    ASSERT_EQ(run_example(dir, "snap before.png; key Return; snap open.png; key Return; snap after.png; key Return"),
              0);

    vur_headless::picture before, open, after;
    std::string why;
    ASSERT_TRUE(test_support::read_picture(dir + "/before.png", &before, &why)) << why;
    ASSERT_TRUE(test_support::read_picture(dir + "/open.png", &open, &why)) << why;
    ASSERT_TRUE(test_support::read_picture(dir + "/after.png", &after, &why)) << why;
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 240);
    ASSERT_EQ(open.width, 640);
    ASSERT_EQ(after.width, 640);
    ASSERT_EQ(open.height, 240);
    ASSERT_EQ(after.height, 240);

    // Closing puts the picture back whole.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(after.grey(x, y), before.grey(x, y)) << "after closing, at " << x << "," << y;

    // While open, nothing outside the window differs from the picture.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            if (!in_window(x, y)) {
                ASSERT_EQ(open.grey(x, y), before.grey(x, y)) << "outside the window, at " << x << "," << y;
            }

    // The frame: black, two pixels inside the edge, with white between it and the edge.
    const int left = window_x + 2, right = window_x + window_width - 3;
    const int top = window_y + 2, bottom = window_y + window_height - 3;
    for (int x = left; x <= right; ++x) {
        EXPECT_EQ(open.grey(x, top), 0) << x;
        EXPECT_EQ(open.grey(x, bottom), 0) << x;
        EXPECT_EQ(open.grey(x, window_y), 255) << x;
        EXPECT_EQ(open.grey(x, bottom + 2), 255) << x;
    }
    for (int y = top; y <= bottom; ++y) {
        EXPECT_EQ(open.grey(left, y), 0) << y;
        EXPECT_EQ(open.grey(right, y), 0) << y;
        EXPECT_EQ(open.grey(window_x + 1, y), 255) << y;
        EXPECT_EQ(open.grey(right + 1, y), 255) << y;
    }

    // Text: black ink on the white inner area, on lines from the top to the bottom
    // (the text scrolled); the image: its light grey.
    int ink = 0, light = 0, rows_with_ink = 0;
    for (int y = window_y + 4; y < window_y + window_height - 4; ++y) {
        int row_ink = 0;
        for (int x = window_x + 4; x < window_x + window_width - 4; ++x) {
            row_ink += open.grey(x, y) == 0;
            light += open.grey(x, y) == 170;
        }
        ink += row_ink;
        rows_with_ink += row_ink > 0;
    }
    EXPECT_GT(ink, 1000);
    EXPECT_GT(rows_with_ink, 100);
    EXPECT_GT(light, 100);
}

} // namespace
