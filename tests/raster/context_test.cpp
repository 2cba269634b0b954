// context_test.cpp -- rasters, views, the target stack, colour selection, the
// dirty rectangle, and drawing before there is any target.
#include "raster_test_support.h"

#include <cstdlib>

using namespace raster_test;

// Checks the state that drawing depends on: raster records and their buffers, draw_target with its
// stack, the selected colour and dirty_rect. Rasters hold four pixels a byte, and flags record
// what destroy_raster has to release. The state is global, so tests that point draw_target at
// local rasters run between two calls of reset_context. The dirty rectangle tests mark points
// directly, and the last test makes each drawing call with no target set.
TEST(CreateRaster, OwnBufferIsClearedWithRoundedStride) {
    raster *r = create_raster(10, 3, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, 3u);
    EXPECT_EQ(r->stride, 3);
    EXPECT_EQ(r->width, 10);
    EXPECT_EQ(r->height, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r->pixels[i], 0);
    destroy_raster(r);
}

TEST(CreateRaster, CallersBufferIsClearedAndKept) {
    uint8_t buffer[12];
    // Five rows of 2 bytes use 10 of the 12 bytes; the last two keep 0xEE and show a write past
    // the end.
    std::memset(buffer, 0xEE, sizeof buffer);
    raster *r = create_raster(5, 5, buffer); // 2 bytes a row, 10 bytes
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, 1u);
    EXPECT_EQ(r->pixels, buffer);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(buffer[i], 0);
    EXPECT_EQ(buffer[10], 0xEE);
    destroy_raster(r); // releases the record only: the buffer stays ours
    EXPECT_EQ(buffer[11], 0xEE);
}

TEST(CreateRaster, EmptyAndImpossibleSizes) {
    // A size of 0 is valid and gives a real record, unlike a negative size, which gives null.
    raster *empty = create_raster(0, 0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->stride, 0);
    destroy_raster(empty);
    EXPECT_EQ(create_raster(-1, 4, nullptr), nullptr);
    EXPECT_EQ(create_raster(4, -1, nullptr), nullptr);
    destroy_raster(nullptr);
}

TEST(MakeView, StartsOnTheByteOfItsColumn) {
    raster *parent = create_raster(40, 10, nullptr);
    raster *v = make_view(parent, 5, 2, 8, 4, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->flags, 1u);
    EXPECT_EQ(v->stride, parent->stride);
    EXPECT_EQ(v->width, 8);
    EXPECT_EQ(v->height, 4);
    // Column 5 lies in byte 1 of its row, so the view begins at byte 2 * 10 + 1 = 21 and its
    // column 0 is the parent's column 4, not 5.
    EXPECT_EQ(v->pixels, parent->pixels + 2 * parent->stride + 1);

    raster record;
    // The filler makes sure that the 0 found in flags below was written by make_view.
    std::memset(&record, 0xAB, sizeof record);
    // A null parent stands for draw_target, so it must be set before the next call.
    draw_target = parent;
    EXPECT_EQ(make_view(nullptr, 9, 3, 4, 4, &record), &record);
    EXPECT_EQ(record.flags, 0u);
    EXPECT_EQ(record.pixels, parent->pixels + 3 * parent->stride + 2);
    draw_target = nullptr;
    EXPECT_EQ(make_view(nullptr, 0, 0, 4, 4, &record), nullptr); // no parent at all

    destroy_raster(v);
    destroy_raster(&record); // flags 0: nothing is released
    destroy_raster(parent);
}

class TargetStack : public ::testing::Test {
protected:
    void SetUp() override { reset_context(); }
    void TearDown() override { reset_context(); }
};

TEST_F(TargetStack, ThirtyTwoPushesAndPopsRestoreTheFirstTarget) {
    raster first{}, others[TARGET_STACK_DEPTH]{};
    draw_target = &first;
    for (int i = 0; i < TARGET_STACK_DEPTH; ++i) {
        raster *before = draw_target;
        EXPECT_EQ(push_target(&others[i]), before);
    }
    EXPECT_EQ(target_stack.count, TARGET_STACK_DEPTH);
    for (int i = TARGET_STACK_DEPTH - 1; i >= 0; --i) {
        // Pop number i undoes push number i and brings back what was current before it: the raster
        // pushed just earlier, or first at the bottom.
        raster *expected = i == 0 ? &first : &others[i - 1];
        EXPECT_EQ(pop_target(), expected);
        EXPECT_EQ(draw_target, expected);
    }
    EXPECT_EQ(target_stack.count, 0);
}

