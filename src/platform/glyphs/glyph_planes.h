// glyph_planes.h -- the cache of the cells that text is mostly drawn in: heights
// up to 32, whose rows fit one 32-bit word.
//
// Each height has a plane: a slot for every code that text can be cut into (the
// 256 single bytes, and each lead byte with each of the 256 trail bytes), and the
// cells' rows from their first inked row to their last, in blocks.  The slots
// come in pages of 64, made when a code of theirs is first stored, so that a
// plane holding a few characters costs a few pages and a block, not a table of
// every code: text in many sizes at once keeps all of them.  A lookup is two
// indexes; a cell costs 4 bytes plus 4 a row.  All the planes together stay
// within their budget: the plane used longest ago goes first, and a plane that
// alone outgrows the budget starts afresh.  So every character of code page 932
// stays cached at one size up to 24 px and more, and cycling through all of them
// costs what cycling through a few does.
//
// Stores and evictions are made by one thread at a time (the rasterizer's lock);
// planes_read reads a cell without that lock.  For it, the memory of a dropped
// plane, page or block is never given back while the planes live: it waits on a
// spare list for the next one, so that a reader holding a stale pointer still
// reads memory of the planes.  Every word a reader reads is read and written
// whole (atomically), and each store or eviction makes `generation` odd while it
// changes anything: a reader that saw the generation change, or odd, throws its
// copy away and asks again under the lock.
#pragma once

#include "encoding/lead_byte.h"
#include "platform/glyphs/glyph_font.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vur_glyphs {

constexpr int glyph_plane_max_height = 32;

// A cell as a plane keeps it: rows first .. first + count - 1 in row_bits, bit c
// of a row word being column c; the other rows blank.
struct plane_cell {
    int width = 0, height = 0;
    int first = 0, count = 0;
    const uint32_t *row_bits = nullptr;
};

constexpr int plane_block_words = 1024; // 4 KiB
constexpr int plane_slots = 256 + 60 * 256;
constexpr int plane_page_slots = 64;
constexpr int plane_pages = plane_slots / plane_page_slots;
// Enough blocks for a plane holding a cell of 32 rows in every slot, a cell
// never split between two blocks.
constexpr int plane_cell_words = 1 + glyph_plane_max_height;
constexpr int plane_max_blocks = (plane_slots * plane_cell_words + plane_block_words - plane_cell_words) /
                                 (plane_block_words - plane_cell_words + 1);

// A slot: 0 when the cell is absent, else 1 + where the cell starts in its
// plane's blocks, with the cell's first inked row and its count of inked rows,
// so that a read finds the rows without first reading the cell's header.
constexpr int slot_where_bits = 20;
static_assert(plane_max_blocks * plane_block_words < (1 << slot_where_bits), "a cell's place fits its slot");
inline uint32_t slot_of_cell(uint32_t where, int first, int count) {
    return (where + 1) | uint32_t(first) << slot_where_bits | uint32_t(count) << (slot_where_bits + 5);
}
inline uint32_t slot_where(uint32_t slot) { return (slot & ((1u << slot_where_bits) - 1)) - 1; }

struct glyph_plane {
    int height = 0;
    uint64_t last_use = 0;              // written by readers too
    uint32_t *pages[plane_pages];       // plane_page_slots slots each (slot_of_cell, or 0), or none
    uint32_t *blocks[plane_max_blocks]; // the cells: a header word, then the rows
    int block_count = 0;                // blocks in use
    int words_in_last = 0;              // words used in the last block
};

struct glyph_planes {
    glyph_plane *plane[glyph_plane_max_height + 1] = {}; // by height; none until used
    uint32_t generation = 0;                             // odd while a store or an eviction changes what readers read
    size_t bytes = 0;                                    // tables and blocks of all planes in use
    uint64_t clock = 0;
    int latest = 0; // the height read or stored last, whose last_use is current
    size_t budget = 0;
    std::vector<glyph_plane *> spare_planes; // dropped, kept for reuse
    std::vector<uint32_t *> spare_pages;
    std::vector<uint32_t *> spare_blocks;

