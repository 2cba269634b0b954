// glyph_planes.cpp -- per-height planes of cached cells, within one budget.
//
// Every change that readers may see is made between two steps of the
// generation (odd while it lasts), and every word they read is written whole.
#include "platform/glyphs/glyph_planes.h"

namespace vur_glyphs {

namespace {

constexpr size_t plane_bytes = sizeof(glyph_plane);
constexpr size_t page_bytes = plane_page_slots * sizeof(uint32_t);
constexpr size_t block_bytes = plane_block_words * sizeof(uint32_t);

// Opens and closes a change that readers without the lock must not trust.
struct changing {
    glyph_planes &planes;
    explicit changing(glyph_planes &p) : planes(p) {
        __atomic_store_n(&planes.generation, planes.generation + 1, __ATOMIC_RELAXED);
    }
    ~changing() { plane_store(planes.generation, planes.generation + 1); }
};

// The plane's pages and blocks go to the spares, its slots with them.
void empty_plane(glyph_planes &planes, glyph_plane &p) {
    for (uint32_t *&page : p.pages) {
        if (!page) continue;
        planes.spare_pages.push_back(page);
        plane_store(page, static_cast<uint32_t *>(nullptr));
        planes.bytes -= page_bytes;
    }
    for (int b = 0; b < p.block_count; ++b) {
        planes.spare_blocks.push_back(p.blocks[b]);
        plane_store(p.blocks[b], static_cast<uint32_t *>(nullptr));
    }
    planes.bytes -= size_t(p.block_count) * block_bytes;
    p.block_count = 0;
    p.words_in_last = 0;
}

void drop_plane(glyph_planes &planes, int height) {
    glyph_plane *p = planes.plane[height];
    if (!p) return;
    plane_store(planes.plane[height], static_cast<glyph_plane *>(nullptr));
    empty_plane(planes, *p);
    planes.bytes -= plane_bytes;
    planes.spare_planes.push_back(p);
}

// Room for `bytes` more: the planes used longest ago go first, then the plane
// being filled itself.
void make_room(glyph_planes &planes, int height, size_t bytes) {
    while (planes.bytes + bytes > planes.budget) {
        int oldest = 0;
        for (int h = 1; h <= glyph_plane_max_height; ++h)
            if (h != height && planes.plane[h] &&
                (!oldest || plane_load(planes.plane[h]->last_use) < plane_load(planes.plane[oldest]->last_use)))
                oldest = h;
        if (!oldest) break;
        drop_plane(planes, oldest);
    }
    glyph_plane &p = *planes.plane[height];
    if (planes.bytes + bytes > planes.budget) empty_plane(planes, p);
}

glyph_plane *new_plane(glyph_planes &planes, int height) {
    glyph_plane *p;
    if (!planes.spare_planes.empty()) {
        p = planes.spare_planes.back(); // emptied when it was dropped
        planes.spare_planes.pop_back();
    } else {
        p = new glyph_plane;
        for (uint32_t *&page : p->pages) page = nullptr;
        for (uint32_t *&b : p->blocks) b = nullptr;
    }
    p->height = height;
    p->block_count = 0;
    p->words_in_last = 0;
    planes.bytes += plane_bytes;
    plane_store(planes.plane[height], p);
    return p;
}

// A page with all its slots empty.
uint32_t *new_page(glyph_planes &planes) {
    uint32_t *page;
    if (planes.spare_pages.empty()) {
        page = new uint32_t[plane_page_slots];
    } else {
        page = planes.spare_pages.back();
        planes.spare_pages.pop_back();
    }
    for (int k = 0; k < plane_page_slots; ++k) plane_store(page[k], 0u);
    planes.bytes += page_bytes;
    return page;
}

// What storing a cell of `words` words in slot s of the plane adds: a page
// when the plane has none for the slot yet, a block when the last is full.
size_t bytes_to_store(const glyph_plane &p, int s, int words) {
    const bool block = p.block_count == 0 || p.words_in_last + words > plane_block_words;
    return (p.pages[s / plane_page_slots] ? 0 : page_bytes) + (block ? block_bytes : 0);
}

uint32_t *new_block(glyph_planes &planes) {
    if (planes.spare_blocks.empty()) return new uint32_t[plane_block_words];
    uint32_t *b = planes.spare_blocks.back();
    planes.spare_blocks.pop_back();
    return b;
}

plane_cell cell_at(const glyph_plane &p, uint32_t where) {
    const uint32_t *at = p.blocks[where / plane_block_words] + where % plane_block_words;
    const uint32_t header = plane_load(at[0]);
    plane_cell c;
    c.height = p.height;
    c.width = int(header >> 16);
    c.first = int(header & 0xFF);
    c.count = int(header >> 8 & 0xFF);
    c.row_bits = at + 1;
    return c;
}

void touch_stored(glyph_planes &planes, int height, glyph_plane &p) {
    __atomic_store_n(&planes.latest, 0, __ATOMIC_RELAXED);
    planes_touch(planes, height, p);
}

} // namespace

glyph_planes::~glyph_planes() {
    planes_clear(*this);
    for (glyph_plane *p : spare_planes) delete p;
    for (uint32_t *page : spare_pages) delete[] page;
    for (uint32_t *b : spare_blocks) delete[] b;
}

bool planes_find(glyph_planes &planes, int height, unsigned code, plane_cell &out) {
    if (height < 1 || height > glyph_plane_max_height) return false;
    glyph_plane *p = planes.plane[height];
    const int s = plane_slot_of(code);
    if (!p || s < 0) return false;
    const uint32_t *page = p->pages[s / plane_page_slots];
    if (!page || !page[s % plane_page_slots]) return false;
    planes_touch(planes, height, *p);
    out = cell_at(*p, slot_where(page[s % plane_page_slots]));
    return true;
}

bool planes_store(glyph_planes &planes, int height, unsigned code, const glyph_cell &cell, plane_cell &out) {
    const int s = plane_slot_of(code);
    if (height < 1 || height > glyph_plane_max_height || s < 0 || cell.width > 32 || cell.height != height)
        return false;
    const changing change(planes);
    // Its record is paid for like a block: by the planes used longest ago.
    glyph_plane &p = planes.plane[height] ? *planes.plane[height] : *new_plane(planes, height);
    touch_stored(planes, height, p);
    // The inked rows only.
    int first = 0, last = cell.height - 1;
    while (first <= last && !cell.bits[(size_t)first * cell.words_per_row]) ++first;
    while (last >= first && !cell.bits[(size_t)last * cell.words_per_row]) --last;
    const int count = last - first + 1;
    const int words = 1 + count;
    if (p.block_count == plane_max_blocks && p.words_in_last + words > plane_block_words)
        empty_plane(planes, p); // only if codes were stored twice
    // Room for a page and a block where they are needed, asked for again when
    // making it emptied this plane, which then needs both.
    for (int ask = 0; ask < 2; ++ask) make_room(planes, height, bytes_to_store(p, s, words));
    uint32_t *&page = p.pages[s / plane_page_slots];
    if (!page) plane_store(page, new_page(planes));
    if (p.block_count == 0 || p.words_in_last + words > plane_block_words) {
        plane_store(p.blocks[p.block_count], new_block(planes));
        ++p.block_count;
        p.words_in_last = 0;
        planes.bytes += block_bytes;
    }
    const uint32_t where = uint32_t((p.block_count - 1) * plane_block_words + p.words_in_last);
    uint32_t *at = p.blocks[p.block_count - 1] + p.words_in_last;
    plane_store(at[0], uint32_t(cell.width) << 16 | uint32_t(count) << 8 | uint32_t(count > 0 ? first : 0));
    const uint32_t cut = cell.width >= 32 ? ~0u : (1u << cell.width) - 1; // a cell inks no column beyond its own
    for (int r = 0; r < count; ++r)
        plane_store(at[1 + r], uint32_t(cell.bits[(size_t)(first + r) * cell.words_per_row]) & cut);
    p.words_in_last += words;
    plane_store(page[s % plane_page_slots], slot_of_cell(where, count > 0 ? first : 0, count));
    out = cell_at(p, where);
    return true;
}

void planes_clear(glyph_planes &planes) {
    const changing change(planes);
    for (int h = 1; h <= glyph_plane_max_height; ++h) drop_plane(planes, h);
}

} // namespace vur_glyphs
