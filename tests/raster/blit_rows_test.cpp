// blit_rows_test.cpp -- the block transfer's byte-wise rows against the per-pixel
// model on wide rasters: every pair of source and destination phases, every
// width mod 4 from a few pixels to a whole row (so that rows done in a register,
// byte by byte, as whole words and as one run over rows lying end to end are all
// reached), opaque and with each key colour, between rasters and views with
// gaps between their rows, within one raster in both directions, and tiled with
// a key.
#include "raster_test_support.h"

using namespace raster_test;

namespace {

const uint32_t modes[] = {0, BLIT_TRANSPARENT | 0, BLIT_TRANSPARENT | 1, BLIT_TRANSPARENT | 2, BLIT_TRANSPARENT | 3};

// Widths of each remainder mod 4: inside one register, a few words, and most of
// a 640-pixel row (wide words and the alignment before them).
const int widths[] = {1, 2, 3, 4, 13, 26, 27, 28, 61, 94, 95, 96, 297, 298, 299, 300, 633, 634, 635, 636};

int pick(std::mt19937 &rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

void fill_random_pixels(raster *r, std::mt19937 &rng) {
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) put_value(r, x, y, static_cast<int>(rng() % 4));
}

} // namespace

TEST(BlitRows, EveryPhasePairAndWidthBetweenRastersMatchesTheModel) {
    std::mt19937 rng(1414);
    reset_context();
    int n = 0;
    for (uint32_t mode : modes)
        for (int sp = 0; sp < 4; ++sp)
            for (int dp = 0; dp < 4; ++dp)
                for (int w : widths) {
                    ++n;
                    // Equal strides with the rows' gap 0 to 9 bytes (rows done as one
                    // run up to a gap of 5), or a view of its own stride and offset.
                    int gap = pick(rng, 10);
                    int dst_stride = 160 + gap, src_stride = n % 3 == 0 ? 160 + pick(rng, 4) : dst_stride;
                    int h = n % 17 == 0 ? 140 + pick(rng, 140) : 1 + pick(rng, 6);
                    guarded_raster dst(640, h, dst_stride, pick(rng, 3), rng);
                    guarded_raster src(640, h, src_stride, pick(rng, 3), rng);
                    int dx = dp + 4 * pick(rng, (640 - w - dp) / 4 + 1),
                        sx = sp + 4 * pick(rng, (640 - w - sp) / 4 + 1);
                    if (dx + w > 640) dx -= 4;
                    if (sx + w > 640) sx -= 4;
                    std::vector<uint8_t> src_before = src.bytes;
                    draw_target = &dst.real;
                    blit(nullptr, dx, 0, &src.real, sx, 0, w, h, mode);
                    draw_target = nullptr;
                    model_blit(&dst.model, dx, 0, &src.model, sx, 0, w, h, mode, false);
                    ASSERT_TRUE(dst.same()) << "mode " << mode << " from " << sx << " to " << dx << " width " << w
                                            << " rows " << h << " strides " << src_stride << "," << dst_stride;
                    ASSERT_EQ(src.bytes, src_before);
                }
}

// Copies within one raster: to the left and right within the same rows by a
// few pixels up to more than a word, and up and down by a row, each with and
// without a key.  The result is that of reading the whole source first.
TEST(BlitRows, WithinOneRasterInBothDirectionsMatchesTheModel) {
    std::mt19937 rng(2718);
    reset_context();
    const struct {
        int shift_x, shift_y;
    } moves[] = {{1, 0},  {-1, 0},  {2, 0}, {-3, 0},  {5, 0},  {-6, 0}, {33, 0}, {-33, 0},
                 {67, 0}, {-70, 0}, {1, 1}, {-2, -1}, {3, -1}, {0, 1},  {-1, 2}};
    int n = 0;
    for (uint32_t mode : modes)
        for (const auto &m : moves)
            for (int w : {3, 13, 94, 297, 500}) {
                ++n;
                guarded_raster g(640, 8, 160 + pick(rng, 3), pick(rng, 2), rng);
                int sx = 80 + pick(rng, 640 - 160 - w > 0 ? 640 - 160 - w : 1), sy = 2;
                int dx = sx + m.shift_x, dy = sy + m.shift_y;
                int color = random_color(rng);
                compare(
                    g, color, [&] { blit(nullptr, dx, dy, nullptr, sx, sy, w, 4, mode); },
                    [&] { model_blit(&g.model, dx, dy, &g.model, sx, sy, w, 4, mode, true); }, "blit", n);
                if (HasFatalFailure()) return;
            }
}

