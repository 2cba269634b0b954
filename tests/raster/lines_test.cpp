// lines_test.cpp -- lines: the listed pixel sets and tie-breaks, invert-mode
// round trips, and comparisons with a brute-force walk of every step, also for
// lines whose end points lie far outside the target.
#include "raster_test_support.h"

#include <climits>
#include <set>
#include <utility>

using namespace raster_test;

namespace {

using pixel_set = std::set<std::pair<int, int>>;

pixel_set set_pixels(const std::vector<uint8_t> &bytes) {
    pixel_set s;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x)
            if (test_support::pixel_in(bytes.data(), 160, x, y)) s.insert({x, y});
    return s;
}

} // namespace

class Lines : public ScreenTest {
protected:
    pixel_set line_pixels(int x0, int y0, int x1, int y1) {
        std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
        draw_line(x0, y0, x1, y1);
        return set_pixels(screen_bytes);
    }
};

TEST_F(Lines, PixelSetsAndTheirReverses) {
    const struct {
        int x0, y0, x1, y1;
        pixel_set expected;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {5, 7, 5, 7, {{5, 7}}},
        {1, 7, 2, 7, {{1, 7}, {2, 7}}},
        {-5, 7, 0, 7, {{0, 7}}},
        {639, 7, 700, 7, {{639, 7}}},
        {-9, 7, -1, 7, {}},
        {3, -1, 50, -1, {}},
        {3, 240, 50, 240, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(line_pixels(c.x0, c.y0, c.x1, c.y1), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_EQ(line_pixels(c.x1, c.y1, c.x0, c.y0), c.expected) << "reversed";
    }
}

TEST_F(Lines, ResultsAndReports) {
    EXPECT_EQ(draw_line(-9, 7, -1, 7), 0);
    EXPECT_EQ(draw_line(639, 7, 700, 7), 1);
    EXPECT_EQ(draw_line(-9, 7, -1, 8), 1);
    dirty_rect.valid = 0;
    EXPECT_EQ(draw_line(5, 7, 5, 7), 1);
    expect_dirty(5, 5, 7, 7);
    dirty_rect.valid = 0;
    draw_line(410, 10, 510, 60);
    expect_dirty(410, 510, 10, 60);
}

TEST_F(Lines, DrawnTwiceInInvertModeLeaveTheTargetAsItWas) {
    for (size_t i = 0; i < screen_bytes.size(); ++i) screen_bytes[i] = static_cast<uint8_t>(i * 37);
    std::vector<uint8_t> before = screen_bytes;
    select_color(INVERT_MODE);
    draw_line(410, 10, 510, 60);
    EXPECT_NE(screen_bytes, before);
    draw_line(410, 10, 510, 60);
    EXPECT_EQ(screen_bytes, before);
}

TEST_F(Lines, EnteringTheTargetKeepsTheFullLinesPixels) {
    pixel_set expected;
    for (int k = 0; k <= 20; ++k) expected.insert({k, k});
    EXPECT_EQ(line_pixels(-10, -10, 20, 20), expected);
}

TEST_F(Lines, ExtremeEndPoints) {
    pixel_set diagonal;
    for (int k = 0; k < 240; ++k) diagonal.insert({k, k});
    EXPECT_EQ(line_pixels(INT_MIN, INT_MIN, INT_MAX, INT_MAX), diagonal);
    EXPECT_EQ(line_pixels(INT_MAX, INT_MAX, INT_MIN, INT_MIN), diagonal);

    // Half way along, the row changes on an exact tie: both directions agree.
    pixel_set row_one;
    for (int x = 0; x < 640; ++x) row_one.insert({x, 1});
    EXPECT_EQ(line_pixels(-2000000000, 0, 2000000000, 1), row_one);
    EXPECT_EQ(line_pixels(2000000000, 1, -2000000000, 0), row_one);

    EXPECT_EQ(line_pixels(INT_MIN, 5, INT_MAX, 5).size(), 640u);
    EXPECT_EQ(line_pixels(INT_MIN, INT_MAX, INT_MAX, INT_MIN), pixel_set{});
    EXPECT_EQ(line_pixels(700, INT_MIN, 700, INT_MAX), pixel_set{});
    EXPECT_EQ(line_pixels(639, INT_MIN, 639, INT_MAX).size(), 240u);
}

// A line through a lattice point (cx, cy) with direction (p, q) sets, near that
// point, pixels that depend only on the offset from it: a line of 10^9 steps
// must set the same pixels in the target as a short line of the same slope.
TEST(LinesRandom, HugeLinesMatchShortOnesOfTheSameSlope) {
    std::mt19937 rng(77);
    reset_context();
    for (int n = 0; n < 300; ++n) {
        int p = 1 + static_cast<int>(rng() % 40), q = 1 + static_cast<int>(rng() % 40);
        if (rng() % 2) p = -p;
        if (rng() % 2) q = -q;
        int cx = static_cast<int>(rng() % 60) - 10, cy = static_cast<int>(rng() % 30) - 5;
        int64_t far = (INT64_C(1) << 31) / 41 - 100; // keeps every end point in 32 bits
        int64_t k0 = far - static_cast<int64_t>(rng() % 1000), k1 = far - static_cast<int64_t>(rng() % 1000);
        int64_t s0 = 80 + static_cast<int64_t>(rng() % 5), s1 = 80 + static_cast<int64_t>(rng() % 5);
        // The short line's ends differ from the long one's by whole periods, so
        // its starting phase is the same.
        guarded_raster g(40, 12, 10 + static_cast<int>(rng() % 2), static_cast<int>(rng() % 2), rng);
        int color = random_color(rng);
        compare(
            g, color, [&] { draw_line(int(cx - k0 * p), int(cy - k0 * q), int(cx + k1 * p), int(cy + k1 * q)); },
            [&] { model_line(&g.model, color, cx - s0 * p, cy - s0 * q, cx + s1 * p, cy + s1 * q); }, "huge line", n);
        if (HasFatalFailure()) return;
    }
}

TEST(LinesRandom, MatchAFullWalk) {
    std::mt19937 rng(4242);
    reset_context();
    for (int n = 0; n < 600; ++n) {
        guarded_raster g = random_raster(rng);
        int color = random_color(rng);
        int range = n % 3 == 0 ? 200000 : 120;
        auto coordinate = [&] { return static_cast<int>(rng() % (2 * range)) - range / 2; };
        int x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
        if (n % 5 == 0) y1 = y0 + static_cast<int>(rng() % 3) - 1;
        compare(
            g, color, [&] { draw_line(x0, y0, x1, y1); }, [&] { model_line(&g.model, color, x0, y0, x1, y1); },
            "draw_line", n);
        if (HasFatalFailure()) return;
    }
}

// Lines on a target larger than their length, most of them wholly inside (the
// walk then needs no clipping and gathers the pixels of each byte), some
// leaving it, in every colour over random pixels, in all eight octants.
TEST(LinesRandom, OnALargeTargetMatchAFullWalk) {
    std::mt19937 rng(9001);
    reset_context();
    guarded_raster g(301, 117, 77, 1, rng);
    for (int n = 0; n < 3000; ++n) {
        auto x = [&] { return static_cast<int>(rng() % 341) - 20; };
        auto y = [&] { return static_cast<int>(rng() % 157) - 20; };
        int x0 = x(), y0 = y(), x1 = x(), y1 = y();
        if (n % 7 == 0) y1 = y0 + static_cast<int>(rng() % 5) - 2;  // nearly flat
        if (n % 11 == 0) x1 = x0 + static_cast<int>(rng() % 5) - 2; // nearly steep
        int color = random_color(rng);
        compare(
            g, color, [&] { draw_line(x0, y0, x1, y1); }, [&] { model_line(&g.model, color, x0, y0, x1, y1); },
            "draw_line", n);
        if (HasFatalFailure()) return;
    }
}
