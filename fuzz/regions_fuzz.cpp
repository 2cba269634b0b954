// regions_fuzz.cpp -- random sequences of click-region operations checked against
// a model of the tree.
//
// The model keeps, for every record the harness knows, its rectangle and codes, its
// parent and its children newest first, and the free list of released records.
// After every operation the library's tree must have the model's shape; every
// new_region_ex must hand out the record the free list says; and every hit test,
// with any 32-bit point, must give the model's answer and leave last_hit on the
// region the model finds (or unchanged when none is found).  At the end the whole
// tree and every detached record are released, so that records are only ever
// recycled, as the library promises, never lost.
#include "fuzz_support.h"
#include "host/host.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

struct input : fuzz_support::reader {
    // Mostly small, sometimes any 32-bit value or an extreme one.
    int value() { return reader::value(96); }
    int code() {
        switch (byte() % 4) {
        case 0:
        case 1: return NO_CODE;
        case 2: return 1 + byte();
        default: return int(word());
        }
    }
};

struct node {
    int up, down, move;
    int x, y, width, height;
    region *parent = nullptr;
    std::vector<region *> children; // newest first
    bool released = false;
};

node fresh(int up, int down, int move, int x, int y, int w, int h) {
    node n;
    n.up = up, n.down = down, n.move = move;
    n.x = x, n.y = y, n.width = w, n.height = h;
    return n;
}

struct model {
    std::map<region *, node> nodes;
    std::vector<region *> free_list; // front first
    region *root = nullptr;

    bool hittable(const node &n) const { return n.down != NO_CODE || n.up != NO_CODE; }
    static bool holds(const node &n, int64_t x, int64_t y) {
        return n.x <= x && x < int64_t(n.x) + n.width && n.y <= y && y < int64_t(n.y) + n.height;
    }

    region *search(region *r, int64_t x, int64_t y) const {
        const node &n = nodes.at(r);
        for (region *c : n.children)
            if (region *hit = search(c, x - n.x, y - n.y)) return hit;
        if (hittable(n) && holds(n, x, y)) return r;
        return nullptr;
    }

    // The result of hit_test and the region it finds.
    bool hit(region *r, int x, int y, region **found) const {
        int64_t px = x, py = y;
        for (region *a = nodes.at(r).parent; a; a = nodes.at(a).parent) {
            px -= nodes.at(a).x;
            py -= nodes.at(a).y;
        }
        const node &n = nodes.at(r);
        for (region *c : n.children)
            if ((*found = search(c, px - n.x, py - n.y))) return false;
        *found = nullptr;
        return holds(n, px, py);
    }

    bool in_subtree(region *top, region *r) const {
        if (top == r) return true;
        for (region *c : nodes.at(top).children)
            if (in_subtree(c, r)) return true;
        return false;
    }

    void release(region *r) {
        node &n = nodes.at(r);
        while (!n.children.empty()) {
            region *c = n.children.front();
            n.children.erase(n.children.begin());
            nodes.at(c).parent = nullptr;
            release(c);
        }
        n.released = true;
        free_list.insert(free_list.begin(), r);
    }

    void unlink(region *r) {
        node &n = nodes.at(r);
        if (!n.parent) return;
        std::vector<region *> &siblings = nodes.at(n.parent).children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), r));
        n.parent = nullptr;
    }

    std::vector<region *> live() const {
        std::vector<region *> out;
        for (const auto &kv : nodes)
            if (!kv.second.released) out.push_back(kv.first);
        return out;
    }
};

void check_record(const model &m, region *r) {
    const node &n = m.nodes.at(r);
    if (r->up_code != n.up || r->down_code != n.down || r->move_code != n.move) std::abort();
    if (r->x != n.x || r->y != n.y || r->width != n.width || r->height != n.height) std::abort();
    if (r->parent != n.parent) std::abort();
    region *c = r->first_child;
    for (region *expected : n.children) {
        if (c != expected) std::abort();
        check_record(m, c);
        c = c->next_sibling;
    }
    if (c != nullptr) std::abort();
}

void check_shape(const model &m) {
    if (region_root != m.root) std::abort();
    for (const auto &kv : m.nodes)
        if (!kv.second.released && !kv.second.parent) check_record(m, kv.first);
    region *f = region_free_list;
    for (region *expected : m.free_list) {
        if (f != expected) std::abort();
        f = f->next_sibling;
    }
    if (f != nullptr) std::abort();
}

