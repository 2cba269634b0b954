// regions_test.cpp -- the click-region tree without any window: nesting and
// offsets, sibling order, regions that let points through, empty regions, the
// free list's order of reuse, detaching and attaching again.
#include "host/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What hit_test(region_root, x, y) finds: a region, bare ground, or nothing
// (false with last_hit unchanged: a point outside the root).
struct Probe {
    int x, y;
    const region *expected; // none for bare ground
};

class Regions : public ::testing::Test {
protected:
    void SetUp() override { reset_regions(); }
    // Records are never returned to the heap: the tree goes to the free list.
    void TearDown() override { detach_region(region_root, 1); }

    region *add(region *parent, int x, int y, int w, int h, int up) {
        region *r = new_region(x, y, w, h, up);
        attach_region(parent, r);
        return r;
    }

    void check(const std::vector<Probe> &probes) {
        for (const Probe &p : probes) {
            last_hit = NULL;
            int bare = hit_test(region_root, p.x, p.y);
            if (p.expected == NULL) {
                EXPECT_EQ(bare, 1) << "at " << p.x << "," << p.y;
            } else {
                EXPECT_EQ(bare, 0) << "at " << p.x << "," << p.y;
                EXPECT_EQ(last_hit, p.expected) << "at " << p.x << "," << p.y;
            }
        }
    }
};

TEST_F(Regions, ResetMakesScreenRootAndClearsPointer) {
    pointer_x = 7;
    pointer_y = 8;
    region *marker = new_region(0, 0, 1, 1, 1);
    last_hit = marker;
    region *previous = region_root;
    reset_regions();
    EXPECT_NE(region_root, previous);
    detach_region(previous, 1);
    detach_region(marker, 1);
    ASSERT_NE(region_root, nullptr);
    EXPECT_EQ(region_root->x, 0);
    EXPECT_EQ(region_root->y, 0);
    EXPECT_EQ(region_root->width, SCREEN_WIDTH);
    EXPECT_EQ(region_root->height, SCREEN_HEIGHT);
    EXPECT_EQ(region_root->up_code, NO_CODE);
    EXPECT_EQ(region_root->down_code, NO_CODE);
    EXPECT_EQ(region_root->move_code, NO_CODE);
    EXPECT_EQ(pointer_x, 0);
    EXPECT_EQ(pointer_y, 0);
    EXPECT_EQ(last_hit, marker);
}

TEST_F(Regions, NewRegionIsAButtonAndDetached) {
    region *r = new_region_ex(1, 2, 3, 4, 10, 11, 12);
    EXPECT_EQ(r->down_code, 10);
    EXPECT_EQ(r->move_code, 11);
    EXPECT_EQ(r->up_code, 12);
    EXPECT_EQ(r->parent, nullptr);
    EXPECT_EQ(r->first_child, nullptr);
    EXPECT_EQ(r->next_sibling, nullptr);
    region *b = new_region(5, 6, 7, 8, 99);
    EXPECT_EQ(b->down_code, NO_CODE);
    EXPECT_EQ(b->move_code, NO_CODE);
    EXPECT_EQ(b->up_code, 99);
    detach_region(r, 1);
    detach_region(b, 1);
}

TEST_F(Regions, NestedRegionsAreOffsetByTheirParents) {
    region *a = add(NULL, 100, 50, 50, 40, 1);
    region *b = add(a, 10, 10, 20, 20, 2);
    region *outside = add(a, 45, 0, 20, 5, 3); // reaches beyond its parent's right edge
    check({
        {110, 60, b},
        {129, 79, b},
        {130, 79, a},
        {109, 60, a},
        {100, 50, a},
        {149, 89, a},
        {150, 89, NULL},
        {99, 50, NULL},
        {100, 90, NULL},
        {160, 52, outside}, // outside a, still found through it
    });
    EXPECT_EQ(a->first_child, outside);
    EXPECT_EQ(outside->next_sibling, b);
}

TEST_F(Regions, LaterSiblingWinsAndItsSubtreeFirst) {
    region *first = add(NULL, 0, 0, 50, 50, 1);
    region *second = add(NULL, 25, 25, 50, 50, 2);
    region *inner = add(first, 30, 30, 10, 10, 3); // under `second`, in the older sibling
    check({{30, 30, second}, {10, 10, first}, {60, 60, second}, {35, 35, second}, {80, 80, NULL}});
    (void)inner;
}

