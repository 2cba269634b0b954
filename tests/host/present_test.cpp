// present_test.cpp -- showing physical_screen in the window: the grey of each
// colour, whole source bytes converted while only the changed columns are
// repainted, clipping, and a refresh with nothing changed.
#include "host/host.h"
#include "host_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace host_test;

// screen_bitmap's bytes, read under the lock that guards them.
std::vector<uint8_t> bitmap_row(int y, int x0, int x1) {
    EnterCriticalSection(&host_lock);
    std::vector<uint8_t> row(screen_bits + y * SCREEN_WIDTH + x0, screen_bits + y * SCREEN_WIDTH + x1 + 1);
    LeaveCriticalSection(&host_lock);
    return row;
}

std::vector<uint8_t> window_row(int y, int x0, int x1) {
    vur_headless::picture p = vur_headless::client_area();
    std::vector<uint8_t> row;
    for (int x = x0; x <= x1; ++x) row.push_back(p.grey(x, y));
    return row;
}

using bytes = std::vector<uint8_t>;

TEST(Present, ColoursShowAsGreyBytes) {
    app_steps() = {[] {
        const int colours[8] = {0, 1, 2, 3, 3, 2, 1, 0};
        for (int x = 0; x < 8; ++x) set_screen_pixel(x, 0, colours[x]);
        set_dirty(0, 0, 7, 0);
    }};
    run_host(run_steps, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        ASSERT_TRUE(next_step());
        EXPECT_EQ(window_row(0, 0, 8), (bytes{255, 170, 85, 0, 0, 85, 170, 255, 0}));
        EXPECT_EQ(window_row(1, 0, 3), (bytes{0, 0, 0, 0})) << "row 1 was not refreshed";
        vur_headless::picture p = vur_headless::client_area();
        EXPECT_EQ(p.at(1, 0), 0xAAAAAAu) << "grey: red, green and blue equal";
    });
}

TEST(Present, EveryPixelOfAPatternedScreen) {
    // Every source byte value in every column position, over whole rows and over
    // rectangles that start and end inside a byte.
    app_steps() = {[] {
                       for (int i = 0; i < physical_screen.stride * SCREEN_HEIGHT; ++i)
                           physical_screen.pixels[i] = uint8_t(i * 7 + i / 160);
                       set_dirty(0, 0, 639, 239);
                   },
                   [] {
                       for (int i = 0; i < physical_screen.stride * SCREEN_HEIGHT; ++i)
                           physical_screen.pixels[i] = uint8_t(~physical_screen.pixels[i]);
                       present_rect(3, 5, 201, 7);
                       present_rect(66, 100, 66, 239);
                   }};
    run_host(run_steps, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        for (int step = 0; step < 2; ++step) {
            ASSERT_TRUE(next_step());
            vur_headless::picture p = vur_headless::client_area();
            int wrong = 0;
            for (int y = 0; y < SCREEN_HEIGHT; ++y)
                for (int x = 0; x < SCREEN_WIDTH; ++x) {
                    int i = y * 160 + x / 4;
                    int v = (uint8_t(i * 7 + i / 160) >> (2 * (x % 4))) & 3;
                    bool shown = step == 1 && ((y >= 5 && y <= 7 && x >= 3 && x <= 201) || (x == 66 && y >= 100));
                    // Converted with a shown pixel's byte but not asked for: whether
                    // the window repaints it is the platform's business.
                    bool converted = step == 1 && ((y >= 5 && y <= 7 && x <= 203) || (x / 4 == 16 && y >= 100));
                    if (converted && !shown) continue;
                    if (shown) v = 3 - v;
                    wrong += p.grey(x, y) != 255 - 85 * v;
                }
            EXPECT_EQ(wrong, 0) << "step " << step;
        }
    });
}

TEST(Present, WholeBytesConvertedOnlyChangedColumnsShown) {
    app_steps() = {[] { set_dirty(5, 10, 6, 10); }};
    run_host(run_steps, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        ASSERT_TRUE(next_step());
        // Pixels 4 to 7 (one source byte) are converted; 3 and 8 are not.
        EXPECT_EQ(bitmap_row(10, 3, 8), (bytes{0, 255, 255, 255, 255, 0}));
        EXPECT_EQ(bitmap_row(9, 4, 7), (bytes{0, 0, 0, 0}));
        // Only columns 5 and 6 were repainted.
        EXPECT_EQ(window_row(10, 3, 8), (bytes{0, 0, 255, 255, 0, 0}));
    });
}

TEST(Present, DirtyRectanglesAreClippedToTheScreen) {
    struct Case {
        int min_x, min_y, max_x, max_y;
        int first_row, last_row, first_column, last_column; // what shows white; first > last: nothing
    };
    static const Case cases[] = {
        {-10, -5, 700, 1, 0, 1, 0, 639},          // beyond every side
        {628, 238, 900, 400, 238, 239, 628, 639}, // beyond the far corner
        {700, 10, 800, 20, 1, 0, 1, 0},           // wholly right of the screen
        {10, 250, 20, 260, 1, 0, 1, 0},           // wholly below
        {-50, -50, -1, -1, 1, 0, 1, 0},           // wholly above and left
    };
    app_steps().clear();
    for (const Case &c : cases) {
        app_steps().push_back([c] {
            // Start from black, then present the case over a white screen.
            memset(physical_screen.pixels, 0xFF, size_t(physical_screen.stride) * SCREEN_HEIGHT);
            present_rect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
            memset(physical_screen.pixels, 0, size_t(physical_screen.stride) * SCREEN_HEIGHT);
            set_dirty(c.min_x, c.min_y, c.max_x, c.max_y);
        });
    }
    run_host(run_steps, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        for (const Case &c : cases) {
            ASSERT_TRUE(next_step());
            vur_headless::picture p = vur_headless::client_area();
            int wrong = 0;
            for (int y = 0; y < SCREEN_HEIGHT; ++y)
                for (int x = 0; x < SCREEN_WIDTH; ++x) {
                    bool inside = y >= c.first_row && y <= c.last_row && x >= c.first_column && x <= c.last_column;
                    wrong += p.grey(x, y) != (inside ? 255 : 0);
                }
            EXPECT_EQ(wrong, 0) << "dirty " << c.min_x << "," << c.min_y << " to " << c.max_x << "," << c.max_y;
        }
    });
}

TEST(Present, SecondRefreshWithNothingChangedConvertsNothing) {
    app_steps() = {[] {
        set_dirty(0, 0, 639, 239);
        refresh_screen();
        EXPECT_EQ(dirty_rect.valid, 0);
        // Changed without being marked: the next refresh must not show it.
        set_screen_pixel(100, 100, 3);
        refresh_screen();
    }};
    run_host(run_steps, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        ASSERT_TRUE(next_step());
        EXPECT_EQ(bitmap_row(100, 99, 101), (bytes{255, 255, 255}));
        EXPECT_EQ(window_row(100, 99, 101), (bytes{255, 255, 255}));
    });
}

TEST(Present, NothingBeforeInitGraphics) {
    // present_rect and refresh_screen before the screen exists do nothing.
    static auto app = [](int, char **) -> int {
        present_rect(0, 0, 639, 239);
        refresh_screen();
        inbox().put(screen_ready.load() ? 1 : 0);
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{0});
        ASSERT_TRUE(vur_headless::wait_idle());
    });
}

} // namespace
