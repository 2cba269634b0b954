// boxes_test.cpp -- outlined and filled rectangles: outlines and fills as listed,
// invert-mode corners, sizes of 0 and below, clipping, huge arguments, and a
// seeded comparison with the per-pixel model.
#include "raster_test_support.h"

#include <climits>

using namespace raster_test;

class Boxes : public ScreenTest {
protected:
    // Counts the nonzero pixels of the whole 640x240 screen, so an exact total also rules out
    // stray pixels outside the expected shape. Pixels drawn with value 0 would go unnoticed.
    int count_set() const {
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 640; ++x) n += pixel(x, y) != 0;
        return n;
    }
};

TEST_F(Boxes, OutlineAndFillWithTheirReports) {
    // The far corner is x + w - 1, here 10 + 90 - 1 = 99, and both corners belong to the box.
    draw_box(10, 10, 90, 90);
    expect_dirty(10, 99, 10, 99);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            bool edge = (x == 10 || x == 99) && y >= 10 && y <= 99;
            edge = edge || ((y == 10 || y == 99) && x >= 10 && x <= 99);
            ASSERT_EQ(pixel(x, y), edge ? 3 : 0) << x << "," << y;
        }
    std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
    // Without this the report would still span 10..99 from the outline, and the check for 20..89
    // would fail.
    dirty_rect.valid = 0;
    fill_box(20, 20, 70, 70);
    expect_dirty(20, 89, 20, 89);
    EXPECT_EQ(count_set(), 70 * 70);
    EXPECT_EQ(pixel(20, 20), 3);
    EXPECT_EQ(pixel(89, 89), 3);
}

TEST_F(Boxes, InvertModeCorners) {
    // The four edges are drawn at full length, so a pixel shared by two of them is inverted twice
    // and comes out unchanged: 4x3 loses its corners. In 5x1 the top and bottom edges cancel each
    // other, but the end pixels are hit a third time by the left and right edges and stay
    // inverted. The single pixel of 1x1 is hit four times.
    const struct {
        int w, h;
        std::vector<std::pair<int, int>> inverted;
    } cases[] = {
        {4, 3, {{1, 0}, {2, 0}, {0, 1}, {3, 1}, {1, 2}, {2, 2}}},
        {5, 1, {{0, 0}, {4, 0}}},
        {1, 4, {{0, 0}, {0, 3}}},
        {1, 1, {}},
    };
    for (const auto &c : cases) {
        std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
        select_color(INVERT_MODE);
        draw_box(8, 4, c.w, c.h);
        EXPECT_EQ(count_set(), static_cast<int>(c.inverted.size())) << c.w << "x" << c.h;
        for (auto [x, y] : c.inverted) EXPECT_EQ(pixel(8 + x, 4 + y), 3) << x << "," << y;
    }
    // With a plain colour the repeated writes do no harm, so the 1x1 box shows.
    select_color(2);
    draw_box(30, 30, 1, 1);
    EXPECT_EQ(pixel(30, 30), 2);
}

TEST_F(Boxes, OutlineLeavingTheTarget) {
    draw_box(600, 100, 100, 50);
    for (int x = 600; x < 640; ++x) {
        EXPECT_EQ(pixel(x, 100), 3);
        EXPECT_EQ(pixel(x, 149), 3);
    }
    for (int y = 100; y < 150; ++y) EXPECT_EQ(pixel(600, y), 3);
    // Two rows of 40 pixels (600..639) and the left column's 50 less its two corners; the right
    // edge, at 699, is off the screen.
    EXPECT_EQ(count_set(), 2 * 40 + 48);
}