TEST_F(TargetStack, FullStackAndEmptyStackStayInBounds) {
    raster a{}, b{};
    // The first push saves the null target left by reset_context and the later ones save &a. That
    // is why the last pop below ends on null, and b, pushed onto the full stack, never comes back
    // from it.
    for (int i = 0; i < TARGET_STACK_DEPTH; ++i) push_target(&a);
    EXPECT_EQ(push_target(&b), &a); // makes b current, saves nothing
    EXPECT_EQ(draw_target, &b);
    EXPECT_EQ(target_stack.count, TARGET_STACK_DEPTH);
    for (int i = 0; i < TARGET_STACK_DEPTH; ++i) pop_target();
    EXPECT_EQ(target_stack.count, 0);
    EXPECT_EQ(draw_target, nullptr);
    draw_target = &b;
    EXPECT_EQ(pop_target(), &b); // nothing saved: the target stays
    EXPECT_EQ(target_stack.count, 0);
}

TEST_F(TargetStack, SelectColorSetsTheFillByte) {
    // current_color keeps the number as given, while the fill byte repeats its low two bits four
    // times: 6 & 3 = 2, binary 10, gives 10101010 or 0xAA.
    const struct {
        int color;
        int32_t current;
        uint8_t fill;
    } cases[] = {
        {0, 0, 0x00}, {1, 1, 0x55}, {2, 2, 0xAA}, {3, 3, 0xFF}, {4, 4, 0x00}, {6, 6, 0xAA},
    };
    for (const auto &c : cases) {
        select_color(c.color);
        EXPECT_EQ(current_color, c.current);
        EXPECT_EQ(fill_byte, c.fill) << c.color;
    }
    EXPECT_EQ(color_bytes[2], 0xAAAAAAAAu);
}

class MarkDirty : public ScreenTest {};

TEST_F(MarkDirty, AcceptsPointsByTheirByteInTheScreen) {
    // A point counts if byte y * 160 + floor(x / 4) lies within the 38400 of the screen, even when
    // x is outside its row; it is clamped afterwards. (-1, 4) gives 639 and is kept as (0, 4);
    // (700, 3) gives 655 and is kept as (639, 3); (0, 240) gives 38400 and is dropped.
    const struct {
        int x1, y1, x2, y2;
        int min_x, max_x, min_y, max_y;
    } cases[] = {
        {0, 0, -1, -1, 0, 0, 0, 0},             // (-1, -1) lies before the buffer
        {0, 5, -1, 4, 0, 0, 4, 5},              // (-1, 4) is the last byte of row 3
        {639, 239, 0, 240, 639, 639, 239, 239}, // (0, 240) is one past the end
        {700, 3, 10, 10, 10, 639, 3, 10},       // (700, 3) lies in row 4: clamped to 639
    };
    for (const auto &c : cases) {
        dirty_rect.valid = 0;
        mark_dirty(c.x1, c.y1);
        mark_dirty(c.x2, c.y2);
        expect_dirty(c.min_x, c.max_x, c.min_y, c.max_y);
    }
}

TEST_F(MarkDirty, StartsAfreshWhenInvalidAndIgnoresOffScreenRasters) {
    mark_dirty(100, 100);
    mark_dirty(200, 200);
    // Without this the rectangle would still span 100 to 200 and the new point would only widen
    // it.
    dirty_rect.valid = 0;
    mark_dirty(7, 9);
    expect_dirty(7, 7, 9, 9);

    raster *off = create_raster(50, 50, nullptr);
    push_target(off);
    mark_dirty(20, 20);
    mark_dirty(-1000, 100000);
    pop_target();
    expect_dirty(7, 7, 9, 9);
    destroy_raster(off);
}

TEST_F(MarkDirty, ViewsOfTheScreenAddTheViewOrigin) {
    raster view;
    make_view(&physical_screen, 100, 50, 40, 20, &view);
    push_target(&view);
    view_origin = vur_point{100, 50};
    mark_dirty(0, 0);
    mark_dirty(39, 19);
    view_origin = vur_point{600, 230};
    // With the origin added the point is (639, 249); its row is cut to 239 instead of the point
    // being dropped.
    mark_dirty(39, 19); // moved off the screen: clamped
    pop_target();
    expect_dirty(100, 639, 50, 239);
}

TEST(BeforeInit, DrawingDoesNothing) {
    reset_context();
    // Each pair of bits in 0x5A is 1 or 2, so a pixel actually read from here could not give the 0
    // expected of read_pixel.
    std::vector<uint8_t> bytes(38400, 0x5A);
    physical_screen = raster{0, 160, 640, 240, bytes.data()};
    select_color(3);
    plot(1, 1);
    plot_color(2, 2, 1);
    plot_quiet(3, 3);
    EXPECT_EQ(read_pixel(0, 0), 0);
    EXPECT_EQ(draw_line(0, 0, 50, 9), 0);
    EXPECT_EQ(draw_span(0, 50, 1), 0);
    clear_target();
    draw_box(0, 0, 10, 10);
    fill_box(0, 0, 10, 10);
    blit(nullptr, 0, 0, nullptr, 0, 0, 8, 8, 0);
    mark_dirty(5, 5);
    EXPECT_EQ(draw_target, nullptr);
    EXPECT_EQ(dirty_rect.valid, 0);
    for (uint8_t b : bytes) ASSERT_EQ(b, 0x5A);
    reset_context();
}
