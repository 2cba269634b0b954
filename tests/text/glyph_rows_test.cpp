// glyph_rows_test.cpp -- the upright copies, which write whole glyph rows with
// masks, against the per-pixel model: for every lit scratch pixel, the pixel at
// its slanted place and, with bold, its right-hand neighbour, each dropped outside
// the target (and the rectangle), set to the colour or inverted once per visit.
// Seeded cases over sizes, styles, colours, target widths of every remainder mod
// 4, views whose rows lie inside wider rows, and places across every edge.  And
// draw_string, which works out what its characters share once, against drawing
// the same characters one by one with draw_char, and on targets as wide as the
// screen and wider against the per-pixel model, character after character.
// And text whose size and style change from string to string, over more
// characters and sizes than the glyph cache holds, against the per-pixel model
// of cells rasterized afresh.  And the row loops that spread bits by the deposit
// instruction against those that spread them by the table.
#include "text_fixture.h"

#include "platform/glyphs/glyph_font.h"
#include "processor/processor.h"
#include "text/glyph_rows.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace {

struct case_target {
    int width, height, stride, offset; // the raster's rows start `offset` bytes into each buffer row
    std::vector<uint8_t> memory;
    raster r;
};

// A target of the size given, at a random offset and stride, filled at random.
case_target make_target_sized(std::mt19937 &rng, int width, int height) {
    case_target t;
    t.width = width;
    t.height = height;
    t.offset = int(rng() % 3);
    t.stride = (t.width + 3) / 4 + t.offset + int(rng() % 3);
    // The last row's last byte ends the buffer, so that a write past it is seen
    // (by the sanitizer builds).
    t.memory.resize(size_t(t.stride) * t.height + t.offset + (t.width + 3) / 4);
    for (uint8_t &b : t.memory) b = uint8_t(rng());
    t.r = raster{0, t.stride, t.width, t.height, t.memory.data() + t.stride + t.offset};
    return t;
}

case_target make_target(std::mt19937 &rng) {
    const int width = 1 + int(rng() % 48);
    return make_target_sized(rng, width, 1 + int(rng() % 40));
}

// What the per-pixel copy does to the target's memory.
void model_plot(case_target &t, int64_t x, int64_t y, const int64_t clip[4]) {
    if (x < clip[0] || x >= clip[2] || y < clip[1] || y >= clip[3]) return;
    if (x < 0 || x >= t.width || y < 0 || y >= t.height) return;
    uint8_t &b = t.r.pixels[y * t.stride + (x >> 2)];
    const int shift = 2 * int(x & 3);
    if (current_color == INVERT_MODE)
        b ^= uint8_t(3u << shift);
    else
        b = uint8_t((b & ~(3u << shift)) | ((unsigned(current_color) & 3u) << shift));
}

void model_copy(case_target &t, int64_t ox, int64_t oy, unsigned code, const int64_t clip[4]) {
    const int size = font_state.font_height;
    const int rows = size < 0 ? 0 : size > 32 ? 32 : size;
    int cols = code <= 0xFF ? font_state.half_glyph_width : font_state.full_glyph_width;
    cols = cols < 0 ? 0 : cols > 32 ? 32 : cols;
    const int slant = (font_state.font_style & FONT_ITALIC) ? 64 : 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            if (!glyph_bits[row * 32 + col]) continue;
            const int64_t px = ox + col + ((int64_t(size) - 1 - row) * slant >> 8), py = oy + row;
            model_plot(t, px, py, clip);
            if (font_state.font_style & FONT_BOLD) model_plot(t, px + 1, py, clip);
        }
}

uint8_t screen_pixels[SCREEN_HEIGHT * SCREEN_WIDTH / 4];

// The screen as init_graphics makes it, and the glyph scratch, without a window.
void use_screen_and_scratch() {
    physical_screen = raster{0, SCREEN_WIDTH / 4, SCREEN_WIDTH, SCREEN_HEIGHT, screen_pixels};
    make_glyph_scratch(NULL);
}

const unsigned codes[] = {'A', 'W', '|', '_', 0xA6, 0x8E9A, 0x91CC, 0x84A9, 0x81A1, 0x889F, 0x82A0, 0x8140, 0x4141};

