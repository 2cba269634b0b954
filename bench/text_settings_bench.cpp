// text_settings_bench.cpp -- text in many font settings at once: draw_string of
// 16 kanji, its size and style changed before every call, through 1, 8, 12, 32
// and 128 settings (sizes 1 to 32 in the four styles), against
// - the same calls grouped by setting (each setting drawn on its own): a
//   cache that keeps every setting's glyphs costs the same either way;
// - the same number of calls at the one setting of 12 px, upright;
// - FreeType's own cache manager (FTC_Manager with its small-bitmap cache) over
//   the same rotation, each glyph made bold by a shifted OR and italic by a
//   shear, copied into the screen as draw_string copies.
//
// FreeType's cache is given memory that its allocator zeroes.  This FreeType
// (2.12) allocates the cache manager's record without clearing it and never
// sets its running total of cached bytes (cur_weight): on a heap block used
// before, the total starts as whatever the block held, above any budget, so
// every insert finds the cache over budget and empties it of every node but
// the new one, and each lookup rasterizes again (10-15 us a character instead
// of about 100 ns).  Zeroed memory starts the total at 0, as intended.
#include "platform/glyphs/glyph_font.h"
#include "ratio.h"
#include "text_screen.h"

#include <vur.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_MODULE_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 日本語文字表示速度検査東京大阪漢 in Shift_JIS, and as Unicode.
const char kanji_text[] = "\x93\xfa\x96\x7b\x8c\xea\x95\xb6\x8e\x9a\x95\x5c\x8e\xa6\x91\xac\x93\x78\x8c\x9f\x8d"
                          "\xb8\x93\x8c\x8b\x9e\x91\xe5\x8d\xe3\x8a\xbf";
const uint32_t kanji_unicode[16] = {0x65E5, 0x672C, 0x8A9E, 0x6587, 0x5B57, 0x8868, 0x793A, 0x901F,
                                    0x5EA6, 0x691C, 0x67FB, 0x6771, 0x4EAC, 0x5927, 0x962A, 0x6F22};

struct setting {
    int size, style;
};

// n settings over sizes 1 to 32 and the four styles, as many sizes as there
// can be: the number of sizes, not of styles, is what a cache keyed by size
// feels.
std::vector<setting> settings_of(int n) {
    std::vector<setting> s;
    if (n == 1) return {{12, 0}};
    if (n >= 128) {
        for (int size = 1; size <= 32; ++size)
            for (int style = 0; style < 4; ++style) s.push_back({size, style});
        return s;
    }
    for (int k = 0; k < n; ++k) s.push_back({1 + k * 32 / n, k % 4});
    return s;
}

// FreeType's memory for its cache: zeroed blocks of the C library's heap.
void *zeroed_alloc(FT_Memory, long size) {
    void *p = std::malloc((size_t)size);
    if (getenv("POISON")) memset(p, 0xA5, size);
    return p;
}
void heap_free(FT_Memory, void *block) { std::free(block); }
void *heap_realloc(FT_Memory, long, long size, void *block) { return std::realloc(block, (size_t)size); }
FT_MemoryRec_ zeroed_memory = {nullptr, zeroed_alloc, heap_free, heap_realloc};

std::string font_file;

FT_Error open_face(FTC_FaceID, FT_Library library, FT_Pointer, FT_Face *face) {
    return FT_New_Face(library, font_file.c_str(), 0, face);
}

// FreeType's cache manager with its small-bitmap cache, sized for the
// rotation: one face, a size for each of the 32 sizes, 1 MiB of bitmaps.
struct freetype_cache {
    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_SBitCache sbits = nullptr;
    FT_UInt index[16] = {};
    bool ready = false;

    freetype_cache() {
        std::string error, warning;
        font_file = vur_glyphs::find_font_file(error, warning);
        if (font_file.empty() || FT_New_Library(&zeroed_memory, &library)) return;
        FT_Add_Default_Modules(library);
        if (FTC_Manager_New(library, 1, 32, 1 << 20, open_face, nullptr, &manager) ||
            FTC_SBitCache_New(manager, &sbits))
            return;
        FT_Face face;
        if (FTC_Manager_LookupFace(manager, nullptr, &face)) return;
        for (int i = 0; i < 16; ++i) index[i] = FT_Get_Char_Index(face, kanji_unicode[i]);
        ready = true;
    }
};

