// glyph_planes_test.cpp -- the planes that cache cells up to 32 px: every code
// text is cut into has a slot of its own, cells come back as stored (their blank
// rows included), the planes stay within their budget, giving up the plane
// used longest ago first, and a read without the lock, while one thread stores
// and evicts, gives a cell as stored or none.
#include "platform/glyphs/glyph_planes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace vur_glyphs;

glyph_cell cell_of(int height, unsigned code, unsigned seed) {
    glyph_cell c;
    c.width = code <= 0xFF ? height / 2 : height;
    c.height = height;
    c.words_per_row = 1;
    c.bits.assign(height, 0);
    // Blank rows above and below, and some rows in between.
    for (int r = height / 4; r < height - height / 5; ++r)
        c.bits[r] = ((seed * 2654435761u + r * 40503u) >> 7) & ((uint64_t(1) << c.width) - 1);
    return c;
}

// The i-th double-byte code, lead byte by trail byte.
unsigned code_of(int i) {
    const unsigned l = unsigned(i) / 256, lead = l < 31 ? 0x81 + l : 0xE0 + l - 31;
    return lead << 8 | unsigned(i % 256);
}

bool same(const plane_cell &p, const glyph_cell &c) {
    if (p.width != c.width || p.height != c.height) return false;
    for (int r = 0; r < c.height; ++r) {
        const uint64_t kept = r >= p.first && r < p.first + p.count ? p.row_bits[r - p.first] : 0;
        if (kept != c.bits[r]) return false;
    }
    return true;
}

TEST(GlyphPlanes, EachCodeTextIsCutIntoHasASlotOfItsOwn) {
    std::set<int> slots;
    for (unsigned code = 0; code <= 0xFF; ++code) EXPECT_TRUE(slots.insert(plane_slot_of(code)).second);
    for (unsigned lead : {0x81u, 0x9Fu, 0xE0u, 0xFCu})
        for (unsigned trail = 0; trail <= 0xFF; ++trail)
            EXPECT_TRUE(slots.insert(plane_slot_of(lead << 8 | trail)).second);
    for (unsigned code : {0x8000u, 0xA0A0u, 0xFD40u, 0x4141u, 0x10041u}) EXPECT_EQ(plane_slot_of(code), -1) << code;
}

TEST(GlyphPlanes, CellsComeBackAsStoredAndSizesStayApart) {
    glyph_planes planes;
    planes.budget = 1 << 20;
    plane_cell kept;
    const unsigned codes[] = {'A', 0x8140, 0x889F, 0xFCFC};
    for (int h : {1, 12, 13, 24, 32})
        for (unsigned code : codes) ASSERT_TRUE(planes_store(planes, h, code, cell_of(h, code, h * code), kept));
    for (int h : {1, 12, 13, 24, 32})
        for (unsigned code : codes) {
            ASSERT_TRUE(planes_find(planes, h, code, kept));
            EXPECT_TRUE(same(kept, cell_of(h, code, h * code))) << h << " " << code;
        }
    EXPECT_FALSE(planes_find(planes, 12, 'B', kept));
    EXPECT_FALSE(planes_find(planes, 33, 'A', kept));
    EXPECT_FALSE(planes_store(planes, 33, 'A', cell_of(33, 'A', 1), kept)) << "larger cells are kept elsewhere";
    planes_clear(planes);
    EXPECT_EQ(planes.bytes, 0u);
    EXPECT_FALSE(planes_find(planes, 12, 'A', kept));
}

TEST(GlyphPlanes, StayWithinTheBudgetAndGiveUpThePlaneUsedLongestAgo) {
    glyph_planes planes;
    planes.budget = 300 * 1024;
    plane_cell kept;
    auto fill = [&](int h, int count) {
        for (int i = 0; i < count; ++i) {
            const unsigned code = code_of(i);
            ASSERT_TRUE(planes_store(planes, h, code, cell_of(h, code, i), kept));
            ASSERT_LE(planes.bytes, planes.budget);
        }
    };
    fill(12, 2000);
    fill(16, 2000);
    ASSERT_TRUE(planes_find(planes, 12, code_of(0), kept)) << "both fit";
    fill(24, 2500); // needs room: 16 was used longer ago than 12, which was just read
    EXPECT_TRUE(planes_find(planes, 12, code_of(0), kept));
    EXPECT_FALSE(planes_find(planes, 16, code_of(0), kept));
    ASSERT_TRUE(planes_find(planes, 24, code_of(0), kept));
    EXPECT_TRUE(same(kept, cell_of(24, code_of(0), 0)));
    fill(32, 12000); // more than the whole budget: the plane starts afresh as often as it must
    EXPECT_FALSE(planes_find(planes, 12, code_of(0), kept));
    ASSERT_TRUE(planes_find(planes, 32, code_of(11999), kept));
    EXPECT_TRUE(same(kept, cell_of(32, code_of(11999), 11999)));
}

