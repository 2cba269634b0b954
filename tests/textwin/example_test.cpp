// example_test.cpp -- runs the text window example on the headless backend through
// VUR_SCRIPT and checks its three snapshots: the picture before the window opens,
// the window over it (frame, text, image) and the picture after closing, which must
// be exactly the first again.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Where the example puts its window (examples/textwin/textwin_example.c).
constexpr int window_x = 182, window_y = 36, window_width = 276, window_height = 168;

struct grey_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> grey;
    int at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

bool read_grey_png(const std::string &path, grey_picture *p, std::string *why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_GRAY;
    p->width = static_cast<int>(image.width);
    p->height = static_cast<int>(image.height);
    p->grey.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, p->grey.data(), 0, nullptr)) {
        *why = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Runs the example with the script in a fresh directory; returns its exit status.
int run_example(const std::string &dir, const std::string &script) {
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("VUR_BACKEND", "headless", 1);
        setenv("VUR_SCRIPT", script.c_str(), 1);
        execl(TEXTWIN_EXAMPLE, TEXTWIN_EXAMPLE, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool in_window(int x, int y) {
    return x >= window_x && x < window_x + window_width && y >= window_y && y < window_y + window_height;
}

TEST(textwin_example, WindowShowsFrameAndTextAndClosingRestoresThePicture) {
    std::string dir_template = ::testing::TempDir() + "textwin_example_XXXXXX";
    ASSERT_NE(mkdtemp(&dir_template[0]), nullptr);
    const std::string dir = dir_template;
    ASSERT_EQ(run_example(dir, "snap before.png; key Return; snap open.png; key Return; snap after.png; key Return"),
              0);

    grey_picture before, open, after;
    std::string why;
    ASSERT_TRUE(read_grey_png(dir + "/before.png", &before, &why)) << why;
    ASSERT_TRUE(read_grey_png(dir + "/open.png", &open, &why)) << why;
    ASSERT_TRUE(read_grey_png(dir + "/after.png", &after, &why)) << why;
    for (const char *name : {"/before.png", "/open.png", "/after.png"})
        unlink((dir + name).c_str());
    rmdir(dir.c_str());
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 240);
    ASSERT_EQ(open.width, 640);
    ASSERT_EQ(after.width, 640);
    ASSERT_EQ(open.height, 240);
    ASSERT_EQ(after.height, 240);

    // Closing puts the picture back whole.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << "after closing, at " << x << "," << y;

    // While open, nothing outside the window differs from the picture.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            if (!in_window(x, y)) {
                ASSERT_EQ(open.at(x, y), before.at(x, y)) << "outside the window, at " << x << "," << y;
            }

    // The frame: black, two pixels inside the edge, with white between it and the edge.
    const int left = window_x + 2, right = window_x + window_width - 3;
    const int top = window_y + 2, bottom = window_y + window_height - 3;
    for (int x = left; x <= right; ++x) {
        EXPECT_EQ(open.at(x, top), 0) << x;
        EXPECT_EQ(open.at(x, bottom), 0) << x;
        EXPECT_EQ(open.at(x, window_y), 255) << x;
        EXPECT_EQ(open.at(x, bottom + 2), 255) << x;
    }
    for (int y = top; y <= bottom; ++y) {
        EXPECT_EQ(open.at(left, y), 0) << y;
        EXPECT_EQ(open.at(right, y), 0) << y;
        EXPECT_EQ(open.at(window_x + 1, y), 255) << y;
        EXPECT_EQ(open.at(right + 1, y), 255) << y;
    }

    // Text: black ink on the white inner area, on lines from the top to the bottom
    // (the text scrolled); the image: its light grey.
    int ink = 0, light = 0, rows_with_ink = 0;
    for (int y = window_y + 4; y < window_y + window_height - 4; ++y) {
        int row_ink = 0;
        for (int x = window_x + 4; x < window_x + window_width - 4; ++x) {
            row_ink += open.at(x, y) == 0;
            light += open.at(x, y) == 170;
        }
        ink += row_ink;
        rows_with_ink += row_ink > 0;
    }
    EXPECT_GT(ink, 1000);
    EXPECT_GT(rows_with_ink, 100);
    EXPECT_GT(light, 100);
}

} // namespace
