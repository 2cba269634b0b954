/* script_child.c -- a whole program for the entry and VUR_SCRIPT tests: it
 * prints its arguments, shows a white screen with a black box at (10, 20) sized
 * 30 x 5, and prints the codes of two keys before it returns. */
#include <vur.h>

#include <stdio.h>

int main(int argc, char **argv) {
    printf("argc=%d", argc);
    for (int i = 1; i < argc; ++i) printf(" [%s]", argv[i]);
    printf(" end=%s\n", argv[argc] == 0 ? "null" : "set");
    fflush(stdout);
    init_graphics();
    select_color(0);
    clear_target();
    select_color(3);
    fill_box(10, 20, 30, 5);
    for (int i = 0; i < 2; ++i) {
        int code = wait_key(-1);
        printf("key=%d\n", code);
        fflush(stdout);
    }
    return 0;
}
