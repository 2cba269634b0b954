// blit_stamps_test.cpp -- small transfers that lie inside both rasters (stamps)
// against the per-pixel model: every pair of source and destination phases, every
// width up to a few bytes past what one register holds, opaque and with each key,
// from sources whose last row ends their buffer and from views; and the dirty
// reports of stamps drawn on the screen, on views of it and elsewhere, which must
// be the two corner reports that mark_dirty makes.
#include "raster_test_support.h"

#include <cstring>

using namespace raster_test;

namespace {

const uint32_t modes[] = {0, BLIT_TRANSPARENT | 0, BLIT_TRANSPARENT | 1, BLIT_TRANSPARENT | 2, BLIT_TRANSPARENT | 3};

int pick(std::mt19937 &rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

void fill_random_pixels(raster *r, std::mt19937 &rng) {
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) put_value(r, x, y, pick(rng, 4));
}

} // namespace

// The stamp's last row is its source's last row, so that a read past the source's
// pixels leaves the buffer (which the AddressSanitizer build reports); a third of
// the sources are views into a wider parent.
TEST(BlitStamps, EveryPhasePairAndWidthMatchesTheModel) {
    std::mt19937 rng(1212);
    reset_context();
    int n = 0;
    for (uint32_t mode : modes)
        for (int w = 1; w <= 30; ++w)
            for (int sp = 0; sp < 4; ++sp)
                for (int dp = 0; dp < 4; ++dp) {
                    ++n;
                    const int heights[] = {1, 2, 3, 7, 12, 13};
                    int h = heights[pick(rng, 6)];
                    int sw = sp + w + pick(rng, 4), sh = h + pick(rng, 3);
                    raster *parent = nullptr, *src;
                    raster view{};
                    if (n % 3 == 0) {
                        parent = create_raster(sw + 9, sh, nullptr);
                        src = make_view(parent, 4 * pick(rng, 3), 0, sw, sh, &view);
                    } else {
                        src = create_raster(sw, sh, nullptr);
                    }
                    fill_random_pixels(parent ? parent : src, rng);
                    int dw = dp + w + 4 * pick(rng, 20);
                    guarded_raster dst(dw, h + pick(rng, 4), (dw + 3) / 4 + pick(rng, 3), pick(rng, 2), rng);
                    std::vector<uint8_t> source_before(src->pixels,
                                                       src->pixels + (sh - 1) * src->stride + (sw + 3) / 4);
                    int dx = dp + 4 * pick(rng, (dst.real.width - dp - w) / 4 + 1),
                        dy = pick(rng, dst.real.height - h + 1);
                    int sx = sp, sy = sh - h;
                    draw_target = &dst.real;
                    blit(nullptr, dx, dy, src, sx, sy, w, h, mode);
                    draw_target = nullptr;
                    model_blit(&dst.model, dx, dy, src, sx, sy, w, h, mode, false);
                    ASSERT_TRUE(dst.same())
                        << "case " << n << " mode " << mode << " " << w << "x" << h << " from " << sx << "," << sy
                        << " to " << dx << "," << dy << (parent ? " (view)" : "");
                    ASSERT_TRUE(std::equal(source_before.begin(), source_before.end(), src->pixels));
                    if (parent)
                        destroy_raster(parent);
                    else
                        destroy_raster(src);
                }
}

// Random stamps inside the target, each made over a random earlier dirty
// rectangle (valid or not): the rectangle afterwards is the one that reporting
// the stamp's two corners with mark_dirty gives.
TEST(BlitStamps, DirtyReportsAreThoseOfTheTwoCorners) {
    std::mt19937 rng(3434);
    std::vector<uint8_t> screen_bytes(38400), other_bytes(4000);
    raster screen_view{}, other{0, 40, 160, 100, other_bytes.data()};
    const struct {
        const char *what;
        int screen_stride;  // the screen record's stride (160 as made; less leaves pixels past its rows)
        int view_x, view_y; // the target: a view of the screen at this origin, or -1 for the screen itself
        bool off_screen;    // the target is a raster of its own
        vur_point origin;
    } cases[] = {
        {"the screen", 160, -1, -1, false, {0, 0}},
        {"the screen, moved by its view origin", 160, -1, -1, false, {7, -5}},
        {"a view of the screen", 160, 100, 50, false, {100, 50}},
        {"a view of the screen, moved off it", 160, 101, 50, false, {600, 230}},
        {"a raster of its own", 160, -1, -1, true, {0, 0}},
        {"a screen whose rows are shorter than its width", 100, -1, -1, false, {0, 0}},
    };
    for (const auto &c : cases)
        for (int k = 0; k < 300; ++k) {
            reset_context();
            physical_screen = raster{0, c.screen_stride, SCREEN_WIDTH, SCREEN_HEIGHT, screen_bytes.data()};
            raster *target = &physical_screen;
            if (c.off_screen) target = &other;
            if (c.view_x >= 0) target = make_view(&physical_screen, c.view_x, c.view_y, 160, 100, &screen_view);
            draw_target = target;
            view_origin = c.origin;
            int w = 1 + pick(rng, 30), h = 1 + pick(rng, 14);
            raster *src = create_raster(w + 3, h, nullptr);
            fill_random_pixels(src, rng);
            int dx = pick(rng, target->width - w + 1), dy = pick(rng, target->height - h + 1);
            uint32_t mode = modes[pick(rng, 5)];
            vur_dirty_rect before{pick(rng, 640), pick(rng, 640), pick(rng, 240), pick(rng, 240), pick(rng, 2)};

            dirty_rect = before;
            mark_dirty(dx, dy);
            mark_dirty(dx + w - 1, dy + h - 1);
            vur_dirty_rect expected = dirty_rect;
            dirty_rect = before;
            blit(nullptr, dx, dy, src, pick(rng, 4), 0, w, h, mode);
            EXPECT_EQ(std::memcmp(&dirty_rect, &expected, sizeof expected), 0)
                << c.what << ": " << w << "x" << h << " at " << dx << "," << dy << " mode " << mode << " gives "
                << dirty_rect.valid << " " << dirty_rect.min_x << ".." << dirty_rect.max_x << ", " << dirty_rect.min_y
                << ".." << dirty_rect.max_y << "; the corners give " << expected.valid << " " << expected.min_x << ".."
                << expected.max_x << ", " << expected.min_y << ".." << expected.max_y;
            destroy_raster(src);
            if (HasFailure()) break;
        }
    reset_context();
}
