// blit_test.cpp -- block transfer: copies within one raster in both orders, the
// byte paths' masked ends, tiling, transparency, clamping, negative origins and
// sizes, the caller's target, and seeded comparisons with the per-pixel model.
#include "raster_test_support.h"

#include <climits>

using namespace raster_test;

namespace {

void fill_random(raster *r, std::mt19937 &rng) {
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) put_value(r, x, y, static_cast<int>(rng() % 4));
}

std::vector<int> values(const raster *r, int x, int y, int w, int h) {
    std::vector<int> v;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) v.push_back(value_at(r, x + i, y + j));
    return v;
}

} // namespace

class Blit : public ScreenTest {
protected:
    std::mt19937 rng{5};
};

TEST_F(Blit, CopiesWithinOneRasterReadTheSourceFirst) {
    const struct {
        int dx, dy, sx, sy, w, h;
    } cases[] = {
        {0, 0, 0, 1, 640, 239},                             // every row up by one
        {12, 20, 8, 20, 100, 30},                           // 4 to the right, whole bytes
        {8, 21, 8, 20, 100, 30},                            // down by one
        {9, 20, 5, 20, 100, 30},                            // same phase, 4 to the right
        {7, 20, 5, 20, 100, 30},                            // per pixel, 2 to the right
        {3, 18, 5, 20, 100, 30},                            // per pixel, up and left
        {101, 60, 100, 61, 33, 20}, {1, 0, 1, 1, 637, 239}, // same phase, rows end to end, up by one
        {1, 1, 1, 0, 637, 239},                             // and down by one
    };
    for (const auto &c : cases) {
        fill_random(&physical_screen, rng);
        std::vector<int> source = values(&physical_screen, c.sx, c.sy, c.w, c.h);
        std::vector<uint8_t> before = screen_bytes;
        blit(nullptr, c.dx, c.dy, nullptr, c.sx, c.sy, c.w, c.h, 0);
        EXPECT_EQ(values(&physical_screen, c.dx, c.dy, c.w, c.h), source) << c.dx << "," << c.dy;
        if (c.dy == 0 && c.sy == 1) { // the last row keeps its old contents
            EXPECT_TRUE(std::equal(before.end() - 160, before.end(), screen_bytes.end() - 160));
        }
    }
}

TEST_F(Blit, SamePhaseKeepsTheNeighboursOfItsEndBytes) {
    fill_random(&physical_screen, rng);
    std::vector<uint8_t> before = screen_bytes;
    // p = 1, w = 4: three pixels of one byte and one of the next, in each row.
    blit(nullptr, 41, 3, nullptr, 101, 50, 4, 2, 0);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x) {
            bool copied = x >= 41 && x <= 44 && (y == 3 || y == 4);
            int expected = copied ? test_support::pixel_in(before.data(), 160, 101 + x - 41, 50 + y - 3)
                                  : test_support::pixel_in(before.data(), 160, x, y);
            ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(Blit, TilesAndClampsToTheSource) {
    raster *p = create_raster(4, 2, nullptr);
    fill_random(p, rng);
    blit(nullptr, 20, 30, p, 0, 0, 50, 50, BLIT_TILE);
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j) ASSERT_EQ(pixel(20 + j, 30 + i), value_at(p, j % 4, i % 2));
    EXPECT_EQ(pixel(19, 30), 0);
    EXPECT_EQ(pixel(70, 30), 0);

    std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
    dirty_rect.valid = 0;
    blit(nullptr, 21, 30, p, 0, 0, 50, 50, 0); // clamped to the 4 x 2 source
    expect_dirty(21, 24, 30, 31);
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j) ASSERT_EQ(pixel(21 + j, 30 + i), i < 2 && j < 4 ? value_at(p, j, i) : 0);
    destroy_raster(p);
}