region *pick(const std::vector<region *> &from, input &in) {
    if (from.empty()) return nullptr;
    return from[in.byte() % from.size()];
}

region *make(model &m, int x, int y, int w, int h, int down, int move, int up) {
    region *expected = m.free_list.empty() ? nullptr : m.free_list.front();
    region *r = new_region_ex(x, y, w, h, down, move, up);
    if (!r) std::abort();
    if (expected) {
        if (r != expected) std::abort();
        m.free_list.erase(m.free_list.begin());
    } else if (m.nodes.count(r)) {
        std::abort(); // a record still in use handed out again
    }
    node &n = m.nodes[r];
    n = fresh(up, down, move, x, y, w, h);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input in{{data, size}};
    model m;
    // Records left in the free list by earlier inputs are the model's free list.
    for (region *f = region_free_list; f; f = f->next_sibling) {
        m.free_list.push_back(f);
        m.nodes[f].released = true;
    }
    region *expected_root = m.free_list.empty() ? nullptr : m.free_list.front();
    reset_regions();
    if (!region_root || (expected_root && region_root != expected_root)) std::abort();
    if (expected_root) m.free_list.erase(m.free_list.begin());
    m.nodes[region_root] = fresh(NO_CODE, NO_CODE, NO_CODE, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    m.root = region_root;
    if (pointer_x != 0 || pointer_y != 0) std::abort();

    for (int step = 0; step < 300 && in.left; ++step) {
        std::vector<region *> live = m.live();
        switch (in.byte() % 8) {
        case 0:
        case 1: {
            int x = in.value(), y = in.value(), w = in.value(), h = in.value();
            int down = in.code(), move = in.code(), up = in.code();
            if (in.byte() % 2)
                make(m, x, y, w, h, down, move, up);
            else {
                region *expected = m.free_list.empty() ? nullptr : m.free_list.front();
                region *r = new_region(x, y, w, h, up);
                if (!r || (expected && r != expected)) std::abort();
                if (expected) m.free_list.erase(m.free_list.begin());
                m.nodes[r] = fresh(up, NO_CODE, NO_CODE, x, y, w, h);
            }
            break;
        }
        case 2: { // attach a detached region (not the root) under any region outside its subtree
            std::vector<region *> detached;
            for (region *r : live)
                if (r != m.root && !m.nodes.at(r).parent) detached.push_back(r);
            region *child = pick(detached, in);
            if (!child) break;
            region *parent = in.byte() % 3 == 0 ? nullptr : pick(live, in);
            region *actual = parent ? parent : m.root;
            if (m.in_subtree(child, actual)) break;
            attach_region(parent, child);
            m.nodes.at(child).parent = actual;
            std::vector<region *> &c = m.nodes.at(actual).children;
            c.insert(c.begin(), child);
            break;
        }
        case 3: { // detach, keeping or releasing the subtree
            region *r = pick(live, in);
            if (!r || r == m.root) break;
            int release = in.byte() % 2 ? int(in.word()) | 1 : 0;
            detach_region(r, release);
            m.unlink(r);
            if (release) m.release(r);
            break;
        }
        case 4:
        case 5:
        case 6: { // hit test from the root or from any region
            region *r = in.byte() % 2 ? m.root : pick(live, in);
            int x = in.value(), y = in.value();
            region *before = last_hit, *found = nullptr;
            bool expected = m.hit(r, x, y, &found);
            int got = hit_test(r, x, y);
            if (got != (expected ? 1 : 0)) std::abort();
            if (last_hit != (found ? found : before)) std::abort();
            break;
        }
        default: { // change a region's rectangle or codes, as an application may
            region *r = pick(live, in);
            if (!r) break;
            node &n = m.nodes.at(r);
            r->x = n.x = in.value();
            r->y = n.y = in.value();
            r->width = n.width = in.value();
            r->height = n.height = in.value();
            r->up_code = n.up = in.code();
            r->down_code = n.down = in.code();
            break;
        }
        }
        check_shape(m);
    }

    // Everything goes back to the free list: the tree, then every detached record.
    detach_region(region_root, 1);
    m.release(m.root);
    for (region *r : m.live())
        if (!m.nodes.at(r).released && !m.nodes.at(r).parent) {
            detach_region(r, 1);
            m.release(r);
        }
    m.root = region_root;
    check_shape(m);
    last_hit = nullptr;
    return 0;
}
