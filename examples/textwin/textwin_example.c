/* textwin_example.c -- a pop-up text window over a picture.
 *
 * Draws a picture over the whole screen and waits for a key; then opens a framed
 * text window that saves what lies under it, prints a long Shift_JIS text that
 * wraps from line to line and scrolls when the window is full, puts a small image
 * into the flow of the text and waits for a key; then closes the window, which
 * puts the picture back whole, waits for a key and ends.
 *
 * The window's left edge is deliberately not a multiple of 4: text windows work
 * at any x.
 */
#include <vur.h>

#include <stdlib.h>

/* Where the window lies (the example's test looks there). */
#define WINDOW_X 182
#define WINDOW_Y 36
#define WINDOW_WIDTH 276
#define WINDOW_HEIGHT 168

/* A 4 x 4 pattern of light and dark grey, one byte a row. */
static uint8_t weave_rows[] = {0x59, 0x95, 0x56, 0x65};
static raster weave = {0, 1, 4, 4, weave_rows};

/* The text, in Shift_JIS: Japanese and English, with line feeds. */
static const char first_text[] =
    "\x83\x65\x83L\x83X\x83g\x83\x45\x83\x42\x83\x93\x83h\x83\x45\x82\xcc\x97\xe1\x82\xc5\x82\xb7"
    "\x81\x42\x95\xb6\x8e\x9a\x82\xcd\x8d\xb6\x82\xa9\x82\xe7\x89\x45\x82\xd6\x97\xac\x82\xea\x81"
    "\x41\x8ds\x82\xaa\x82\xa2\x82\xc1\x82\xcf\x82\xa2\x82\xc9\x82\xc8\x82\xe9\x82\xc6\x8e\x9f\x82"
    "\xcc\x8ds\x82\xc9\x91\xb1\x82\xab\x82\xdc\x82\xb7\x81\x42\x91\x8b\x82\xcc\x89\xba\x82\xdc\x82"
    "\xc5\x8f\x91\x82\xad\x82\xc6\x81\x41\x93\xe0\x91\xa4\x82\xaa\x82\xbf\x82\xe5\x82\xa4\x82\xc7"
    "\x91\xab\x82\xe8\x82\xc8\x82\xa2\x95\xaa\x82\xbe\x82\xaf\x8f\xe3\x82\xd6\x83X\x83N\x83\x8d\x81"
    "[\x83\x8b\x82\xb5\x82\xdc\x82\xb7\x81\x42\x0aText flows from the cursor, line by line; a li"
    "ne is as high as the tallest thing on it. \x94\xbc\x8ap\x83J\x83i\x82\xe0\xb6\xc0\xb6\xc5\x82"
    "\xcc\x82\xe6\x82\xa4\x82\xc9\x8f\x91\x82\xaf\x82\xdc\x82\xb7\x81\x42\x0a\x91\xb1\x82\xaf\x82"
    "\xc4\x8f\x91\x82\xad\x82\xc6\x81\x41\x91\x8b\x82\xcd\x82\xa2\x82\xc1\x82\xcf\x82\xa2\x82\xc9"
    "\x82\xc8\x82\xe8\x81\x41\x82\xa2\x82\xbf\x82\xce\x82\xf1\x8f\xe3\x82\xcc\x8ds\x82\xa9\x82\xe7"
    "\x8f\x87\x82\xc9\x8c\xa9\x82\xa6\x82\xc8\x82\xad\x82\xc8\x82\xc1\x82\xc4\x82\xa2\x82\xab\x82"
    "\xdc\x82\xb7\x81\x42\x8ds\x82\xcc\x8d\x82\x82\xb3\x82\xcd\x81\x41\x82\xbb\x82\xcc\x8ds\x82\xc5"
    "\x82\xa2\x82\xbf\x82\xce\x82\xf1\x8d\x82\x82\xa2\x82\xe0\x82\xcc\x82\xcc\x8d\x82\x82\xb3\x82"
    "\xc5\x82\xb7\x81\x42\x0aLong lines wrap at the right edge of the inner area, and a double-b"
    "yte character that does not fit moves whole to the next line.\x0a";

static const char second_text[] =
    "\x8aG\x82\xcc\x8c\xe3\x82\xeb\x82\xcc\x95\xb6\x8e\x9a\x82\xcd\x81\x41\x82\xbb\x82\xcc\x8ds\x82"
    "\xcc\x8d\x82\x82\xb3\x82\xc5\x94w\x8ci\x82\xaa\x93h\x82\xe7\x82\xea\x82\xdc\x82\xb7\x81\x42"
    "\x0a\x91\x8b\x82\xf0\x95\xc2\x82\xb6\x82\xe9\x82\xc6\x81\x41\x8aJ\x82\xa2\x82\xbd\x82\xc6\x82"
    "\xab\x82\xc9\x95\xdb\x91\xb6\x82\xb5\x82\xbd\x94w\x8ci\x82\xaa\x8c\xb3\x82\xc9\x96\xdf\x82\xe8"
    "\x81\x41\x8aG\x82\xcd\x82\xe0\x82\xc6\x82\xcc\x82\xc6\x82\xa8\x82\xe8\x82\xc9\x82\xc8\x82\xe8"
    "\x82\xdc\x82\xb7\x81\x42\x89\xbd\x82\xa9\x83L\x81[\x82\xf0\x89\x9f\x82\xb7\x82\xc6\x91\x8b\x82"
    "\xf0\x95\xc2\x82\xb6\x82\xdc\x82\xb7\x81\x42";

static const char caption[] = "Vur text window example";

static void draw_picture(void) {
    blit(NULL, 0, 0, &weave, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, BLIT_TILE);
    for (int k = 0; k < 12; ++k) {
        select_color(1 + k % 3);
        fill_box(20 + 50 * k, 150 + (k % 4) * 12, 40, 40);
        select_color(3);
        draw_box(20 + 50 * k, 150 + (k % 4) * 12, 40, 40);
    }
    select_color(3);
    for (int k = 0; k <= 100; k += 5) draw_line(0, 0, 639, k);
    select_color(0);
    fill_box(8, 8, 200, 20);
    select_color(3);
    set_font(16, FONT_BOLD);
    draw_string(12, 10, caption);
}

/* A small picture to put into the text: a framed grey square with a cross. */
static raster *make_image(void) {
    raster *img = create_raster(28, 20, NULL);
    if (!img) return NULL;
    push_target(img);
    select_color(1);
    clear_target();
    select_color(3);
    draw_box(0, 0, 28, 20);
    draw_line(2, 2, 25, 17);
    draw_line(25, 2, 2, 17);
    select_color(2);
    fill_box(10, 7, 8, 6);
    pop_target();
    return img;
}

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    init_graphics();
    draw_picture();
    wait_key(-1);

    text_window *w = open_text_window(NULL, WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT,
                                      TW_SAVE_BACKGROUND | TW_MARGIN | TW_FRAME);
    if (!w) return 1;
    set_window_color(w, 0);
    clear_text_window(w);
    select_color(3);
    set_font(12, 0);
    print_in_window(w, first_text, 0);
    raster *img = make_image();
    if (img) {
        put_raster_in_window(w, img, 0, 0, -1, -1, 0);
        destroy_raster(img);
    }
    print_in_window(w, second_text, 0);
    wait_key(-1);

    close_text_window(w);
    wait_key(-1);
    exit(0);
}