// Rows that a copy covers from one end of the stride to the other, with and
// without partial bytes at either end, between separate rasters: rows of two bytes
// that are both partial, and blocks taller than the 256 rows kept at a time; from
// the same place in the source and from places of every other phase, opaque and
// with a key.
TEST(BlitRows, FullWidthCopiesKeepThePixelsOutsideTheRectangle) {
    std::mt19937 rng(8);
    reset_context();
    const struct {
        int width, height, x, w;
    } cases[] = {
        {12, 5, 0, 12},   {12, 5, 0, 11}, {12, 5, 0, 9},      {12, 5, 1, 11},     {12, 5, 3, 9},     {12, 5, 1, 10},
        {12, 5, 2, 8},    {11, 5, 0, 11}, {11, 5, 1, 10},     {640, 5, 0, 637},   {640, 5, 1, 637},  {640, 5, 1, 639},
        {8, 5, 1, 6},     {5, 5, 1, 4},   {6, 9, 2, 4},       {640, 300, 1, 637}, {6, 600, 1, 5},    {12, 514, 3, 9},
        {12, 258, 0, 11}, {7, 257, 1, 6}, {640, 240, 2, 636}, {256, 40, 1, 254},  {200, 30, 3, 193},
    };
    for (const auto &c : cases)
        for (int shift = 0; shift < 4; ++shift)
            for (uint32_t mode : {0u, BLIT_TRANSPARENT | 2u}) {
                const int sx = c.x + shift - (c.x + shift + c.w > c.width ? 4 : 0);
                if (sx < 0) continue;
                int stride = (c.width + 3) / 4;
                guarded_raster dst(c.width, c.height, stride, 0, rng), src(c.width, c.height, stride, 0, rng);
                std::vector<uint8_t> src_before = src.bytes;
                draw_target = &dst.real;
                blit(nullptr, c.x, 1, &src.real, sx, 0, c.w, c.height - 1, mode);
                draw_target = nullptr;
                model_blit(&dst.model, c.x, 1, &src.model, sx, 0, c.w, c.height - 1, mode, false);
                EXPECT_TRUE(dst.same()) << c.width << "x" << c.height << " " << sx << " to " << c.x << " " << c.w
                                        << " mode " << mode;
                EXPECT_EQ(src.bytes, src_before) << c.width << "x" << c.height << " " << c.x << " " << c.w;
            }
}

TEST_F(Blit, TilingTheWholeScreen) {
    const struct {
        int w, h, sx, sy, dy;
    } cases[] = {{4, 2, 0, 0, 0}, {3, 5, 1, 2, 0}, {7, 3, -2, 4, 1}, {640, 1, 0, 0, 0}};
    for (const auto &c : cases) {
        raster *p = create_raster(c.w, c.h, nullptr);
        fill_random(p, rng);
        fill_random(&physical_screen, rng);
        std::vector<uint8_t> before = screen_bytes;
        blit(nullptr, 0, c.dy, p, c.sx, c.sy, 640, 240, BLIT_TILE);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 640; ++x) {
                int expected = y < c.dy
                                   ? test_support::pixel_in(before.data(), 160, x, y)
                                   : value_at(p, ((x + c.sx) % c.w + c.w) % c.w, ((y - c.dy + c.sy) % c.h + c.h) % c.h);
                ASSERT_EQ(pixel(x, y), expected) << c.w << "x" << c.h << " at " << x << "," << y;
            }
        destroy_raster(p);
    }
}

// Only the same record counts as a copy within one raster.  A second record over
// the same pixels runs forward: the byte paths move each row's bytes as a block
// (the key bits without BLIT_TRANSPARENT do not leave them), while the per-pixel
// path reads pixels it has already written.
TEST(BlitRecords, TwinRecordsOverOnePixelBufferCopyForward) {
    reset_context();
    const int original[16] = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2, 3, 3, 0, 0};
    const struct {
        bool same_record;
        uint32_t mode;
        int expected[8];
    } cases[] = {
        {false, 0, {0, 1, 2, 3, 3, 2, 1, 0}},         // whole bytes, moved
        {false, 3, {0, 1, 2, 3, 3, 2, 1, 0}},         // still a plain copy
        {false, BLIT_TILE, {0, 1, 2, 3, 0, 1, 2, 3}}, // per pixel, forward
        {true, BLIT_TILE, {0, 1, 2, 3, 3, 2, 1, 0}},  // per pixel, backward
    };
    for (const auto &c : cases) {
        uint8_t bytes[8] = {0};
        raster a{0, 4, 16, 2, bytes}, b = a;
        for (int x = 0; x < 16; ++x) put_value(&a, x, 0, original[x]);
        bytes[4] = 0x5A;
        blit(&a, 4, 0, c.same_record ? &a : &b, 0, 0, 8, 1, c.mode);
        for (int x = 0; x < 16; ++x) {
            int expected = x >= 4 && x < 12 ? c.expected[x - 4] : original[x];
            EXPECT_EQ(value_at(&a, x, 0), expected) << "mode " << c.mode << " same " << c.same_record << " x " << x;
        }
        EXPECT_EQ(bytes[4], 0x5A);
    }
    reset_context();
}

