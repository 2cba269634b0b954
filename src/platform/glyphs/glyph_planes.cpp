// glyph_planes.cpp -- per-height planes of cached cells, within one budget.
#include "platform/glyphs/glyph_planes.h"

#include <algorithm>

namespace vur_glyphs {

namespace {

constexpr int slots_per_plane = 256 + 60 * 256;
constexpr size_t table_bytes = slots_per_plane * sizeof(uint32_t);
constexpr size_t block_bytes = plane_block_words * sizeof(uint32_t);

void drop_plane(glyph_planes &planes, int height) {
    glyph_plane *p = planes.plane[height].get();
    if (!p) return;
    planes.bytes -= table_bytes + p->blocks.size() * block_bytes;
    planes.plane[height].reset();
}

// Room for one more block: the planes used longest ago go first, then the
// plane being filled itself.
void make_room(glyph_planes &planes, int height) {
    while (planes.bytes + block_bytes > planes.budget) {
        int oldest = 0;
        for (int h = 1; h <= glyph_plane_max_height; ++h)
            if (h != height && planes.plane[h] &&
                (!oldest || planes.plane[h]->last_use < planes.plane[oldest]->last_use))
                oldest = h;
        if (!oldest) break;
        drop_plane(planes, oldest);
    }
    glyph_plane &p = *planes.plane[height];
    if (planes.bytes + block_bytes > planes.budget && !p.blocks.empty()) {
        planes.bytes -= p.blocks.size() * block_bytes;
        p.blocks.clear();
        p.words_in_last = 0;
        std::fill(p.slot.begin(), p.slot.end(), 0u);
    }
}

} // namespace

bool planes_store(glyph_planes &planes, int height, unsigned code, const glyph_cell &cell, plane_cell &out) {
    const int s = plane_slot_of(code);
    if (height < 1 || height > glyph_plane_max_height || s < 0 || cell.width > 32 || cell.height != height)
        return false;
    if (!planes.plane[height]) {
        // Its table is paid for like a block: by the planes used longest ago.
        planes.plane[height].reset(new glyph_plane);
        planes.plane[height]->height = height;
        planes.plane[height]->slot.assign(slots_per_plane, 0);
        planes.bytes += table_bytes;
    }
    glyph_plane &p = *planes.plane[height];
    p.last_use = ++planes.clock;
    // The inked rows only.
    int first = 0, last = cell.height - 1;
    while (first <= last && !cell.bits[(size_t)first * cell.words_per_row]) ++first;
    while (last >= first && !cell.bits[(size_t)last * cell.words_per_row]) --last;
    const int count = last - first + 1;
    const int words = 1 + count;
    if (p.blocks.empty() || p.words_in_last + words > plane_block_words) {
        make_room(planes, height);
        p.blocks.emplace_back(new uint32_t[plane_block_words]);
        p.words_in_last = 0;
        planes.bytes += block_bytes;
    }
    const uint32_t where = uint32_t((p.blocks.size() - 1) * plane_block_words + p.words_in_last);
    uint32_t *at = p.blocks.back().get() + p.words_in_last;
    at[0] = uint32_t(cell.width) << 16 | uint32_t(count) << 8 | uint32_t(count > 0 ? first : 0);
    for (int r = 0; r < count; ++r) at[1 + r] = uint32_t(cell.bits[(size_t)(first + r) * cell.words_per_row]);
    p.words_in_last += words;
    p.slot[s] = where + 1;
    out = plane_cell_at(p, where);
    return true;
}

void planes_clear(glyph_planes &planes) {
    for (int h = 1; h <= glyph_plane_max_height; ++h) drop_plane(planes, h);
}

} // namespace vur_glyphs