    glyph_planes() = default;
    ~glyph_planes();
    glyph_planes(const glyph_planes &) = delete;
    glyph_planes &operator=(const glyph_planes &) = delete;
};

// The slot of a code in a plane: single bytes, then lead byte by trail byte;
// -1 for a code that text is never cut into.
inline int plane_slot_of(unsigned code) {
    if (code <= 0xFF) return int(code);
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (code > 0xFFFF || !is_lead_byte((unsigned char)lead)) return -1;
    const unsigned lead_index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    return int(256 + lead_index * 256 + trail);
}

// Whole-word accesses of what readers read without the lock.
template <class T>
inline T plane_load(const T &word) {
    return __atomic_load_n(&word, __ATOMIC_ACQUIRE);
}
template <class T>
inline void plane_store(T &word, T value) {
    __atomic_store_n(&word, value, __ATOMIC_RELEASE);
}

// Marks the plane of `height` as used now; a run of reads of one height writes
// nothing.
inline void planes_touch(glyph_planes &planes, int height, glyph_plane &p) {
    if (__atomic_load_n(&planes.latest, __ATOMIC_RELAXED) == height) return;
    const uint64_t now = __atomic_load_n(&planes.clock, __ATOMIC_RELAXED) + 1;
    __atomic_store_n(&planes.clock, now, __ATOMIC_RELAXED);
    __atomic_store_n(&p.last_use, now, __ATOMIC_RELAXED);
    __atomic_store_n(&planes.latest, height, __ATOMIC_RELAXED);
}

// The cached cell of (height, code); false when absent or not kept in planes.
// Under the lock: the cell's rows stay where they are until the next store.
bool planes_find(glyph_planes &planes, int height, unsigned code, plane_cell &out);

// Without the lock: copies the inked rows of the cached cell of (height, code)
// into rows[first .. first + count - 1], or with `add` ORs them in, and gives
// the cell's first and count.  False when the cell is absent, or when a store
// or an eviction ran meanwhile; rows[0 .. height - 1] may then hold anything.
// Inline: text reads a cell for every character.
inline bool planes_read(glyph_planes &planes, int height, unsigned code, bool add, uint32_t *rows, int &first,
                        int &count) {
    const int s = plane_slot_of(code);
    if (height < 1 || height > glyph_plane_max_height || s < 0) return false;
    const uint32_t generation = plane_load(planes.generation);
    if (generation & 1) return false;
    glyph_plane *p = plane_load(planes.plane[height]);
    if (!p) return false;
    const uint32_t *page = plane_load(p->pages[s / plane_page_slots]);
    if (!page) return false;
    const uint32_t slot = plane_load(page[s % plane_page_slots]);
    const uint32_t where = slot_where(slot);
    if (!slot || where / plane_block_words >= unsigned(plane_max_blocks)) return false;
    first = int(slot >> slot_where_bits & 31);
    count = int(slot >> (slot_where_bits + 5) & 63);
    const uint32_t *block = plane_load(p->blocks[where / plane_block_words]);
    // A stale read may give anything: never reach past the block or the rows.
    if (!block || first + count > height || where % plane_block_words + 1 + count > unsigned(plane_block_words))
        return false;
    const uint32_t *kept = block + where % plane_block_words + 1; // past the cell's header
    uint32_t *to = rows + first;
    if (add)
        for (int r = 0; r < count; ++r) to[r] |= plane_load(kept[r]);
    else
        for (int r = 0; r < count; ++r) to[r] = plane_load(kept[r]);
    if (__atomic_load_n(&planes.generation, __ATOMIC_RELAXED) != generation) return false;
    planes_touch(planes, height, *p);
    return true;
}

// Stores the cell (its width at most 32), its rows cut to its width, and
// returns it as kept; false when the height or the code is not kept in planes.
// Under the lock.
bool planes_store(glyph_planes &planes, int height, unsigned code, const glyph_cell &cell, plane_cell &out);

// Drops every plane.  Under the lock.
void planes_clear(glyph_planes &planes);

} // namespace vur_glyphs