TEST(GlyphRows, UprightCopiesSetWhatThePerPixelCopySets) {
    use_screen_and_scratch();
    ASSERT_NE(glyph_bits, nullptr);
    std::mt19937 rng(20261220);
    for (int n = 0; n < 4000; ++n) {
        case_target t = make_target(rng);
        std::vector<uint8_t> expected = t.memory;
        const int size = rng() % 16 ? 1 + int(rng() % 32) : 33 + int(rng() % 8);
        const int style = int(rng() % 4), color = int(rng() % 5);
        const unsigned code = rng() % 8 ? codes[rng() % (sizeof codes / sizeof codes[0])] : unsigned(rng());
        int x = -40 + int(rng() % unsigned(t.width + 50)), y = -34 + int(rng() % unsigned(t.height + 40));
        if (rng() % 32 == 0) x = rng() % 2 ? INT32_MAX - int(rng() % 40) : INT32_MIN + int(rng() % 40);
        const int kind = int(rng() % 3); // 0 draw_char, 1 clipped, 2 turned with direction 0 or another
        int left = -5 + int(rng() % unsigned(t.width + 10)), top = -5 + int(rng() % unsigned(t.height + 10));
        int right = left + int(rng() % 40) - 4, bottom = top + int(rng() % 40) - 4;
        if (rng() % 8 == 0) left = INT32_MIN, right = INT32_MAX;

        set_font(size, style);
        select_color(color);
        draw_target = &t.r;
        if (kind == 1)
            draw_char_clipped(x, y, code, left, top, right, bottom);
        else if (kind == 2)
            draw_char_rotated(x, y, code, rng() % 2 ? 0 : 7);
        else
            draw_char(x, y, code);
        draw_target = &physical_screen;

        // The model works from the scratch the call rendered.
        std::vector<uint8_t> drawn = t.memory;
        t.memory = expected;
        const int64_t everywhere[4] = {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
        const int64_t rect[4] = {left, top, right, bottom};
        model_copy(t, int64_t(x) + 1, y, code & 0xFFFF, kind == 1 ? rect : everywhere);
        ASSERT_EQ(drawn, t.memory) << "case " << n << ": size " << size << " style " << style << " colour " << color
                                   << " code " << std::hex << code << std::dec << " at " << x << "," << y << " kind "
                                   << kind << " on " << t.width << " x " << t.height << " stride " << t.stride;
    }
    set_font(0, 0);
    select_color(3);
    draw_target = nullptr;
}

// A Shift_JIS string of up to 12 characters: single bytes, double-byte
// characters, non-lead pairs, now and then a lead byte just before the end.
std::string random_text(std::mt19937 &rng) {
    static const unsigned pieces[] = {'A',    'W',    '|',    ' ',    0xA6,   0xDF,  '\n',
                                      0x8E9A, 0x91CC, 0x84A9, 0x81A1, 0x82A0, 0x8140};
    std::string text;
    const int n = int(rng() % 13);
    for (int i = 0; i < n; ++i) {
        const unsigned piece = rng() % 6 ? pieces[rng() % (sizeof pieces / sizeof pieces[0])] : 1 + rng() % 255;
        if (piece > 0xFF) text += char(piece >> 8);
        text += char(piece & 0xFF);
    }
    if (rng() % 8 == 0) text += char(0x88);
    return text;
}

// draw_string's pen, as the lead-byte rule moves it, with draw_char for each
// character.
void draw_one_by_one(int x, int y, const std::string &text) {
    unsigned pen = unsigned(x);
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = (unsigned char)text[i];
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
            const unsigned char trail = i + 1 < text.size() ? (unsigned char)text[i + 1] : 0;
            draw_char(int(pen), y, unsigned(b) << 8 | trail);
            pen += unsigned(font_state.char_advance);
            if (!trail) break;
            i += 2;
        } else {
            draw_char(int(pen), y, b);
            pen += unsigned(font_state.char_advance / 2);
            i += 1;
        }
    }
}