TEST_F(Boxes, FillSizes) {
    const struct {
        int x, y, w, h;
        // Inclusive ranges of the pixels expected to be set; a range ending at -1 is empty. A
        // width of 0 or less swaps the column ends (50 - 3 - 1 = 46 gives 46..50), while such a
        // height draws no rows. In the last case the far row lies below INT_MIN; if it wrapped to
        // a large positive value, columns 0..2 would be filled.
        int cols_from, cols_to, rows_from, rows_to;
    } cases[] = {
        {0, 0, 1, 10, 0, 0, 0, 9},
        {639, 0, 1, 10, 639, 639, 0, 9},
        {1, 0, 2, 1, 1, 2, 0, 0},
        {50, 50, 7, 0, 0, -1, 0, -1},   // no rows
        {50, 50, 0, 3, 49, 50, 50, 52}, // w = 0: columns x - 1 and x
        {50, 50, -3, 2, 46, 50, 50, 51},
        {-5, -5, 20, 20, 0, 14, 0, 14},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, -1, 0, -1}, // far corner (-2, -2)
        {-3, INT_MIN, 6, -1, 0, -1, 0, -1},
    };
    for (const auto &c : cases) {
        std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
        fill_box(c.x, c.y, c.w, c.h);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 640; ++x) {
                bool in = x >= c.cols_from && x <= c.cols_to && y >= c.rows_from && y <= c.rows_to;
                ASSERT_EQ(pixel(x, y), in ? 3 : 0)
                    << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

TEST_F(Boxes, FillReportsAndInvertRoundTrip) {
    fill_box(30, 40, 8, 0);
    // Nothing is drawn, yet both corners are reported: the far row is 40 + 0 - 1 = 39.
    expect_dirty(30, 37, 39, 40);
    for (size_t i = 0; i < screen_bytes.size(); ++i) screen_bytes[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> before = screen_bytes;
    select_color(INVERT_MODE);
    fill_box(3, 5, 101, 77);
    // Keeps a fill that does nothing from passing the round trip below.
    EXPECT_NE(screen_bytes, before);
    fill_box(3, 5, 101, 77);
    EXPECT_EQ(screen_bytes, before);
}

TEST(BoxesOffScreen, FillingAllMatchesClearing) {
    reset_context();
    raster *a = create_raster(12, 12, nullptr), *b = create_raster(12, 12, nullptr);
    select_color(3);
    draw_target = a;
    fill_box(0, 0, 12, 12);
    draw_target = b;
    clear_target();
    // 12 rows of 3 bytes, four pixels to a byte; 0xFF is four pixels of value 3.
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(a->pixels[i], 0xFF);
        EXPECT_EQ(b->pixels[i], 0xFF);
    }
    destroy_raster(a);
    destroy_raster(b);
    reset_context();
}

TEST_F(Boxes, HugeArgumentsStayInsideAndReportClampedCorners) {
    draw_box(INT_MIN, INT_MIN, -1, -1);
    draw_box(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    fill_box(INT_MAX, 0, INT_MAX, INT_MAX);
    EXPECT_EQ(count_set(), 0);
    // The far corner is at 999999999, so the outline surrounds the screen without touching it.
    draw_box(-1000000000, -1000000000, 2000000000, 2000000000); // all four edges outside
    EXPECT_EQ(count_set(), 0);
    draw_box(5, 5, INT_MAX, INT_MAX); // left and top edges only
    // Columns 5..639 and rows 5..239, less the corner they share.
    EXPECT_EQ(count_set(), 635 + 235 - 1);
    dirty_rect.valid = 0;
    fill_box(0, 0, INT_MAX, INT_MAX);
    EXPECT_EQ(count_set(), 640 * 240);
    expect_dirty(0, 639, 0, 239); // the far corner lies far beyond the screen and is clamped into it
}

TEST(BoxesRandom, MatchTheModel) {
    std::mt19937 rng(9001);
    reset_context();
    for (int n = 0; n < 1500; ++n) {
        guarded_raster g = random_raster(rng);
        int color = random_color(rng);
        int x = random_coordinate(rng, g.real.width), y = random_coordinate(rng, g.real.height);
        int w = random_coordinate(rng, g.real.width), h = random_coordinate(rng, g.real.height);
        if (n % 2)
            compare(
                g, color, [&] { draw_box(x, y, w, h); }, [&] { model_box(&g.model, color, x, y, w, h); }, "draw_box",
                n);
        else
            compare(
                g, color, [&] { fill_box(x, y, w, h); }, [&] { model_fill(&g.model, color, x, y, w, h); }, "fill_box",
                n);
        // A fatal assertion ends only the function it is in, so the loop has to stop itself.
        if (HasFatalFailure()) return;
    }
}
