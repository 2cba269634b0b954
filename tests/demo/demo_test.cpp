// demo_test.cpp -- runs the demonstration program headless through VUR_SCRIPT and
// checks both pictures it shows: the boxes, tiles and fan pixel for pixel against
// a model of the drawing steps, the text pixel for pixel against the library's own
// text calls made here, and the second picture as the first with the dot stamp
// along the spiral; and which inputs end its waits.
#include "host/graphics_state.h"

#include <vur.h>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/png_pictures.h"
#include "support/scratch_folder.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const int W = 640, H = 240;

// A picture as colours 0..3 (white .. black); -1 for a grey that is none of the four.
using picture = test_support::screen_picture;

picture read_png(const std::string &path) {
    picture p;
    if (!test_support::read_screen_picture(path, &p)) return picture{};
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
    {"12 px", 31, 160, 30 + 162, 171, 12, {3}},      {"16 px", 31, 174, 30 + 216, 189, 16, {3}},
    {"24 px", 31, 192, 30 + 324, 215, 24, {3}},      {"italic", 331, 120, 330 + 162 + 2, 131, 12, {3}},
    {"bold", 331, 140, 330 + 162 + 1, 151, 12, {3}}, {"shadowed", 331, 160, 333 + 162 + 3, 174, 12, {1, 3}},
};

bool in_text(int x, int y) {
    for (const text_area &a : text_areas)
        if (x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1) return true;
    return false;
}

// Runs the demonstration headless with the script that `steps` gives once it
// knows the folder for the pictures; returns the exit status (1000 + signal).
// Each run's folder is a scratch folder removed when the test process ends,
// after the pictures have been read.
template <typename Steps>
int run_demo(const std::string &name, Steps steps) {
    static std::vector<std::unique_ptr<test_support::scratch_folder>> made_folders;
    made_folders.push_back(std::make_unique<test_support::scratch_folder>("vur_demo_" + name));
    if (!made_folders.back()->ok()) return -1;
    const std::string dir = made_folders.back()->path();
    const std::string script = steps(dir);
    test_support::child_options options;
    options.environment = {"VUR_BACKEND=headless", "VUR_SCRIPT=" + script};
    options.seconds = 0;
    const test_support::child_result r = test_support::run_child({DEMO_PROGRAM}, options);
    return r.signal ? 1000 + r.signal : r.status;
}

class DemoRun : public ::testing::Test {
protected:
    static picture first, second;
    static int exit_status;
    static std::string dir;

    static void SetUpTestSuite() {
        exit_status = run_demo("plain", [](const std::string &d) {
            dir = d;
            return "snap " + d + "/first.png; key Return; snap " + d + "/second.png; key Return";
        });
        first = read_png(dir + "/first.png");
        second = read_png(dir + "/second.png");
    }
};

picture DemoRun::first, DemoRun::second;
int DemoRun::exit_status = -1;
std::string DemoRun::dir;

TEST_F(DemoRun, EndsWithStatus0AfterTwoPictures) {
    EXPECT_EQ(exit_status, 0);
    ASSERT_EQ(first.width, W);
    ASSERT_EQ(first.height, H);
    ASSERT_EQ(second.width, W);
    ASSERT_EQ(second.height, H);
}

