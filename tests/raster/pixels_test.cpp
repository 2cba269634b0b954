// pixels_test.cpp -- single pixels, spans and clearing: the listed cases as
// tables, and seeded random comparisons with the per-pixel model.
#include "raster_test_support.h"

using namespace raster_test;

// Checks the calls that write or read single pixels, draw spans and clear the target, and which of
// them report to dirty_rect. Tables and single cases cover clipping, colour numbers and invert
// mode on the screen; rasters of their own cover clearing. The random test then runs each call
// against the model, with clipping and padding varied by random sizes and coordinates. Screen
// pixels last for a whole test, so the tables clear what they touch before each case.
class Pixels : public ScreenTest {};

TEST_F(Pixels, PlotSetsOnePixelAndReportsTwoPoints) {
    // plot reports (x, y) and (x - 1, y - 1). Here the second is (-1, 4), whose byte 4 * 160 - 1 =
    // 639 is still in the screen, so it counts as (0, 4) and the rows run from 4 to 5.
    plot(0, 5);
    EXPECT_EQ(pixel(0, 5), 3);
    expect_dirty(0, 0, 4, 5);

    dirty_rect.valid = 0;
    plot(-3, 2); // no pixel, but (-3, 2) and (-4, 1) are in the screen's memory
    expect_dirty(0, 0, 1, 2);
    int set = 0;
    for (uint8_t b : screen_bytes) set += b != 0;
    EXPECT_EQ(set, 1); // only the pixel of plot(0, 5)
}

TEST_F(Pixels, PlotColorIgnoresTheCurrentColour) {
    // A negative colour draws nothing and others use their low two bits, so 6 gives 2. Invert mode
    // is selected before each call: if it were obeyed, the cleared pixel would read 3 in every
    // row.
    const struct {
        int color;
        int expected;
    } cases[] = {{-1, 0}, {6, 2}, {4, 0}, {1, 1}, {3, 3}};
    for (const auto &c : cases) {
        screen_bytes[0] = 0;
        select_color(INVERT_MODE);
        plot_color(3, 0, c.color);
        EXPECT_EQ(pixel(3, 0), c.expected) << c.color;
        // Pixel 3 takes the top two bits of its byte; the three neighbours below must stay 0.
        EXPECT_EQ(screen_bytes[0] & 0x3F, 0);
    }
    EXPECT_EQ(current_color, INVERT_MODE);
}

TEST_F(Pixels, InvertModeAndReadPixel) {
    select_color(2);
    plot(5, 5);
    select_color(INVERT_MODE);
    plot(5, 5);
    // Inverting turns a value v into 3 - v, so the 2 plotted first reads 1.
    EXPECT_EQ(read_pixel(5, 5), 1);
    EXPECT_EQ(read_pixel(-1, 0), 0);
    EXPECT_EQ(read_pixel(640, 0), 0);
    EXPECT_EQ(read_pixel(0, 240), 0);
    plot_quiet(7, 7);
    EXPECT_EQ(read_pixel(7, 7), 3);
}

TEST_F(Pixels, PlotQuietReportsNothing) {
    plot_quiet(10, 10);
    EXPECT_EQ(dirty_rect.valid, 0);
    EXPECT_EQ(pixel(10, 10), 3);
}

TEST_F(Pixels, SpansClipAndReportTheirSide) {
    // Both ends belong to the span and may come in either order. The result is 0 only if the span
    // misses the columns altogether; a row outside still gives 1. First -1 and last -2 mean no
    // pixels.
    const struct {
        int xa, xb, y, result, first, last;
    } cases[] = {
        {1, 2, 7, 1, 1, 2},       {2, 1, 7, 1, 1, 2},
        {-5, 0, 7, 1, 0, 0},      {639, 700, 7, 1, 639, 639},
        {-9, -1, 7, 0, -1, -2},   {640, 900, 7, 0, -1, -2},
        {3, 630, -1, 1, -1, -2}, // row outside: nothing, still 1
        {3, 630, 240, 1, -1, -2}, {-2000000000, 2000000000, 9, 1, 0, 639},
    };
    for (const auto &c : cases) {
        std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
        EXPECT_EQ(draw_span(c.xa, c.xb, c.y), c.result) << c.xa << " " << c.xb;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 640; ++x) {
                bool set = y == c.y && x >= c.first && x <= c.last;
                ASSERT_EQ(pixel(x, y), set ? 3 : 0) << c.xa << " " << c.xb << " at " << x << "," << y;
            }
    }
    // None of the spans above has reported anything, so a caller of draw_span has to mark the area
    // itself.
    EXPECT_EQ(dirty_rect.valid, 0);
}