TEST(GlyphRows, StringsDrawWhatTheirCharactersDrawOneByOne) {
    use_screen_and_scratch();
    ASSERT_NE(glyph_bits, nullptr);
    std::mt19937 rng(20261221);
    for (int n = 0; n < 3000; ++n) {
        const int size = rng() % 16 ? int(rng() % 33) : 33 + int(rng() % 8);
        const int style = int(rng() % 4), color = int(rng() % 5);
        const std::string text = random_text(rng);
        // A raster of its own, or the screen (whose reports count), or a view
        // into the screen with the view origin set as a text window sets it.
        const int where = int(rng() % 3);
        case_target t = make_target(rng);
        raster view{};
        raster *target = &t.r;
        if (where == 1) target = &physical_screen;
        if (where == 2) {
            target = make_view(&physical_screen, int(rng() % 600), int(rng() % 200), 1 + int(rng() % 40),
                               1 + int(rng() % 40), &view);
            view_origin = vur_point{int(rng() % 8), int(rng() % 8)};
        }
        for (int i = 0; i < SCREEN_HEIGHT * SCREEN_WIDTH / 4; ++i) screen_pixels[i] = uint8_t(rng());
        int x = -60 + int(rng() % unsigned(target->width + 80)), y = -34 + int(rng() % unsigned(target->height + 40));
        if (rng() % 32 == 0) x = rng() % 2 ? INT32_MAX - int(rng() % 40) : INT32_MIN + int(rng() % 40);

        set_font(size, style);
        select_color(color);
        draw_target = target;
        const std::vector<uint8_t> before(t.memory), screen_before(screen_pixels, std::end(screen_pixels));
        const vur_dirty_rect dirty_before{int(rng() % 100), 100 + int(rng() % 100), int(rng() % 100),
                                          100 + int(rng() % 100), int(rng() % 2)};
        dirty_rect = dirty_before;
        draw_string(x, y, text.c_str());
        const std::vector<uint8_t> drawn(t.memory), screen_drawn(screen_pixels, std::end(screen_pixels));
        const vur_dirty_rect reported = dirty_rect;

        t.memory = before;
        std::copy(screen_before.begin(), screen_before.end(), screen_pixels);
        dirty_rect = dirty_before;
        draw_one_by_one(x, y, text);
        const vur_dirty_rect expected = dirty_rect;
        draw_target = &physical_screen;
        view_origin = vur_point{0, 0};

        const auto at = [&] {
            std::string hex;
            for (unsigned char c : text) hex += " " + std::to_string(c);
            return "case " + std::to_string(n) + ": size " + std::to_string(size) + " style " + std::to_string(style) +
                   " colour " + std::to_string(color) + " where " + std::to_string(where) + " at " + std::to_string(x) +
                   "," + std::to_string(y) + " bytes" + hex;
        };
        ASSERT_EQ(drawn, t.memory) << at();
        ASSERT_TRUE(std::equal(screen_drawn.begin(), screen_drawn.end(), screen_pixels)) << at();
        ASSERT_EQ(reported.valid, expected.valid) << at();
        if (expected.valid) {
            ASSERT_EQ(reported.min_x, expected.min_x) << at();
            ASSERT_EQ(reported.min_y, expected.min_y) << at();
            ASSERT_EQ(reported.max_x, expected.max_x) << at();
            ASSERT_EQ(reported.max_y, expected.max_y) << at();
        }
    }
    set_font(0, 0);
    select_color(3);
    draw_target = nullptr;
}

// Up to 24 characters of codes[], box-drawing lines that reach their cells'
// last column, and now and then any byte.
std::string wide_text(std::mt19937 &rng) {
    std::string text;
    const int n = int(rng() % 25);
    for (int i = 0; i < n; ++i) {
        unsigned piece = rng() % 4 ? codes[rng() % (sizeof codes / sizeof codes[0])] : rng() % 2 ? 0x849F : 0x84AA;
        if (rng() % 8 == 0) piece = 1 + rng() % 255;
        if (piece > 0xFF) text += char(piece >> 8);
        text += char(piece & 0xFF);
    }
    return text;
}

