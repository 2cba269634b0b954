// glyph_planes.h -- the cache of the cells that text is mostly drawn in: heights
// up to 32, whose rows fit one 32-bit word.
//
// Each height has a plane: a slot for every code that text can be cut into (the
// 256 single bytes, and each lead byte with each of the 256 trail bytes), and the
// cells' rows from their first inked row to their last, in blocks.  A lookup is
// an index; a cell costs 4 bytes plus 4 a row.  All the planes together stay
// within their budget: the plane used longest ago goes first, and a plane that
// alone outgrows the budget starts afresh.  So every character of code page 932
// stays cached at one size up to 24 px and more, and cycling through all of them
// costs what cycling through a few does.
#pragma once

#include "encoding/lead_byte.h"
#include "platform/glyphs/glyph_font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

struct glyph_plane {
    int height = 0;
    uint64_t last_use = 0;
    std::vector<uint32_t> slot;                      // 0 absent, else 1 + where the cell starts
    std::vector<std::unique_ptr<uint32_t[]>> blocks; // the cells: a header word, then the rows
    int words_in_last = 0;                           // words used in the last block
};

struct glyph_planes {
    std::unique_ptr<glyph_plane> plane[glyph_plane_max_height + 1]; // by height; none until used
    size_t bytes = 0;                                               // tables and blocks of all planes
    uint64_t clock = 0;
    size_t budget = 0;
};

constexpr int plane_block_words = 4096; // 16 KiB

// The slot of a code in a plane: single bytes, then lead byte by trail byte;
// -1 for a code that text is never cut into.
inline int plane_slot_of(unsigned code) {
    if (code <= 0xFF) return int(code);
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (code > 0xFFFF || !is_lead_byte((unsigned char)lead)) return -1;
    const unsigned lead_index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    return int(256 + lead_index * 256 + trail);
}

// The cell kept at `where` in a plane.
inline plane_cell plane_cell_at(const glyph_plane &p, uint32_t where) {
    const uint32_t *at = p.blocks[where / plane_block_words].get() + where % plane_block_words;
    plane_cell c;
    c.height = p.height;
    c.width = int(at[0] >> 16);
    c.first = int(at[0] & 0xFF);
    c.count = int(at[0] >> 8 & 0xFF);
    c.row_bits = at + 1;
    return c;
}

// The cached cell of (height, code); false when absent or not kept in planes.
// Inline: text looks a cell up for every character.
inline bool planes_find(glyph_planes &planes, int height, unsigned code, plane_cell &out) {
    if (height < 1 || height > glyph_plane_max_height) return false;
    glyph_plane *p = planes.plane[height].get();
    const int s = plane_slot_of(code);
    if (!p || s < 0 || !p->slot[s]) return false;
    p->last_use = ++planes.clock;
    out = plane_cell_at(*p, p->slot[s] - 1);
    return true;
}

// Stores the cell (its width at most 32) and returns it as kept; false when the
// height or the code is not kept in planes.
bool planes_store(glyph_planes &planes, int height, unsigned code, const glyph_cell &cell, plane_cell &out);

void planes_clear(glyph_planes &planes);

} // namespace vur_glyphs
