// regions.cpp -- the click-region tree: rectangles with press, move and release
// codes, nested under a root that covers the screen, and the hit test that finds
// the deepest region under a point.
//
// The application builds the tree on its thread and the window thread searches
// it; every operation holds host_lock, so a search never meets a half-linked
// tree.  Records are recycled through region_free_list and never returned to the
// heap, so a stale pointer (last_hit, pressed_region) always names a live record.
// Nothing here calls the window system.
#include "host_queue/regions.h"

#include "host/host_lock.h"

#include <stdlib.h>

extern "C" {

region *region_root;
region *region_free_list;
region *last_hit;
int32_t pointer_x;
int32_t pointer_y;

region *new_region_ex(int x, int y, int width, int height, int down_code, int move_code, int up_code) {
    host_lock_guard hold;
    region *r = region_free_list;
    if (r != NULL) {
        region_free_list = r->next_sibling;
    } else {
        r = static_cast<region *>(malloc(sizeof(region)));
        if (r == NULL) return NULL;
    }
    r->up_code = up_code;
    r->down_code = down_code;
    r->move_code = move_code;
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
    r->parent = NULL;
    r->first_child = NULL;
    r->next_sibling = NULL;
    return r;
}

region *new_region(int x, int y, int width, int height, int up_code) {
    return new_region_ex(x, y, width, height, NO_CODE, NO_CODE, up_code);
}

void attach_region(region *parent, region *child) {
    host_lock_guard hold;
    if (parent == NULL) parent = region_root;
    // With no root yet there is nothing to attach to; the child stays detached.
    if (parent == NULL || child == NULL) return;
    child->parent = parent;
    child->next_sibling = parent->first_child;
    parent->first_child = child;
}

void detach_region(region *r, int release) {
    host_lock_guard hold;
    if (r == NULL) return;
    if (r->parent != NULL) {
        region **link = &r->parent->first_child;
        while (*link != NULL && *link != r) link = &(*link)->next_sibling;
        if (*link == r) *link = r->next_sibling;
        r->parent = NULL;
        r->next_sibling = NULL;
    }
    if (release) {
        // Children enter the free list before their parent, so the parent, last
        // in, is the first to be reused.
        while (r->first_child != NULL) detach_region(r->first_child, release);
        r->next_sibling = region_free_list;
        region_free_list = r;
    }
}

static bool hittable(const region *r) { return r->down_code != NO_CODE || r->up_code != NO_CODE; }

// Points are carried in 64 bits while they are moved between coordinate frames,
// so that regions placed anywhere in the int range cannot make them wrap.
static bool holds(const region *r, int64_t x, int64_t y) {
    return r->x <= x && x < int64_t(r->x) + r->width && r->y <= y && y < int64_t(r->y) + r->height;
}

static bool search_subtree(region *r, int64_t x, int64_t y) {
    for (region *child = r->first_child; child != NULL; child = child->next_sibling)
        if (search_subtree(child, x - r->x, y - r->y)) return true;
    if (!hittable(r)) return false;
    if (holds(r, x, y)) {
        last_hit = r;
        return true;
    }
    return false;
}

int hit_test(region *node, int x, int y) {
    host_lock_guard hold;
    // No tree to search: nothing can hold the point, so it reads as bare ground.
    if (node == NULL) return 1;
    int64_t px = x, py = y;
    for (region *above = node->parent; above != NULL; above = above->parent) {
        px -= above->x;
        py -= above->y;
    }
    for (region *child = node->first_child; child != NULL; child = child->next_sibling)
        if (search_subtree(child, px - node->x, py - node->y)) return 0;
    return holds(node, px, py) ? 1 : 0;
}

void reset_regions(void) {
    host_lock_guard hold;
    region_root = new_region(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, NO_CODE);
    pointer_x = 0;
    pointer_y = 0;
}

} // extern "C"