// The row loops that spread bits the faster way (the deposit instruction, or
// in the web build WebAssembly's vectors) against those that spread them by
// the table, on random rows, places and colours.
TEST(GlyphRows, FastRowWritersWriteWhatTheTableOnesWrite) {
#if !defined(__wasm_simd128__)
    if (!processor().bmi2) GTEST_SKIP() << "this processor has no bit deposit instruction (BMI2)";
#endif
    std::mt19937 rng(20261223);
    constexpr int stride = 24;
    for (int n = 0; n < 4000; ++n) {
        const int cols = 1 + int(rng() % 32), height = 1 + int(rng() % 40);
        const bool bold = rng() % 2, italic = rng() % 2, invert = rng() % 2;
        uint32_t rows[32];
        int64_t shifts[32];
        for (int r = 0; r < 32; ++r) {
            rows[r] = rng() % 4 ? uint32_t(rng()) : ~0u;
            shifts[r] = italic ? (int64_t(height) - 1 - r) * 64 >> 8 : 0;
        }
        const int count = std::min(height, 32); // the rows a glyph of this height copies
        const int first = int(rng() % unsigned(count + 1)), last = first + int(rng() % unsigned(count + 1 - first));
        const int64_t left = rng() % 8;
        std::vector<uint8_t> by_table(32 * stride), by_fast;
        for (uint8_t &b : by_table) b = uint8_t(rng());
        by_fast = by_table;
        static const uint8_t fills[4] = {0x00, 0x55, 0xAA, 0xFF};
        const uint64_t fill8 = uint64_t(0x0101010101010101) * fills[rng() % 4];
        const uint32_t col_mask = cols >= 32 ? ~0u : (1u << cols) - 1;
        inside_rows t{by_table.data(), stride, fill8, col_mask, shifts};
        const uint64_t set_by_table = rows_inside_writer(cols, bold, italic, invert, false)(t, rows, first, last, left);
        t.top_row = by_fast.data();
        const uint64_t set_fast = rows_inside_writer(cols, bold, italic, invert, true)(t, rows, first, last, left);
        ASSERT_EQ(set_fast, set_by_table) << "case " << n;
        ASSERT_EQ(by_fast, by_table) << "case " << n << ": " << cols << " columns, bold " << bold << " italic "
                                     << italic << " invert " << invert << " rows " << first << ".." << last << " at "
                                     << left;
    }
}

// Draws the character into the scratch alone: a target of one pixel takes its copy.
void render_only(unsigned code) {
    uint8_t byte = 0;
    raster tiny{0, 1, 1, 1, &byte};
    raster *kept = draw_target;
    draw_target = &tiny;
    draw_char(0, 0, code);
    draw_target = kept;
}

// The target's memory after draw_string of the text at (x, y) on it; the
// target is left as it was, for the model.
std::vector<uint8_t> string_drawn_on(case_target &t, int x, int y, const std::string &text) {
    const std::vector<uint8_t> before(t.memory);
    draw_target = &t.r;
    draw_string(x, y, text.c_str());
    draw_target = &physical_screen;
    std::vector<uint8_t> drawn(t.memory);
    t.memory = before;
    return drawn;
}