// A plane costs the pages and blocks its cells need, not a table of every
// code: a few characters at each of the 32 heights stay together in the
// budget the renderer gives the planes.
TEST(GlyphPlanes, AFewCellsAtEveryHeightStayTogether) {
    glyph_planes planes;
    planes.budget = (1 << 20) - 128 * 1024;
    plane_cell kept;
    const unsigned codes[] = {'A',    0x8140, 0x889F, 0x93FA, 0x967B, 0x8CEA, 0x95B6, 0x8E9A, 0x955C,
                              0x8EA6, 0x91AC, 0x9378, 0x8C9F, 0x8DB8, 0x938C, 0x8B9E, 0x91E5, 0xFCFC};
    for (int h = 1; h <= glyph_plane_max_height; ++h)
        for (unsigned code : codes) ASSERT_TRUE(planes_store(planes, h, code, cell_of(h, code, h + code), kept));
    for (int h = 1; h <= glyph_plane_max_height; ++h)
        for (unsigned code : codes) {
            ASSERT_TRUE(planes_find(planes, h, code, kept)) << h << " px, code " << code << " was dropped";
            EXPECT_TRUE(same(kept, cell_of(h, code, h + code))) << h << " " << code;
        }
    EXPECT_LE(planes.bytes, planes.budget);
}

// The race below rarely lands inside a read; this pins the rule it relies on:
// while a change is open (the generation odd) a read without the lock refuses,
// and once the change is over, a cell still kept reads again.
TEST(GlyphPlanes, AReadWithoutTheLockRefusesWhileAChangeIsOpen) {
    glyph_planes planes;
    plane_cell kept;
    ASSERT_TRUE(planes_store(planes, 12, 'A', cell_of(12, 'A', 5), kept));
    uint32_t rows[32] = {};
    int first, count;
    ASSERT_TRUE(planes_read(planes, 12, 'A', false, rows, first, count));
    planes.generation += 1;
    EXPECT_FALSE(planes_read(planes, 12, 'A', false, rows, first, count));
    planes.generation += 1;
    EXPECT_TRUE(planes_read(planes, 12, 'A', false, rows, first, count));
}

TEST(GlyphPlanes, AReadWithoutTheLockGivesTheCellAsStoredOrNone) {
    glyph_planes planes;
    planes.budget = 200 * 1024; // the planes are dropped and refilled, their memory reused
    const int heights[] = {12, 24};
    std::atomic<bool> done{false};
    std::thread store([&] {
        plane_cell kept;
        for (int round = 0; round < 4; ++round)
            for (int h : heights)
                for (int i = 0; i < 2000; ++i) {
                    planes_store(planes, h, code_of(i), cell_of(h, code_of(i), h * i), kept);
                    std::this_thread::yield(); // let reads run whole between the stores
                }
        done = true;
    });
    long told = 0, after = 0;
    std::string wrong; // the first cell read otherwise than stored
    for (long asked = 0; wrong.empty() && (!done || after++ < 1000); ++asked) {
        const int h = heights[asked % 2], i = int(asked * 7919 % 2000);
        uint32_t rows[32] = {};
        int first, count;
        if (!planes_read(planes, h, code_of(i), false, rows, first, count)) continue;
        ++told;
        const glyph_cell c = cell_of(h, code_of(i), h * i);
        bool same = true;
        for (int r = 0; r < h; ++r) same = same && (r >= first && r < first + count ? rows[r] : 0) == c.bits[r];
        if (!same) wrong = std::to_string(h) + " px, cell " + std::to_string(i);
    }
    store.join();
    EXPECT_EQ(wrong, "");
    EXPECT_GT(told, 0);
}

} // namespace
