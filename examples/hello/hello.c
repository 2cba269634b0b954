/* hello.c -- the smallest useful Vur application: a window with a title of its
 * own, some text, one button that reacts to clicks, and an end on any key.
 *
 * Build it against the installed package (see CMakeLists.txt beside it), or
 * with  cc hello.c $(pkg-config --cflags --static --libs vur). */
#include <vur.h>

#include <stdio.h>
#include <string.h>

/* Region codes share the input queue with key and character codes; codes from
 * 0x10000 up never meet either. */
#define HELLO_BUTTON 0x10001

/* The button, and the lamp beside it that each click turns on or off. */
enum { BUTTON_X = 16, BUTTON_Y = 96, BUTTON_W = 128, BUTTON_H = 32 };
enum { LAMP_X = 160, LAMP_Y = 96, LAMP_SIZE = 32 };
enum { STATUS_X = 208, STATUS_Y = 104 };

static void draw_button(void) {
    select_color(3);
    draw_box(BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H);
    draw_box(BUTTON_X + 2, BUTTON_Y + 2, BUTTON_W - 4, BUTTON_H - 4);
    set_font(16, FONT_BOLD);
    draw_string(BUTTON_X + 32, BUTTON_Y + 8, "Click me");
}

static void show_clicks(int clicks) {
    char status[64];
    /* The lamp: black after an odd number of clicks, white after an even one. */
    select_color(clicks % 2 ? 3 : 0);
    fill_box(LAMP_X + 2, LAMP_Y + 2, LAMP_SIZE - 4, LAMP_SIZE - 4);
    select_color(3);
    draw_box(LAMP_X, LAMP_Y, LAMP_SIZE, LAMP_SIZE);

    /* Clear the old status line before writing the new one. */
    select_color(0);
    fill_box(STATUS_X, STATUS_Y, SCREEN_WIDTH - STATUS_X, 16);
    select_color(3);
    set_font(16, 0);
    if (clicks > 0) {
        snprintf(status, sizeof status, "%d click%s, the last at (%d, %d)", clicks, clicks == 1 ? "" : "s",
                 (int)pointer_x, (int)pointer_y);
        draw_string(STATUS_X, STATUS_Y, status);
    }
}

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    /* Written before init_graphics, which gives it to the window. */
    strcpy(window_title, "Hello, Vur");
    init_graphics();
    /* The window shows only what has been presented since: clearing the whole
     * screen to white once makes all of it show. */
    select_color(0);
    clear_target();
    select_color(3);

    set_font(24, 0);
    /* "Hello" and "konnichiwa" in Shift_JIS. */
    draw_string(16, 16, "Hello, \x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd");
    set_font(16, FONT_ITALIC);
    draw_string(16, 56, "Click the button, or press any key to end.");

    draw_button();
    show_clicks(0);
    /* A button region: shown inverted while pressed, reports its code when the
     * button is released over it. */
    region *button = new_region(BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H, HELLO_BUTTON);
    if (button) attach_region(NULL, button);

    int clicks = 0;
    for (;;) {
        int code = wait_key(-1);
        if (code == HELLO_BUTTON)
            show_clicks(++clicks);
        else
            break; /* any key or character ends the program */
    }
    return 0;
}