TEST_F(Blit, TransparencyLeavesTheKeyColourOut) {
    raster *stamp = create_raster(6, 3, nullptr);
    fill_random(stamp, rng);
    for (uint32_t mode : {0x200u, 0x203u, 0x201u, 0x3u}) {
        fill_random(&physical_screen, rng);
        std::vector<uint8_t> before = screen_bytes;
        blit(nullptr, 17, 9, stamp, 0, 0, -1, -1, mode);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                int v = value_at(stamp, x, y);
                bool kept = (mode & BLIT_TRANSPARENT) && v == static_cast<int>(mode & 3);
                int old = test_support::pixel_in(before.data(), 160, 17 + x, 9 + y);
                ASSERT_EQ(pixel(17 + x, 9 + y), kept ? old : v) << mode;
            }
    }
    destroy_raster(stamp);
}

TEST_F(Blit, WritesSourceValuesInInvertModeAndRestoresTheTarget) {
    raster *r = create_raster(16, 4, nullptr);
    fill_random(r, rng);
    select_color(INVERT_MODE);
    blit(nullptr, 0, 0, r, 0, 0, 16, 4, 0);
    EXPECT_EQ(values(&physical_screen, 0, 0, 16, 4), values(r, 0, 0, 16, 4));

    raster *copy = create_raster(16, 4, nullptr);
    blit(copy, 0, 0, nullptr, 0, 0, -1, -1, 0); // from the caller's target
    EXPECT_EQ(draw_target, &physical_screen);
    EXPECT_EQ(target_stack.count, 0);
    EXPECT_EQ(values(copy, 0, 0, 16, 4), values(r, 0, 0, 16, 4));

    // With the stack full the caller's target still comes back.
    for (int i = 0; i < TARGET_STACK_DEPTH; ++i) push_target(&physical_screen);
    raster *mine = r;
    draw_target = mine;
    blit(copy, 0, 0, nullptr, 0, 0, 4, 4, 0);
    EXPECT_EQ(draw_target, mine);
    EXPECT_EQ(target_stack.count, TARGET_STACK_DEPTH);
    target_stack.count = 0;
    draw_target = &physical_screen;
    destroy_raster(r);
    destroy_raster(copy);
}

TEST_F(Blit, EdgesAndNegativeArguments) {
    raster *src = create_raster(10, 6, nullptr);
    fill_random(src, rng);
    // Partly outside the destination: only the pixels inside are written.
    dirty_rect.valid = 0;
    blit(nullptr, -2, 237, src, 0, 0, 10, 6, 0);
    for (int y = 237; y < 240; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(x, y), value_at(src, x + 2, y - 237));
    EXPECT_EQ(pixel(8, 237), 0);
    // (-2, 237) shares row 236's last byte; the far corner (7, 242) lies past the
    // screen's end and is clamped into it, so the rows written are all reported.
    expect_dirty(0, 7, 237, 239);

    // A negative source origin starts at source column/row 0, further right/down.
    std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
    dirty_rect.valid = 0;
    blit(nullptr, 100, 100, src, -3, -2, 6, 5, 0);
    expect_dirty(103, 105, 102, 104);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) ASSERT_EQ(pixel(103 + x, 102 + y), value_at(src, x, y));
    // With tiling it wraps.
    blit(nullptr, 200, 100, src, -3, -2, 6, 5, BLIT_TILE);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(pixel(200 + x, 100 + y), value_at(src, (x + 7) % 10, (y + 4) % 6));

    // Extreme values transfer nothing or stay in the target.
    std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
    blit(nullptr, 0, 0, src, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0);
    blit(nullptr, 0, 0, src, INT_MAX, INT_MAX, -1, -1, 0);
    blit(nullptr, INT_MAX, INT_MAX, src, 0, 0, INT_MAX, INT_MAX, BLIT_TILE);
    for (uint8_t b : screen_bytes) ASSERT_EQ(b, 0);
    blit(nullptr, INT_MIN, INT_MIN, src, INT_MIN, INT_MIN, INT_MAX, INT_MAX, BLIT_TILE | BLIT_TRANSPARENT | 1);
    blit(nullptr, -5, -5, src, 0, 0, INT_MAX, INT_MAX, BLIT_TILE);
    EXPECT_EQ(pixel(639, 239), value_at(src, 644 % 10, 244 % 6));

    raster *empty = create_raster(0, 3, nullptr);
    std::fill(screen_bytes.begin(), screen_bytes.end(), 0);
    blit(nullptr, 0, 0, empty, 0, 0, 50, 50, BLIT_TILE);
    for (uint8_t b : screen_bytes) ASSERT_EQ(b, 0);
    destroy_raster(empty);
    destroy_raster(src);
}

