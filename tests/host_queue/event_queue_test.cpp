// event_queue_test.cpp -- the input queue without any window: order, the limits
// of its 99 places, pointer events as one unit, and take_event's coordinates.
#include "host/host.h"

#include <gtest/gtest.h>

namespace {

class EventQueue : public ::testing::Test {
protected:
    void SetUp() override {
        while (event_count > 0) take_event();
        pointer_x = pointer_y = 0;
    }
    static void fill(int n) {
        for (int i = 0; i < n; ++i) post_event(1000 + i);
    }
};

TEST_F(EventQueue, EmptyQueueGivesZero) { EXPECT_EQ(take_event(), 0); }

TEST_F(EventQueue, KeysComeOutInOrder) {
    post_event(0x4B00);
    post_event('a');
    post_event(0x0F09);
    EXPECT_EQ(take_event(), 0x4B00);
    EXPECT_EQ(take_event(), 'a');
    EXPECT_EQ(take_event(), 0x0F09);
    EXPECT_EQ(take_event(), 0);
}

TEST_F(EventQueue, LimitsForKeysAndPointerEvents) {
    struct Case {
        int queued;
        bool pointer;
        int count_after;
    };
    const Case cases[] = {
        {97, false, 98}, // a key still fits with 97 held
        {98, false, 99}, // and with 98: the 99th value
        {99, false, 99}, // dropped: 99 is the most held
        {96, true, 99},  // three places left: the pointer event fits
        {97, true, 97},  // two places: dropped whole
        {98, true, 98},  // one place: dropped whole
    };
    for (const Case &c : cases) {
        SetUp();
        fill(c.queued);
        if (c.pointer)
            post_pointer_event(5, 6, 77);
        else
            post_event(42);
        EXPECT_EQ(event_count, c.count_after) << "queued " << c.queued << (c.pointer ? " + pointer" : " + key");
    }
}

TEST_F(EventQueue, DroppedPointerEventLeavesNoCoordinates) {
    fill(97);
    post_pointer_event(5, 6, 77);
    post_event(42); // the 98th value
    for (int i = 0; i < 97; ++i) EXPECT_EQ(take_event(), 1000 + i);
    EXPECT_EQ(take_event(), 42);
    EXPECT_EQ(pointer_x, 0);
    EXPECT_EQ(pointer_y, 0);
}

TEST_F(EventQueue, PointerEventThenKey) {
    post_pointer_event(123, 45, 700);
    post_event(0x3B00);
    EXPECT_EQ(take_event(), 700);
    EXPECT_EQ(pointer_x, 123);
    EXPECT_EQ(pointer_y, 45);
    EXPECT_EQ(take_event(), 0x3B00);
    EXPECT_EQ(pointer_x, 123);
    EXPECT_EQ(pointer_y, 45);
}

TEST_F(EventQueue, CoordinateZeroAndLatestPositionWin) {
    post_pointer_event(0, 0, 5);
    post_pointer_event(639, 239, 6);
    EXPECT_EQ(take_event(), 5);
    EXPECT_EQ(pointer_x, 0);
    EXPECT_EQ(pointer_y, 0);
    EXPECT_EQ(take_event(), 6);
    EXPECT_EQ(pointer_x, 639);
    EXPECT_EQ(pointer_y, 239);
}

TEST_F(EventQueue, WrapsAroundItsSlots) {
    // Many more values than slots pass through a queue that is never full.
    for (int round = 0; round < 250; ++round) {
        post_pointer_event(round, round + 1, 900 + round);
        post_event(round + 1);
        ASSERT_EQ(take_event(), 900 + round);
        ASSERT_EQ(pointer_x, round);
        ASSERT_EQ(pointer_y, round + 1);
        ASSERT_EQ(take_event(), round + 1);
    }
    EXPECT_EQ(event_count, 0);
}

} // namespace
