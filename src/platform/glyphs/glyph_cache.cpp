// glyph_cache.cpp -- the bounded least-recently-used store of rasterized cells.
#include "platform/glyphs/glyph_cache.h"

namespace vur_glyphs {

namespace {

// Height sits above the low 16 bits, so height 16 with code 0x82A0 gives 0x001082A0; higher code
// bits are dropped.
uint32_t key_of(int height, unsigned code) { return (uint32_t)height << 16 | (code & 0xFFFF); }

// What one entry costs: its bits, the record, the list node's two links and the
// index's node and bucket.
size_t entry_bytes(const glyph_cell &cell) {
    // A 16 by 16 cell has one word per row, so its bits count 128 bytes.
    return cell.bits.size() * sizeof(uint64_t) + sizeof(glyph_cache::entry) + 2 * sizeof(void *) + 48;
}

} // namespace

const glyph_cell *cache_find(glyph_cache &cache, int height, unsigned code) {
    if (height < 1 || height > glyph_cache_max_height) return nullptr;
    auto it = cache.index.find(key_of(height, code));
    if (it == cache.index.end()) return nullptr;
    // Splicing relinks the node without copying it, so the iterators in the index and cell
    // pointers handed out earlier stay valid.
    if (it->second != cache.recent.begin()) cache.recent.splice(cache.recent.begin(), cache.recent, it->second);
    return &it->second->cell;
}

const glyph_cell *cache_store(glyph_cache &cache, int height, unsigned code, const glyph_cell &cell) {
    if (height < 1 || height > glyph_cache_max_height) return nullptr;
    const uint32_t key = key_of(height, code);
    auto found = cache.index.find(key);
    if (found != cache.index.end()) {
        // The old entry leaves first: its bytes must not count twice, and emplace below would not
        // replace an existing key.
        cache.bytes -= found->second->bytes;
        cache.recent.erase(found->second);
        cache.index.erase(found);
    }
    const size_t bytes = entry_bytes(cell);
    while (!cache.recent.empty() && cache.bytes + bytes > cache.budget) {
        const glyph_cache::entry &oldest = cache.recent.back();
        cache.bytes -= oldest.bytes;
        // oldest refers into the list, so its size and key are read before pop_back destroys it.
        cache.index.erase(oldest.key);
        cache.recent.pop_back();
    }
    cache.recent.push_front(glyph_cache::entry{key, bytes, cell});
    cache.index.emplace(key, cache.recent.begin());
    cache.bytes += bytes;
    // The pointer holds until this entry is evicted, replaced or cleared.
    return &cache.recent.front().cell;
}

void cache_clear(glyph_cache &cache) {
    cache.index.clear();
    cache.recent.clear();
    cache.bytes = 0;
}

} // namespace vur_glyphs