TEST(Clear, WholeBytesOnly) {
    reset_context();
    uint8_t bytes[9];
    raster *r = create_raster(10, 3, bytes);
    // This has to follow create_raster, which clears the buffer it is given.
    std::memset(bytes, 0x1B, sizeof bytes);
    draw_target = r;
    select_color(INVERT_MODE);
    clear_target();
    for (int row = 0; row < 3; ++row) {
        // 0xE4 is 0x1B with every bit flipped. Ten pixels make two whole bytes, and the third,
        // only partly used, is left alone.
        EXPECT_EQ(bytes[row * 3], 0xE4);
        EXPECT_EQ(bytes[row * 3 + 1], 0xE4);
        EXPECT_EQ(bytes[row * 3 + 2], 0x1B); // pixels 8, 9 and the unused bits
    }
    destroy_raster(r);

    raster *square = create_raster(12, 12, nullptr);
    draw_target = square;
    select_color(2);
    clear_target();
    for (int i = 0; i < 36; ++i) EXPECT_EQ(square->pixels[i], 0xAA);
    EXPECT_EQ(dirty_rect.valid, 0); // off-screen
    destroy_raster(square);
    reset_context();
}

TEST_F(Pixels, ClearingTheScreenDirtiesAllOfIt) {
    select_color(1);
    clear_target();
    expect_dirty(0, 639, 0, 239);
    for (uint8_t b : screen_bytes) ASSERT_EQ(b, 0x55);
}

TEST(PixelsRandom, MatchTheModel) {
    std::mt19937 rng(1234);
    reset_context();
    for (int n = 0; n < 1200; ++n) {
        guarded_raster g = random_raster(rng);
        int color = random_color(rng);
        int w = g.real.width, h = g.real.height;
        int x = random_coordinate(rng, w), y = random_coordinate(rng, h), x2 = random_coordinate(rng, w);
        switch (n % 6) {
        case 0:
            compare(
                g, color, [&] { plot(x, y); }, [&] { model_write(&g.model, color, x, y); }, "plot", n);
            break;
        case 1: {
            // Colours run from -2 to 6, so negative ones and ones above 3 both occur.
            int c = static_cast<int>(rng() % 9) - 2;
            compare(
                g, color, [&] { plot_color(x, y, c); },
                [&] {
                    // The model gets c & 3 in place of the selected colour, and no write at all
                    // for a negative c.
                    if (c >= 0) model_write(&g.model, c & 3, x, y);
                },
                "plot_color", n);
            break;
        }
        case 2:
            compare(
                g, color, [&] { draw_span(x, x2, y); }, [&] { model_span(&g.model, color, x, x2, y); }, "draw_span", n);
            break;
        case 3:
            compare(
                g, color, [&] { clear_target(); }, [&] { model_clear(&g.model, color); }, "clear_target", n);
            break;
        case 4:
            compare(
                g, color, [&] { plot_quiet(x, y); }, [&] { model_write(&g.model, color, x, y); }, "plot_quiet", n);
            break;
        case 5: {
            draw_target = &g.real;
            int expected = within(&g.model, x, y) ? value_at(&g.model, x, y) : 0;
            ASSERT_EQ(read_pixel(x, y), expected) << "read_pixel case " << n;
            // g ends with this pass of the loop, so draw_target must not go on pointing at its
            // raster.
            draw_target = nullptr;
            break;
        }
        }
        if (HasFatalFailure()) return;
    }
}
