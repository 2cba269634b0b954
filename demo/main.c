/* main.c -- the demonstration program.
 *
 * Draws one fixed test picture (boxes in the three non-white greys, tiled
 * patterns, a fan of lines, the Shift_JIS sample text in three sizes and four
 * styles), waits for a key, stamps a small dotted raster transparently along a
 * spiral, waits for a key again and ends the process.  Every family of drawing
 * operation runs once, so one look at the window shows whether drawing works.
 */
#include <vur.h>

#include <stdlib.h>

/* Four tile patterns, one byte a row, pixel 0 in the two lowest bits. */
static uint8_t checker_rows[] = {0xCC, 0x33};
static uint8_t ramp_rows[] = {0x00, 0xC0, 0xF0, 0xFC, 0xFF};
static uint8_t comb_rows[] = {0xCC, 0xFF};
static uint8_t diagonal_rows[] = {0xC0, 0x30, 0x0C};

static raster checker = {0, 1, 4, 2, checker_rows};
static raster ramp = {0, 1, 4, 5, ramp_rows};
static raster comb = {0, 1, 4, 2, comb_rows};
static raster diagonal = {0, 1, 3, 3, diagonal_rows};

/* "FONT ふぉんと フォント 字体" in Shift_JIS. */
static const char sample_text[] = "FONT "
                                  "\x82\xD3\x82\xA7\x82\xF1\x82\xC6"
                                  " "
                                  "\x83\x74\x83\x48\x83\x93\x83\x67"
                                  " "
                                  "\x8E\x9A\x91\xCC";

static void draw_boxes_and_tiles(void) {
    static const int left_edges[3] = {10, 110, 210};
    raster *const patterns[3] = {&diagonal, &checker, &ramp};
    for (int c = 1; c <= 3; ++c) {
        const int l = left_edges[c - 1];
        select_color(c);
        draw_box(l, 10, 90, 90);
        fill_box(l + 10, 20, 70, 70);
        blit(NULL, l + 20, 30, patterns[c - 1], 0, 0, 50, 50, BLIT_TILE);
    }
    blit(NULL, 330, 30, &comb, 0, 0, 50, 50, BLIT_TILE);
}

static void draw_fan(void) {
    for (int k = 0; k <= 95; k += 5) draw_line(410, 10, 510, 10 + k);
}

static void draw_text_lines(void) {
    select_color(3);
    set_font(12, 0);
    draw_string(30, 160, sample_text);
    set_font(16, 0);
    draw_string(30, 174, sample_text);
    set_font(24, 0);
    draw_string(30, 192, sample_text);
    set_font(12, FONT_ITALIC);
    draw_string(330, 120, sample_text);
    set_font(12, FONT_BOLD);
    draw_string(330, 140, sample_text);
    /* A light-grey copy three pixels right and down: the black line's shadow. */
    set_font(12, FONT_ITALIC | FONT_BOLD);
    select_color(1);
    draw_string(333, 163, sample_text);
    select_color(3);
    draw_string(330, 160, sample_text);
}

static int random_0_to_12(void) { return (int)(((unsigned)rand() & 0x7FFFFFFFu) % 13u); }

/* A white 12 x 12 raster with dark-grey dots scattered in a disc around (6, 6). */
static raster *make_dot_stamp(void) {
    raster *r = create_raster(12, 12, NULL);
    push_target(r);
    select_color(0);
    clear_target();
    for (int attempt = 0; attempt < 30; ++attempt) {
        const int a = random_0_to_12();
        const int b = random_0_to_12();
        if ((a - 6) * (a - 6) + (b - 6) * (b - 6) <= 35) plot_color(a, b, 2);
    }
    pop_target();
    return r;
}

/* Stamps r with white transparent along an outward spiral about (120, 120). */
static void stamp_spiral(raster *r) {
    int x = 20480, y = 20480; /* 80.0 in 8.8 fixed point */
    for (int n = 999; n >= 0; --n) {
        blit(NULL, x >> 8, y >> 8, r, 0, 0, 12, 12, BLIT_TRANSPARENT | 0);
        const int old_x = x;
        x = x + (y - 30720) / 32;
        y = y + (30720 - old_x) / 32;
    }
}

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    init_graphics();
    select_color(0);
    clear_target();
    draw_boxes_and_tiles();
    draw_fan();
    draw_text_lines();
    refresh_screen();
    wait_key(-1);

    raster *stamp = make_dot_stamp();
    stamp_spiral(stamp);
    refresh_screen();
    wait_key(-1);
    exit(0);
}