// Tiling with a key: patterns whose rows repeat after one byte, a few bytes,
// most of a row and more than the rows built at once, at every phase of the
// destination, over whole rows and parts of rows, and partly off the target.
TEST(BlitRows, TiledWithAKeyMatchesTheModel) {
    std::mt19937 rng(3141);
    reset_context();
    const struct {
        int w, h;
    } patterns[] = {{1, 1}, {4, 2}, {3, 5}, {8, 4}, {13, 7}, {64, 3}, {600, 2}, {1030, 1}, {5, 40}};
    int n = 0;
    for (uint32_t key = 0; key < 4; ++key)
        for (const auto &p : patterns)
            for (int c = 0; c < 6; ++c) {
                ++n;
                guarded_raster pattern(p.w, p.h, (p.w + 3) / 4 + pick(rng, 2), 0, rng);
                int gap = c % 2 ? 0 : pick(rng, 3);
                guarded_raster dst(640, 120, 160 + gap, 0, rng);
                int dx = c < 2 ? 0 : c < 4 ? pick(rng, 8) - 3 : pick(rng, 300);
                int w = c < 2 ? 640 : 1 + pick(rng, 700);
                int dy = pick(rng, 5) - 2, h = 40 + pick(rng, 90);
                int sx = pick(rng, 2 * p.w + 1) - p.w / 2, sy = pick(rng, 2 * p.h + 1);
                uint32_t mode = BLIT_TILE | BLIT_TRANSPARENT | key;
                draw_target = &dst.real;
                blit(nullptr, dx, dy, &pattern.real, sx, sy, w, h, mode);
                draw_target = nullptr;
                model_blit(&dst.model, dx, dy, &pattern.model, sx, sy, w, h, mode, false);
                ASSERT_TRUE(dst.same()) << "key " << key << " pattern " << p.w << "x" << p.h << " case " << n << " at "
                                        << dx << "," << dy << " " << w << "x" << h << " from " << sx << "," << sy;
            }
}

// Tiling with a key over rows of every length around the 64-byte steps of the
// merge (a single byte to a few steps, at every destination phase), over rows
// that lie end to end (one run through the repeating lines, starting at any of
// them) and rows with bytes between them, and from patterns too tall for all
// their lines to be built at once.
TEST(BlitRows, TiledWithAKeyOverEveryRowLengthMatchesTheModel) {
    std::mt19937 rng(2626);
    reset_context();
    const struct { int w, h; } patterns[] = {{4, 3}, {8, 4}, {16, 5}, {12, 2}, {7, 3}, {4, 60}, {9, 45}};
    const int lengths[] = {1, 2, 5, 63, 64, 65, 127, 128, 129, 200, 257}; // bytes a row spans
    int n = 0;
    for (const auto &p : patterns)
        for (int bytes : lengths)
            for (int dp = 0; dp < 4; ++dp) {
                ++n;
                uint32_t mode = BLIT_TILE | BLIT_TRANSPARENT | static_cast<uint32_t>(n % 4);
                int w = 4 * bytes - dp - pick(rng, 4);
                if (w < 1) w = 1;
                // End to end: the destination's rows are as long as the rectangle's.
                bool end_to_end = n % 2 == 0 && dp == 0;
                int dst_width = end_to_end ? w : 4 * bytes + 8 + pick(rng, 40);
                guarded_raster pattern(p.w, p.h, (p.w + 3) / 4 + pick(rng, 2), 0, rng);
                guarded_raster dst(dst_width, 90, (dst_width + 3) / 4 + (end_to_end ? 0 : pick(rng, 3)), 0, rng);
                int dx = end_to_end ? 0 : dp, dy = pick(rng, 4), h = 1 + pick(rng, 86);
                int sx = pick(rng, 2 * p.w + 1) - p.w / 2, sy = pick(rng, 3 * p.h);
                draw_target = &dst.real;
                blit(nullptr, dx, dy, &pattern.real, sx, sy, w, h, mode);
                draw_target = nullptr;
                model_blit(&dst.model, dx, dy, &pattern.model, sx, sy, w, h, mode, false);
                ASSERT_TRUE(dst.same()) << "pattern " << p.w << "x" << p.h << " case " << n << " mode " << mode
                                        << " at " << dx << "," << dy << " " << w << "x" << h << " from " << sx << ","
                                        << sy << " on a raster " << dst_width << " wide";
            }
}

// Sources whose buffers hold exactly their rows (as create_raster makes them),
// copied from their first byte to their last at every phase pair: the rows'
// end bytes and the words before them read nothing beyond the source's pixels,
// which the AddressSanitizer build would report.
TEST(BlitRows, ReadNothingBeyondTheSourcesPixels) {
    std::mt19937 rng(5050);
    reset_context();
    int n = 0;
    for (uint32_t mode : {0u, BLIT_TRANSPARENT | 1u})
        for (int sw : {5, 31, 130, 640})
            for (int dp = 0; dp < 4; ++dp) {
                ++n;
                raster *src = create_raster(sw, 3, nullptr);
                fill_random_pixels(src, rng);
                raster src_model = *src;
                guarded_raster dst(sw + 8, 3, (sw + 8 + 3) / 4, 0, rng);
                draw_target = &dst.real;
                blit(nullptr, dp, 0, src, 0, 0, sw, 3, mode);
                draw_target = nullptr;
                model_blit(&dst.model, dp, 0, &src_model, 0, 0, sw, 3, mode, false);
                EXPECT_TRUE(dst.same()) << "width " << sw << " to " << dp << " mode " << mode;
                destroy_raster(src);
            }
}