namespace {

uint32_t random_mode(std::mt19937 &rng) {
    uint32_t mode = rng() & 3;
    if (rng() % 3 == 0) mode |= BLIT_TILE;
    if (rng() % 3 == 0) mode |= BLIT_TRANSPARENT;
    if (rng() % 8 == 0) mode |= rng() & 0xFFFFFC00u; // bits that mean nothing
    return mode;
}

int random_size(std::mt19937 &rng, int size) {
    switch (rng() % 10) {
    case 0: return -1;
    case 1: return static_cast<int>(rng());
    default: return static_cast<int>(rng() % static_cast<unsigned>(size + 6));
    }
}

int near_or_far(std::mt19937 &rng, int size) {
    switch (rng() % 12) {
    case 0: return static_cast<int>(rng());
    case 1:
    case 2:
    case 3: return static_cast<int>(rng() % static_cast<unsigned>(size + 9)) - 4;
    default: return static_cast<int>(rng() % static_cast<unsigned>(size + 1));
    }
}

} // namespace

TEST(BlitRandom, BetweenTwoRastersMatchesTheModel) {
    std::mt19937 rng(31337);
    reset_context();
    for (int n = 0; n < 3000; ++n) {
        guarded_raster dst = random_raster(rng);
        // Often a source of the destination's own geometry, so that rows can be
        // copied end to end.
        guarded_raster src = n % 4 == 1
                                 ? guarded_raster(dst.real.width, static_cast<int>(rng() % 13), dst.real.stride, 0, rng)
                                 : random_raster(rng);
        int dx = near_or_far(rng, dst.real.width), dy = near_or_far(rng, dst.real.height);
        int sx = near_or_far(rng, src.real.width), sy = near_or_far(rng, src.real.height);
        int w = random_size(rng, src.real.width), h = random_size(rng, src.real.height);
        uint32_t mode = random_mode(rng);
        // Aligned cases often, so that both byte paths are exercised.
        if (n % 3 == 0) {
            dx &= ~3;
            sx = (sx & ~3) | (n % 2 ? (dx & 3) : 0);
            mode &= ~(BLIT_TILE | BLIT_TRANSPARENT);
        }
        bool as_dest = rng() % 2;
        std::vector<uint8_t> src_before = src.bytes;
        draw_target = as_dest ? nullptr : &dst.real;
        blit(as_dest ? &dst.real : nullptr, dx, dy, &src.real, sx, sy, w, h, mode);
        EXPECT_EQ(draw_target, as_dest ? nullptr : &dst.real);
        model_blit(&dst.model, dx, dy, &src.model, sx, sy, w, h, mode, false);
        draw_target = nullptr;
        ASSERT_TRUE(dst.same()) << "case " << n << " mode " << mode << " " << dx << "," << dy << " from " << sx << ","
                                << sy << " " << w << "x" << h;
        ASSERT_EQ(src.bytes, src_before) << "case " << n;
    }
}

TEST(BlitRandom, WithinOneRasterMatchesTheModel) {
    std::mt19937 rng(271828);
    reset_context();
    for (int n = 0; n < 3000; ++n) {
        guarded_raster g = random_raster(rng);
        int dx = near_or_far(rng, g.real.width), dy = near_or_far(rng, g.real.height);
        int sx = near_or_far(rng, g.real.width), sy = near_or_far(rng, g.real.height);
        int w = random_size(rng, g.real.width), h = random_size(rng, g.real.height);
        uint32_t mode = random_mode(rng);
        if (n % 3 == 0) {
            dx &= ~3;
            sx = (sx & ~3) | (n % 2 ? (dx & 3) : 0);
            mode &= ~(BLIT_TILE | BLIT_TRANSPARENT);
        }
        int color = random_color(rng);
        compare(
            g, color, [&] { blit(nullptr, dx, dy, nullptr, sx, sy, w, h, mode); },
            [&] { model_blit(&g.model, dx, dy, &g.model, sx, sy, w, h, mode, true); }, "blit", n);
        if (HasFatalFailure()) return;
    }
}