TEST_F(Regions, UnhittableRegionLetsPointsThrough) {
    region *below = add(NULL, 200, 100, 50, 50, 1);
    region *ground = new_region_ex(200, 100, 100, 100, NO_CODE, NO_CODE, NO_CODE);
    attach_region(NULL, ground);
    region *child = add(ground, 10, 10, 10, 10, 2);
    region *move_only = new_region_ex(0, 0, 100, 100, NO_CODE, 5, NO_CODE);
    attach_region(NULL, move_only);
    region *down_only = new_region_ex(400, 0, 10, 10, 6, NO_CODE, NO_CODE);
    attach_region(NULL, down_only);
    check({{215, 115, child}, {205, 105, below}, {280, 180, NULL}, {50, 50, NULL}, {405, 5, down_only}, {5, 5, NULL}});
}

TEST_F(Regions, EmptyRegionsAreNeverHit) {
    add(NULL, 10, 10, 0, 10, 1);
    add(NULL, 10, 10, 10, 0, 2);
    add(NULL, 10, 10, -5, 10, 3);
    add(NULL, 10, 10, 10, -5, 4);
    check({{10, 10, NULL}, {12, 12, NULL}, {5, 12, NULL}});
}

TEST_F(Regions, PointOutsideRootKeepsLastHit) {
    region *r = add(NULL, 0, 0, 10, 10, 1);
    ASSERT_EQ(hit_test(region_root, 5, 5), 0);
    ASSERT_EQ(last_hit, r);
    EXPECT_EQ(hit_test(region_root, 700, 5), 0);
    EXPECT_EQ(hit_test(region_root, -1, 5), 0);
    EXPECT_EQ(last_hit, r);
}

TEST_F(Regions, HitTestFromInnerNodeTakesScreenCoordinates) {
    region *a = add(NULL, 100, 50, 50, 40, 1);
    region *b = add(a, 10, 10, 20, 20, NO_CODE); // not hittable
    region *c = add(b, 5, 5, 5, 5, 3);
    (void)a;
    last_hit = NULL;
    EXPECT_EQ(hit_test(b, 115, 65), 0);
    EXPECT_EQ(last_hit, c);
    EXPECT_EQ(hit_test(b, 111, 61), 1); // on b itself, not hittable: bare
    EXPECT_EQ(hit_test(b, 101, 51), 0); // outside b, nothing found
}

TEST_F(Regions, ReleasedRecordsAreReusedParentFirst) {
    region *r = add(NULL, 0, 0, 100, 100, 1);
    region *c1 = add(r, 0, 0, 10, 10, 2);
    region *c2 = add(r, 20, 0, 10, 10, 3);
    region *g = add(c1, 0, 0, 5, 5, 4);
    detach_region(r, 1);
    EXPECT_EQ(region_root->first_child, nullptr);
    // Released in the order c2, g, c1, r: the last released is reused first.
    EXPECT_EQ(new_region(0, 0, 1, 1, 9), r);
    EXPECT_EQ(new_region(0, 0, 1, 1, 9), c1);
    EXPECT_EQ(new_region(0, 0, 1, 1, 9), g);
    EXPECT_EQ(new_region(0, 0, 1, 1, 9), c2);
    region *fresh = new_region(0, 0, 1, 1, 9);
    EXPECT_TRUE(fresh != r && fresh != c1 && fresh != c2 && fresh != g);
    EXPECT_EQ(r->first_child, nullptr);
    EXPECT_EQ(r->parent, nullptr);
    for (region *loose : {r, c1, g, c2, fresh}) detach_region(loose, 1);
}

TEST_F(Regions, DetachKeepsSubtreeForAttachingAgain) {
    region *a = add(NULL, 0, 0, 100, 100, 1);
    region *b = add(NULL, 200, 0, 100, 100, 2);
    region *c = add(NULL, 400, 0, 100, 100, 3);
    region *child = add(b, 10, 10, 10, 10, 4);
    detach_region(b, 0); // the middle of the root's list: c, b, a
    EXPECT_EQ(region_root->first_child, c);
    EXPECT_EQ(c->next_sibling, a);
    EXPECT_EQ(b->parent, nullptr);
    check({{215, 15, NULL}, {50, 50, a}, {450, 50, c}});
    attach_region(a, b); // now inside a, with its child
    EXPECT_EQ(b->first_child, child);
    check({{215, 15, child}, {250, 50, b}});
    detach_region(c, 0);
    detach_region(c, 0); // detached already: nothing to unlink
    EXPECT_EQ(region_root->first_child, a);
    detach_region(c, 1);
}

} // namespace
