/* keyprint.c -- an application for the end-to-end tests: prints every code that
 * wait_key returns, one per line, and flushes, so that a test driving the real
 * window with X input can read what the application received.
 *
 * Lines:  "code C X Y"   C the code (decimal), X Y pointer_x and pointer_y
 *         "ime N"        ime_is_open() at the start of main and after each toggle
 *         "box N"        debug_message's result, after F8 showed one
 * Screen: a button region (up code 700) at (100, 60, 80 x 40), light grey, and a
 * region with down, move and up codes (701, 702, 703) at (300, 60, 80 x 40),
 * dark grey, on white.
 * Arguments (any order):
 *   ime    F9 toggles the input method (toggle_ime) and prints its status
 *   box    F8 shows a message box from the application thread (debug_message)
 *   clickbox  so does a click on the button (for a box opened while an input
 *          method composes, which takes F8 for itself)
 *   return main returns after printing an Escape (27)
 *   busy   never idles: draws boxes continually between waits of a tenth of a second
 *   textwin  writes "> " into a text window at (200, 100, 300 x 100) with a
 *          margin (so its cursor starts at screen pixel 216, 104 and the line is
 *          12 high) and then every character it receives, a double-byte one as
 *          one character
 *   number first prints "number 1.5" with printf's %.1f, as the C library's
 *          locale formats it
 *   held   a '?' prints "held L R A E" instead of its code: key_is_down of
 *          KEY_LEFT, KEY_RIGHT, 'a' and KEY_ENTER (1 or 0)
 *   timed  F7 waits with wait_key_ms(300) and prints "timed R MS": what it
 *          returned and the milliseconds of clock_ms the wait took
 * With KEYPRINT_JOURNAL=FILE in the environment it also writes "started" to
 * that file at the start, through a stream it never flushes or closes: the
 * line is in the file only when the process ends through exit processing.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vur.h>

enum {
    BUTTON_CODE = 700,
    DOWN_CODE = 701,
    MOVE_CODE = 702,
    UP_CODE = 703,
    F7_CODE = 0x4100,
    F8_CODE = 0x4200,
    F9_CODE = 0x4300
};

static int has_argument(int argc, char **argv, const char *word) {
    for (int i = 1; i < argc; i++) {
        if (argv[i] && strcmp(argv[i], word) == 0) return 1;
    }
    return 0;
}

static void draw_regions(void) {
    select_color(0);
    clear_target();
    select_color(1);
    fill_box(100, 60, 80, 40);
    attach_region(NULL, new_region(100, 60, 80, 40, BUTTON_CODE));
    select_color(2);
    fill_box(300, 60, 80, 40);
    attach_region(NULL, new_region_ex(300, 60, 80, 40, DOWN_CODE, MOVE_CODE, UP_CODE));
    select_color(3);
}

/* Writes the character whose code arrived into the window; a lead byte waits
 * for its trail byte. */
static void echo_code(text_window *w, int code) {
    static char pending[3];
    if (code < 0x20 || code > 0xFF) return;
    if (pending[0]) {
        pending[1] = (char)code;
        print_in_window(w, pending, 0);
        pending[0] = 0;
    } else if ((code >= 0x81 && code <= 0x9F) || (code >= 0xE0 && code <= 0xFC)) {
        pending[0] = (char)code;
    } else {
        char one[2] = {(char)code, 0};
        print_in_window(w, one, 0);
    }
}

static void busy_loop(void) {
    for (;;) {
        for (int i = 0; i < 200; i++) {
            select_color(rand() % 5);
            fill_box(rand() % 600, rand() % 200, 1 + rand() % 40, 1 + rand() % 40);
        }
        refresh_screen();
        wait_key(1);
    }
}

int main(int argc, char **argv) {
    int ime = has_argument(argc, argv, "ime");
    int box = has_argument(argc, argv, "box");
    int click_box = has_argument(argc, argv, "clickbox");
    int returns = has_argument(argc, argv, "return");
    int held = has_argument(argc, argv, "held");
    int timed = has_argument(argc, argv, "timed");
    strcpy(window_title, "keyprint");
    /* "The key printer" followed by the Shift_JIS for a Japanese word (kii). */
    strcpy(about_text, "The key printer \x83\x4c\x81\x5b");
    /* Read before anything else: the status is the input method's from the start. */
    int ime_at_start = ime_is_open();
    const char *journal_path = getenv("KEYPRINT_JOURNAL");
    FILE *journal = journal_path ? fopen(journal_path, "w") : NULL;
    if (journal) fprintf(journal, "started\n");
    init_graphics();
    draw_regions();
    if (has_argument(argc, argv, "busy")) busy_loop();
    if (has_argument(argc, argv, "number")) printf("number %.1f\n", 1.5);
    text_window *echo = NULL;
    if (has_argument(argc, argv, "textwin")) {
        set_font(12, 0);
        echo = open_text_window(NULL, 200, 100, 300, 100, TW_MARGIN | TW_FRAME);
        clear_text_window(echo);
        print_in_window(echo, "> ", 0);
    }
    printf("ime %d\n", ime_at_start);
    fflush(stdout);
    for (;;) {
        int code = wait_key(-1);
        if (ime && code == F9_CODE) {
            toggle_ime();
            printf("ime %d\n", ime_is_open());
        } else if (held && code == '?') {
            printf("held %d %d %d %d\n", key_is_down(KEY_LEFT), key_is_down(KEY_RIGHT), key_is_down('a'),
                   key_is_down(KEY_ENTER));
        } else if (timed && code == F7_CODE) {
            int64_t began = clock_ms();
            int result = wait_key_ms(300);
            printf("timed %d %d\n", result, (int)(clock_ms() - began));
        } else if ((box && code == F8_CODE) || (click_box && code == BUTTON_CODE)) {
            printf("box %d\n", debug_message("Asked by the application"));
        } else {
            printf("code %d %d %d\n", code, (int)pointer_x, (int)pointer_y);
            if (echo) echo_code(echo, code);
        }
        fflush(stdout);
        if (returns && code == 27) return 0;
    }
}
