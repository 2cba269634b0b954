// text_bench.cpp -- text drawing against what it should stay close to.
//
// - draw_string of a 53-character line and of a full page, at 12 and 24 px, in
//   each style, against the same glyphs copied from a bitmap cache written here:
//   FreeType's bit rows, cut to their cells once, OR-ed row by row into a raster
//   with the same slant and bold column.
// - the glyph cache: draw_char cycling through every character of code page 932
//   at one size, after a first pass, against cycling through 100 characters.
// - draw_char at 12, 24 and 32 px against one uncached FreeType glyph.
#include "platform/glyphs/glyph_font.h"
#include "ratio.h"
#include "text_screen.h"

#include <vur.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// "FONT ふぉんと フォント 字体" and its 17 characters as Unicode.
const char sample_text[] = "FONT \x82\xD3\x82\xA7\x82\xF1\x82\xC6 \x83\x74\x83\x48\x83\x93\x83\x67 \x8E\x9A\x91\xCC";
const uint32_t sample_unicode[17] = {'F', 'O',    'N',    'T',    ' ',    0x3075, 0x3049, 0x3093, 0x3068,
                                     ' ', 0x30D5, 0x30A9, 0x30F3, 0x30C8, ' ',    0x5B57, 0x4F53};

vur_glyphs::font_face *bench_face() {
    static vur_glyphs::font_face *face = [] {
        std::string error, warning;
        return vur_glyphs::open_font_face(vur_glyphs::find_font_file(error, warning), error);
    }();
    return face;
}

// The screen set up, the font at `size` in `style`, and FreeType's face for the
// limits; none, with the benchmark skipped, when there is no font.
vur_glyphs::font_face *prepare(benchmark::State &state, int size, int style = 0) {
    vur_bench::set_up_text_screen();
    set_font(size, style);
    vur_glyphs::font_face *face = bench_face();
    if (!face) state.SkipWithError("no font");
    return face;
}

// The character codes of a Shift_JIS text, cut by the lead-byte rule.
std::vector<unsigned> codes_of(const std::string &text) {
    std::vector<unsigned> codes;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = (unsigned char)text[i];
        if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < text.size()) {
            codes.push_back(b << 8 | (unsigned char)text[i + 1]);
            i += 2;
        } else {
            codes.push_back(b);
            i += 1;
        }
    }
    return codes;
}

// One line of text: the sample repeated up to `characters` characters, and at
// most as wide as the screen at `size`.
std::string line_of(int characters, int size) {
    std::string line;
    int count = 0, width = 0;
    for (size_t i = 0; count < characters;) {
        const unsigned char b = (unsigned char)sample_text[i % (sizeof sample_text - 1)];
        const bool pair = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const int advance = pair ? size : size / 2;
        if (width + advance > SCREEN_WIDTH) break;
        line += sample_text[i % (sizeof sample_text - 1)];
        if (pair) line += sample_text[(i + 1) % (sizeof sample_text - 1)];
        i += pair ? 2 : 1;
        width += advance;
        ++count;
    }
    return line;
}

// The bitmap cache of the limit: each character's cell as bit rows (bit c of a
// row is column c), from FreeType through the layer's rasterizer, made once.
struct cached_glyph {
    int cols;
    std::vector<uint64_t> rows;
};

// For each byte of 8 pixel bits, the 16 bits of those pixels in a 2-bit raster.
struct spread_table {
    uint16_t of[256];
    spread_table() {
        for (int b = 0; b < 256; ++b) {
            of[b] = 0;
            for (int k = 0; k < 8; ++k)
                if (b >> k & 1) of[b] |= uint16_t(3u << (2 * k));
        }
    }
};
const spread_table spread;

// The plain copy: every row's bits, slanted and made bold as draw_char does,
// spread to 2-bit pixels and OR-ed byte by byte into the screen (colour 3).
void copy_from_bitmap_cache(const std::vector<const cached_glyph *> &glyphs, const std::vector<int> &xs, int y,
                            int size, int style) {
    uint8_t *screen = physical_screen.pixels;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const cached_glyph &glyph = *glyphs[g];
        for (int row = 0; row < size; ++row) {
            uint64_t bits = glyph.rows[row];
            if (style & 2) bits |= bits << 1;
            const int x = xs[g] + 1 + ((style & 1) ? (size - 1 - row) * 64 >> 8 : 0);
            uint64_t pixels = bits << (x & 3);
            uint8_t *out = screen + (y + row) * (SCREEN_WIDTH / 4) + (x >> 2);
            for (; pixels; pixels >>= 4) *out++ |= (uint8_t)spread.of[pixels & 0xF];
        }
    }
}