TEST(GlyphRows, StringsOnWideTargetsSetWhatThePerPixelCopySets) {
    use_screen_and_scratch();
    ASSERT_NE(glyph_bits, nullptr);
    std::mt19937 rng(20261222);
    for (int n = 0; n < 800; ++n) {
        const int width = 60 + int(rng() % 700);
        case_target t = make_target_sized(rng, width, 1 + int(rng() % 70));
        // Half the cases at the sizes whose rows, with the bold column and the
        // phase, just fit or just miss 16 and 32 pixels.
        static const int edge_sizes[] = {12, 13, 14, 15, 16, 24, 26, 27, 28, 29, 30, 31, 32};
        const int size = rng() % 2    ? edge_sizes[rng() % (sizeof edge_sizes / sizeof edge_sizes[0])]
                         : rng() % 16 ? 1 + int(rng() % 32)
                                      : 33 + int(rng() % 8);
        const int style = int(rng() % 4), color = int(rng() % 5);
        const std::string text = wide_text(rng);
        // Starts before the left edge, inside, and near the right edge; rows
        // mostly inside, else across either edge.
        const int x = -50 + int(rng() % unsigned(t.width + 60));
        const int y = rng() % 2 && t.height > size ? int(rng() % unsigned(t.height - size))
                                                   : -34 + int(rng() % unsigned(t.height + 40));

        set_font(size, style);
        select_color(color);
        const std::vector<uint8_t> drawn = string_drawn_on(t, x, y, text);

        const int64_t everywhere[4] = {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
        int64_t pen = x;
        for (size_t i = 0; i < text.size();) {
            const unsigned char b = (unsigned char)text[i];
            const bool pair = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            const unsigned trail = pair && i + 1 < text.size() ? (unsigned char)text[i + 1] : 0;
            const unsigned code = pair ? b << 8 | trail : b;
            render_only(code);
            model_copy(t, pen + 1, y, code, everywhere);
            if (pair && !trail) break;
            pen += pair ? font_state.char_advance : font_state.char_advance / 2;
            i += pair ? 2 : 1;
        }
        ASSERT_EQ(drawn, t.memory) << "case " << n << ": size " << size << " style " << style << " colour " << color
                                   << " at " << x << "," << y << " on " << t.width << " x " << t.height << " stride "
                                   << t.stride;
    }
    set_font(0, 0);
    select_color(3);
    draw_target = nullptr;
}

// The per-pixel copy of a cell rasterized afresh, not read from the cache:
// what model_copy does with the scratch, for sizes up to 32.
void model_copy_cell(case_target &t, int64_t ox, int64_t oy, const vur_glyphs::glyph_cell &cell) {
    const int size = font_state.font_height;
    const int64_t everywhere[4] = {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
    const int slant = (font_state.font_style & FONT_ITALIC) ? 64 : 0;
    for (int row = 0; row < cell.height; ++row)
        for (int col = 0; col < cell.width; ++col) {
            if (!vur_glyphs::cell_ink(cell, row, col)) continue;
            const int64_t px = ox + col + ((int64_t(size) - 1 - row) * slant >> 8), py = oy + row;
            model_plot(t, px, py, everywhere);
            if (font_state.font_style & FONT_BOLD) model_plot(t, px + 1, py, everywhere);
        }
}

TEST(GlyphRows, TextInRotatingSettingsSetsWhatFreshCellsSet) {
    use_screen_and_scratch();
    ASSERT_NE(glyph_bits, nullptr);
    std::string error, warning;
    vur_glyphs::font_face *face = vur_glyphs::open_font_face(vur_glyphs::find_font_file(error, warning), error);
    if (!face) GTEST_SKIP() << "no font: " << error;
    // 3,000 kanji and kana at 32 sizes are several times what the cache
    // holds: its planes are dropped and refilled across the settings all the
    // time, while a few characters come back in every string.
    std::vector<unsigned> pool;
    for (unsigned lead = 0x82; pool.size() < 3000; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F) pool.push_back(lead << 8 | trail);
    const unsigned regulars[] = {'A', 0x8E9A, 0x91CC, 0x82A0};
    std::mt19937 rng(20270103);
    for (int n = 0; n < 4000; ++n) {
        case_target t = make_target_sized(rng, 200 + int(rng() % 500), 40);
        const int size = 1 + int(rng() % 32), style = int(rng() % 4), color = int(rng() % 4);
        std::vector<unsigned> codes;
        for (int i = 0; i < 12; ++i) codes.push_back(rng() % 3 ? pool[rng() % pool.size()] : regulars[rng() % 4]);
        std::string text;
        for (unsigned code : codes) {
            if (code > 0xFF) text += char(code >> 8);
            text += char(code & 0xFF);
        }
        const int x = -20 + int(rng() % unsigned(t.width / 2)), y = int(rng() % unsigned(40 - size + 1));

        set_font(size, style);
        select_color(color);
        const std::vector<uint8_t> drawn = string_drawn_on(t, x, y, text);

        int64_t pen = x;
        for (unsigned code : codes) {
            vur_glyphs::glyph_cell cell;
            vur_glyphs::rasterize_cell(face, size, code, cell);
            model_copy_cell(t, pen + 1, y, cell);
            pen += code > 0xFF ? font_state.char_advance : font_state.char_advance / 2;
        }
        ASSERT_EQ(drawn, t.memory) << "case " << n << ": size " << size << " style " << style << " colour " << color
                                   << " at " << x << "," << y << " on " << t.width;
    }
    vur_glyphs::close_font_face(face);
    set_font(0, 0);
    select_color(3);
    draw_target = nullptr;
}

} // namespace
