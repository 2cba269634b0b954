// glyph_cache.h -- rasterized cells kept for reuse, so that drawing a character
// again costs a copy instead of a rasterization.
//
// Keyed by (cell height, character code).  Bounded: the cells and their
// bookkeeping stay under the cache's budget (glyph_cache_budget unless set); when a new cell would exceed it,
// the least recently used cells are evicted first.  Only heights up to
// glyph_cache_max_height are kept (larger cells are rare and big).
#pragma once

#include "platform/glyphs/glyph_font.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace vur_glyphs {

constexpr size_t glyph_cache_budget = 1u << 20; // 1 MiB
constexpr int glyph_cache_max_height = 64;

struct glyph_cache {
    struct entry {
        uint32_t key;
        size_t bytes;
        glyph_cell cell;
    };
    std::list<entry> recent;                                        // most recently used first
    std::unordered_map<uint32_t, std::list<entry>::iterator> index; // key -> its entry
    size_t bytes = 0;                                               // accounted size of all entries
    size_t budget = glyph_cache_budget;                             // what bytes stays within
};

// The cached cell for (height, code), moved to the front; none when absent.
const glyph_cell *cache_find(glyph_cache &cache, int height, unsigned code);

// Stores a copy of cell under (height, code), evicting the least recently used
// cells to stay within the budget; returns the stored cell, or none when the
// height is not cached.
const glyph_cell *cache_store(glyph_cache &cache, int height, unsigned code, const glyph_cell &cell);

void cache_clear(glyph_cache &cache);

} // namespace vur_glyphs
