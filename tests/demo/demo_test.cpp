// demo_test.cpp -- runs the demonstration program headless through VUR_SCRIPT and
// checks both pictures it shows: the boxes, tiles and fan pixel for pixel, the
// text by where its ink lies, and after the second wait only dark-grey dots of
// the spiral added.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int W = 640, H = 240;

// A picture as colours 0..3 (white .. black); -1 for a grey that is none of the four.
struct picture {
    int width = 0, height = 0;
    std::vector<int> colour;
    int at(int x, int y) const { return colour[(size_t)y * width + x]; }
};

picture read_png(const std::string &path) {
    picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
    p.width = (int)image.width;
    p.height = (int)image.height;
    p.colour.resize((size_t)p.width * p.height);
    for (size_t i = 0; i < p.colour.size(); ++i) {
        const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        const int v = (255 - r) / 85;
        p.colour[i] = (r == g && g == b && r == 255 - 85 * v) ? v : -1;
    }
    return p;
}

// The first picture without its text, worked out from the drawing steps.
struct canvas {
    std::vector<int> c = std::vector<int>(W * H, 0);
    void set(int x, int y, int v) {
        if (x >= 0 && x < W && y >= 0 && y < H) c[(size_t)y * W + x] = v;
    }
    int at(int x, int y) const { return c[(size_t)y * W + x]; }
};

void line(canvas &k, int x0, int y0, int x1, int y1, int v) {
    if (y0 == y1) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) k.set(x, y0, v);
        return;
    }
    const int dx = x1 - x0, dy = y1 - y0, sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int ax = 2 * std::abs(dx), ay = 2 * std::abs(dy);
    int x = x0, y = y0;
    if (ax > ay) {
        int e = ay - std::abs(dx);
        while (x != x1) {
            k.set(x, y, v);
            if (e > 0 || (e == 0 && sx == 1)) y += sy, e -= ax;
            x += sx, e += ay;
        }
    } else {
        int e = ax - std::abs(dy);
        do {
            k.set(x, y, v);
            if (e > 0 || (e == 0 && sy == 1)) x += sx, e -= ay;
            y += sy, e += ax;
        } while (y != y1);
    }
    k.set(x, y, v);
}

canvas expected_first_picture() {
    canvas k;
    // Patterns, by rows of pixel values.
    const std::vector<std::vector<int>> diagonal = {{0, 0, 0}, {0, 0, 3}, {0, 3, 0}};
    const std::vector<std::vector<int>> checker = {{0, 3, 0, 3}, {3, 0, 3, 0}};
    const std::vector<std::vector<int>> ramp = {{0, 0, 0, 0}, {0, 0, 0, 3}, {0, 0, 3, 3}, {0, 3, 3, 3}, {3, 3, 3, 3}};
    const std::vector<std::vector<int>> comb = {{0, 3, 0, 3}, {3, 3, 3, 3}};
    auto tile = [&](int x0, int y0, const std::vector<std::vector<int>> &p) {
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 50; ++j) k.set(x0 + j, y0 + i, p[i % p.size()][j % p[0].size()]);
    };
    const int lefts[3] = {10, 110, 210};
    const std::vector<std::vector<int>> *patterns[3] = {&diagonal, &checker, &ramp};
    for (int c = 1; c <= 3; ++c) {
        const int l = lefts[c - 1];
        for (int i = 0; i < 90; ++i) {
            k.set(l, 10 + i, c), k.set(l + 89, 10 + i, c);
            k.set(l + i, 10, c), k.set(l + i, 99, c);
        }
        for (int y = 20; y < 90; ++y)
            for (int x = l + 10; x < l + 80; ++x) k.set(x, y, c);
        tile(l + 20, 30, *patterns[c - 1]);
    }
    tile(330, 30, comb);
    for (int d = 0; d <= 95; d += 5) line(k, 410, 10, 510, 10 + d, 3);
    return k;
}

// Where each line of text may put ink: from its first cell's column (x + 1) to
// its last cell's end plus the slant and the bold column, over its rows.  The
// black line and its light-grey shadow share one area.
struct text_area {
    const char *name;
    int x0, y0, x1, y1; // inclusive
    int size;
    std::vector<int> colours; // that its ink may have
};