// For each byte of a bitmap row (leftmost pixel in bit 7), the same pixels
// with the leftmost in bit 0; and for 4 pixel bits, their 2-bit pixels.
struct tables {
    uint8_t reversed[256];
    uint8_t spread[16];
    tables() {
        for (int b = 0; b < 256; ++b) {
            reversed[b] = 0;
            for (int k = 0; k < 8; ++k)
                if (b >> k & 1) reversed[b] |= uint8_t(0x80 >> k);
        }
        for (int b = 0; b < 16; ++b) {
            spread[b] = 0;
            for (int k = 0; k < 4; ++k)
                if (b >> k & 1) spread[b] |= uint8_t(3u << (2 * k));
        }
    }
};
const tables table;

// The 16 kanji through FreeType's cache at one setting, each glyph's rows
// slanted and made bold as draw_string does, OR-ed into the screen.
void draw_with_freetype_cache(freetype_cache &ftc, const setting &s, int y) {
    FTC_ImageTypeRec type{nullptr, 0, (FT_UInt)s.size, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO};
    uint8_t *screen = physical_screen.pixels;
    for (int g = 0; g < 16; ++g) {
        FTC_SBit sbit;
        if (FTC_SBitCache_Lookup(ftc.sbits, &type, ftc.index[g], &sbit, nullptr) || !sbit->buffer) continue;
        const int pitch = sbit->pitch < 0 ? -sbit->pitch : sbit->pitch, top = s.size - sbit->top - s.size / 8;
        for (int r = 0; r < sbit->height; ++r) {
            const int row = top + r;
            if (row < 0 || row >= s.size) continue;
            const uint8_t *line = sbit->buffer + r * pitch;
            uint64_t bits = 0;
            for (int b = 0; b < pitch && b < 5; ++b) bits |= uint64_t(table.reversed[line[b]]) << (8 * b);
            bits = (bits << (sbit->left > 0 ? sbit->left : 0)) & ((uint64_t(1) << s.size) - 1);
            if (s.style & 2) bits |= bits << 1;
            const int x = g * s.size + 1 + ((s.style & 1) ? (s.size - 1 - row) * 64 >> 8 : 0);
            uint64_t pixels = bits << (x & 3);
            uint8_t *out = screen + (y + row) * (SCREEN_WIDTH / 4) + (x >> 2);
            for (; pixels; pixels >>= 4) *out++ |= table.spread[pixels & 0xF];
        }
    }
}

void BM_draw_string_settings(benchmark::State &state) {
    vur_bench::set_up_text_screen();
    static freetype_cache ftc;
    if (!ftc.ready) {
        state.SkipWithError("no font, or FreeType's cache could not be made");
        return;
    }
    const std::vector<setting> settings = settings_of((int)state.range(0));
    const int n = (int)settings.size();
    const int turns = (32 + n - 1) / n, calls = turns * n; // whole turns through the settings, 32 calls or more
    const auto rotating = [&] {
        for (int c = 0; c < calls; ++c) {
            set_font(settings[c % n].size, settings[c % n].style);
            draw_string(0, 0, kanji_text);
        }
    };
    const auto grouped = [&] {
        for (int k = 0; k < n; ++k) {
            set_font(settings[k].size, settings[k].style);
            for (int t = 0; t < turns; ++t) draw_string(0, 0, kanji_text);
        }
    };
    const auto one_setting = [&] {
        set_font(12, 0);
        for (int c = 0; c < calls; ++c) draw_string(0, 0, kanji_text);
    };
    const auto freetype = [&] {
        for (int c = 0; c < calls; ++c) draw_with_freetype_cache(ftc, settings[c % n], 0);
        benchmark::DoNotOptimize(physical_screen.pixels);
        benchmark::ClobberMemory();
    };
    rotating(), grouped(), one_setting(), freetype(); // every glyph cached before the rounds
    vur_bench::Ratio against_grouped, against_one, against_freetype;
    for (auto _ : state) {
        against_grouped.round(rotating, grouped, 4);
        against_one.round(rotating, one_setting, 4);
        against_freetype.round(rotating, freetype, 4);
    }
    const double characters = 16.0 * calls;
    against_grouped.report(state, 2.0);
    state.counters["ns_per_char"] = against_grouped.best_subject / characters;
    state.counters["grouped_ns_per_char"] = against_grouped.best_limit / characters;
    state.counters["one_setting_ns_per_char"] = against_one.best_limit / characters;
    state.counters["ratio_one_setting"] = against_one.best_subject / against_one.best_limit;
    state.counters["freetype_ns_per_char"] = against_freetype.best_limit / characters;
    state.counters["ratio_freetype"] = against_freetype.best_subject / against_freetype.best_limit;
    state.counters["goal_freetype"] = 1.0;
    set_font(0, 0);
}
BENCHMARK(BM_draw_string_settings)->Arg(1)->Arg(8)->Arg(12)->Arg(32)->Arg(128)->ArgName("settings");

} // namespace