TEST_F(DemoRun, BoxesTilesAndFanAreExact) {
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

TEST_F(DemoRun, EachTextLineFillsItsArea) {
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

TEST_F(DemoRun, TheSpiralAddsOnlyDarkGreyDotsInItsRange) {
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

// The seven text lines drawn in this process with the library's own text calls,
// in the order, sizes, styles, colours and places of the demonstration, on a
// white screen: what the text areas of the first picture must show.
std::vector<int> expected_text() {
    static uint8_t pixels[SCREEN_HEIGHT * SCREEN_WIDTH / 4];
    physical_screen = raster{0, SCREEN_WIDTH / 4, SCREEN_WIDTH, SCREEN_HEIGHT, pixels};
    draw_target = &physical_screen;
    make_glyph_scratch(NULL);
    select_color(0);
    clear_target();
    static const char sample[] =
        "FONT \x82\xD3\x82\xA7\x82\xF1\x82\xC6 \x83\x74\x83\x48\x83\x93\x83\x67 \x8E\x9A\x91\xCC";
    const struct {
        int size, style, colour, x, y;
    } lines[] = {
        {12, 0, 3, 30, 160},  {16, 0, 3, 30, 174},  {24, 0, 3, 30, 192},  {12, 1, 3, 330, 120},
        {12, 2, 3, 330, 140}, {12, 3, 1, 333, 163}, {12, 3, 3, 330, 160},
    };
    for (const auto &l : lines) {
        set_font(l.size, l.style);
        select_color(l.colour);
        draw_string(l.x, l.y, sample);
    }
    std::vector<int> v((size_t)W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) v[(size_t)y * W + x] = read_pixel(x, y);
    return v;
}

TEST_F(DemoRun, TheTextLinesAreExact) {
    ASSERT_EQ(first.width, W);
    const std::vector<int> text = expected_text();
    ASSERT_NE(glyph_bits, nullptr);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (in_text(x, y) && first.at(x, y) != text[(size_t)y * W + x] && ++wrong <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << first.at(x, y) << ", not "
                              << text[(size_t)y * W + x];
    EXPECT_EQ(wrong, 0);
}

// The 12 x 12 stamp as the demonstration draws it: thirty attempts, each two
// numbers from the unseeded rand (the same sequence as after srand(1)).
std::vector<int> expected_stamp() {
    std::vector<int> stamp(12 * 12, 0);
    srand(1);
    for (int attempt = 0; attempt < 30; ++attempt) {
        const int a = (int)(((unsigned)rand() & 0x7FFFFFFFu) % 13u);
        const int b = (int)(((unsigned)rand() & 0x7FFFFFFFu) % 13u);
        if ((a - 6) * (a - 6) + (b - 6) * (b - 6) <= 35) stamp[(size_t)b * 12 + a] = 2;
    }
    return stamp;
}

// The corners of the 1000 stamps: 8.8 fixed point from (80, 80), turning about
// (120, 120), both coordinates updated from their old values.
std::vector<std::pair<int, int>> spiral_corners() {
    std::vector<std::pair<int, int>> corners;
    int x = 80 << 8, y = 80 << 8;
    for (int n = 0; n < 1000; ++n) {
        corners.emplace_back(x >> 8, y >> 8);
        const int nx = x + (y - (120 << 8)) / 32, ny = y + ((120 << 8) - x) / 32;
        x = nx, y = ny;
    }
    return corners;
}

TEST(DemoSpiral, CornersSpanTheKnownRange) {
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (const auto &c : spiral_corners())
        x0 = std::min(x0, c.first), x1 = std::max(x1, c.first), y0 = std::min(y0, c.second),
        y1 = std::max(y1, c.second);
    EXPECT_EQ(x0, 35);
    EXPECT_EQ(x1, 209);
    EXPECT_EQ(y0, 28);
    EXPECT_EQ(y1, 206);
}

TEST_F(DemoRun, TheSecondPictureIsTheFirstWithTheStampAlongTheSpiral) {
    ASSERT_EQ(first.width, W);
    ASSERT_EQ(second.width, W);
    const std::vector<int> stamp = expected_stamp();
    std::vector<int> expected = first.value;
    for (const auto &c : spiral_corners())
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 12; ++i)
                if (stamp[(size_t)j * 12 + i] != 0) expected[(size_t)(c.second + j) * W + c.first + i] = 2;
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (second.at(x, y) != expected[(size_t)y * W + x] && ++wrong <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << second.at(x, y) << ", not "
                              << expected[(size_t)y * W + x];
    EXPECT_EQ(wrong, 0);
}

// What ends a wait: any key or character code; a click does not, since the
// demonstration makes no click regions.  After the input under test, a snap
// shows whether the wait ended (the spiral drawn) or goes on (the first picture).
struct wait_case {
    const char *name;
    const char *input;
    bool ends_the_wait;
};

const wait_case wait_cases[] = {
    {"SpecialKey", "key PageUp", true}, {"ShiftedKey", "key Shift+F1", true},
    {"Character", "text a", true},      {"ControlCharacter", "key Escape", true},
    {"Click", "click 50 50", false},    {"PressAndMove", "press 150 60; move 200 100", false},
};

class DemoWait : public ::testing::TestWithParam<wait_case> {};

TEST_P(DemoWait, EndsOnACodeOnly) {
    const wait_case &w = GetParam();
    std::string dir;
    const int status = run_demo(w.name, [&](const std::string &d) {
        dir = d;
        return "snap " + d + "/before.png; " + w.input + "; snap " + d + "/after.png; close";
    });
    EXPECT_EQ(status, 0);
    const picture before = read_png(dir + "/before.png"), after = read_png(dir + "/after.png");
    ASSERT_EQ(before.width, W);
    ASSERT_EQ(after.width, W);
    EXPECT_EQ(before.value != after.value, w.ends_the_wait);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DemoWait, ::testing::ValuesIn(wait_cases),
                         [](const ::testing::TestParamInfo<wait_case> &i) { return std::string(i.param.name); });

// Closing the window or Program > Exit during either wait ends the process with
// status 0, the demonstration doing nothing of its own for it.
TEST(DemoEnd, ClosingDuringEitherWaitEndsWithStatus0) {
    const struct {
        const char *name, *script;
    } cases[] = {
        {"close_first", "snap %s/a.png; close"},
        {"exit_first", "snap %s/a.png; menu 102"},
        {"close_second", "snap %s/a.png; key Return; snap %s/b.png; close"},
        {"exit_second", "snap %s/a.png; key Return; snap %s/b.png; menu 102"},
    };
    for (const auto &c : cases) {
        const int status = run_demo(c.name, [&](const std::string &d) {
            std::string script = c.script;
            for (size_t at; (at = script.find("%s")) != std::string::npos;) script.replace(at, 2, d);
            return script;
        });
        EXPECT_EQ(status, 0) << c.name;
    }
}

} // namespace