const text_area text_areas[] = {
    {"12 px", 31, 160, 30 + 162, 171, 12, {3}},
    {"16 px", 31, 174, 30 + 216, 189, 16, {3}},
    {"24 px", 31, 192, 30 + 324, 215, 24, {3}},
    {"italic", 331, 120, 330 + 162 + 2, 131, 12, {3}},
    {"bold", 331, 140, 330 + 162 + 1, 151, 12, {3}},
    {"shadowed", 331, 160, 333 + 162 + 3, 174, 12, {1, 3}},
};

bool in_text(int x, int y) {
    for (const text_area &a : text_areas)
        if (x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1) return true;
    return false;
}

class demo_run : public ::testing::Test {
protected:
    static picture first, second;
    static int exit_status;

    static void SetUpTestSuite() {
        const std::string dir = ::testing::TempDir() + "vur_demo_" + std::to_string(getpid());
        mkdir_or_keep(dir);
        const std::string first_png = dir + "/first.png", second_png = dir + "/second.png";
        unlink(first_png.c_str());
        unlink(second_png.c_str());
        const std::string script = "snap " + first_png + "; key Return; snap " + second_png + "; key Return";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("VUR_BACKEND", "headless", 1);
            setenv("VUR_SCRIPT", script.c_str(), 1);
            execl(DEMO_PROGRAM, DEMO_PROGRAM, (char *)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        first = read_png(first_png);
        second = read_png(second_png);
    }

    static void mkdir_or_keep(const std::string &dir) {
        const std::string command = "mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
};

picture demo_run::first, demo_run::second;
int demo_run::exit_status = -1;

TEST_F(demo_run, ends_with_status_0_after_two_pictures) {
    EXPECT_EQ(exit_status, 0);
    ASSERT_EQ(first.width, W);
    ASSERT_EQ(first.height, H);
    ASSERT_EQ(second.width, W);
    ASSERT_EQ(second.height, H);
}

TEST_F(demo_run, boxes_tiles_and_fan_are_exact) {
    ASSERT_EQ(first.width, W);
    const canvas k = expected_first_picture();
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (in_text(x, y)) continue;
            if (first.at(x, y) != k.at(x, y) && ++wrong <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << first.at(x, y) << ", not " << k.at(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(demo_run, each_text_line_fills_its_area) {
    ASSERT_EQ(first.width, W);
    for (const text_area &a : text_areas) {
        int x0 = W, y0 = H, x1 = -1, y1 = -1;
        for (int y = a.y0; y <= a.y1; ++y)
            for (int x = a.x0; x <= a.x1; ++x) {
                const int v = first.at(x, y);
                if (v == 0) continue;
                EXPECT_NE(std::find(a.colours.begin(), a.colours.end(), v), a.colours.end())
                    << a.name << " has colour " << v << " at " << x << "," << y;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        ASSERT_GE(x1, 0) << a.name << ": no ink";
        // The ink starts within the first character, ends within the last, and
        // spans most of the rows.
        EXPECT_LE(x0, a.x0 + a.size / 2) << a.name;
        EXPECT_GE(x1, a.x1 - a.size - 3) << a.name;
        EXPECT_LE(y0, a.y0 + a.size / 3) << a.name;
        EXPECT_GE(y1, a.y0 + a.size * 2 / 3) << a.name;
    }
}

TEST_F(demo_run, the_spiral_adds_only_dark_grey_dots_in_its_range) {
    ASSERT_EQ(first.width, W);
    ASSERT_EQ(second.width, W);
    // Stamp corners range over x 35..209 and y 28..206; a stamp is 12 x 12.
    int changed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (first.at(x, y) == second.at(x, y)) continue;
            ++changed;
            EXPECT_EQ(second.at(x, y), 2) << x << "," << y;
            EXPECT_TRUE(x >= 35 && x <= 209 + 11 && y >= 28 && y <= 206 + 11) << x << "," << y;
        }
    EXPECT_GT(changed, 100);
}

} // namespace