void draw_string_vs_bitmap_cache(benchmark::State &state, int size, int style, bool page) {
    vur_glyphs::font_face *face = prepare(state, size, style);
    if (!face) return;
    const std::string line = line_of(53, size);
    const int lines = page ? SCREEN_HEIGHT / size : 1;
    // The limit's cache and the glyphs and positions of one line.
    std::vector<unsigned> codes = codes_of(line);
    std::vector<cached_glyph> cache(codes.size());
    std::vector<const cached_glyph *> glyphs;
    std::vector<int> xs;
    int x = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        vur_glyphs::glyph_cell cell;
        vur_glyphs::rasterize_cell(face, size, codes[i], cell);
        cache[i].cols = cell.width;
        for (int r = 0; r < size; ++r) cache[i].rows.push_back(cell.bits[(size_t)r * cell.words_per_row]);
        glyphs.push_back(&cache[i]);
        xs.push_back(x);
        x += codes[i] > 0xFF ? size : size / 2;
    }
    int characters = 0;
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                for (int l = 0; l < lines; ++l) draw_string(0, l * size, line.c_str());
            },
            [&] {
                for (int l = 0; l < lines; ++l) copy_from_bitmap_cache(glyphs, xs, l * size, size, style);
                benchmark::DoNotOptimize(physical_screen.pixels);
                benchmark::ClobberMemory();
            },
            page ? 4 : 32);
    characters = (int)codes.size() * lines;
    ratio.report(state, 2.0);
    state.counters["characters"] = characters;
    state.counters["ns_per_char"] = ratio.best_subject / characters;
    set_font(0, 0);
}

void BM_draw_string_line(benchmark::State &state) {
    draw_string_vs_bitmap_cache(state, (int)state.range(0), (int)state.range(1), false);
}
void BM_draw_string_page(benchmark::State &state) {
    draw_string_vs_bitmap_cache(state, (int)state.range(0), (int)state.range(1), true);
}
BENCHMARK(BM_draw_string_line)->ArgsProduct({{12, 24}, {0, 1, 2, 3}})->ArgNames({"px", "style"});
BENCHMARK(BM_draw_string_page)->ArgsProduct({{12, 24}, {0, 1, 2, 3}})->ArgNames({"px", "style"});

// Every character of code page 932: the single bytes and the double-byte codes
// that convert to one character.
std::vector<unsigned> code_page_932() {
    std::vector<unsigned> codes;
    iconv_t from = iconv_open("WCHAR_T", "CP932");
    if (from == (iconv_t)-1) return codes;
    for (unsigned code = 0x20; code <= 0xFFFF; ++code) {
        char in[2] = {(char)(code >> 8), (char)(code & 0xFF)};
        char *in_ptr = code <= 0xFF ? in + 1 : in;
        size_t in_left = code <= 0xFF ? 1 : 2;
        const unsigned char lead = (unsigned char)(code >> 8);
        if (code > 0xFF && !((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))) continue;
        wchar_t out[2];
        char *out_ptr = (char *)out;
        size_t out_left = sizeof out;
        iconv(from, nullptr, nullptr, nullptr, nullptr);
        if (iconv(from, &in_ptr, &in_left, &out_ptr, &out_left) != (size_t)-1 && in_left == 0 &&
            out_left == sizeof out - sizeof(wchar_t))
            codes.push_back(code);
    }
    iconv_close(from);
    return codes;
}

// Per character: cycling through all of code page 932 against cycling through
// the first 100 of them, both after a pass that has seen every one.
void BM_glyph_cache_no_cliff(benchmark::State &state) {
    const int size = (int)state.range(0);
    if (!prepare(state, size)) return;
    static const std::vector<unsigned> all = code_page_932();
    const std::vector<unsigned> few(all.begin(), all.begin() + 100);
    for (unsigned code : all) draw_char(100, 100, code);
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round(
            [&] {
                for (unsigned code : all) draw_char(100, 100, code);
            },
            [&] {
                for (int k = 0; k < (int)(all.size() / few.size()); ++k)
                    for (unsigned code : few) draw_char(100, 100, code);
            },
            1);
    // Both sides drew nearly as many characters; the ratio is per character.
    const double per_all = ratio.best_subject / all.size();
    const double per_few = ratio.best_limit / (all.size() / few.size() * few.size());
    ratio.report(state, 2.0);
    state.counters["ratio"] = per_all / per_few;
    state.counters["characters"] = (double)all.size();
    state.counters["ns_per_char"] = per_all;
    set_font(0, 0);
}
BENCHMARK(BM_glyph_cache_no_cliff)->Arg(12)->Arg(24)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_draw_string_vs_freetype(benchmark::State &state) {
    vur_glyphs::font_face *face = prepare(state, 12);
    if (!face) return;
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round([] { draw_string(30, 160, sample_text); },
                    [face] {
                        for (uint32_t u : sample_unicode) vur_glyphs::freetype_render_uncached(face, 12, u);
                    },
                    16);
    ratio.report(state, 1.0);
    set_font(0, 0);
}
BENCHMARK(BM_draw_string_vs_freetype)->Unit(benchmark::kMicrosecond);

void BM_draw_char(benchmark::State &state) {
    const int size = (int)state.range(0);
    vur_glyphs::font_face *face = prepare(state, size);
    if (!face) return;
    vur_bench::Ratio ratio;
    for (auto _ : state)
        ratio.round([] { draw_char(100, 100, 0x8E9A); },
                    [face, size] { vur_glyphs::freetype_render_uncached(face, size, 0x5B57); }, 256);
    ratio.report(state, 1.0);
    state.counters["draw_char_ns"] = ratio.best_subject;
    set_font(0, 0);
}
BENCHMARK(BM_draw_char)->Arg(12)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
