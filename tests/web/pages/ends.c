/* ends.c -- a page for the web tests of a program's ends: waits for keys; "r"
 * makes main return 5, "x" calls exit(3); the menu's Exit and the page's close
 * end it as on the desktop.  It prints "ready" first, and writes "atexit" from
 * an atexit handler, so a test can see that exit processing ran. */
#include <stdio.h>
#include <stdlib.h>

#include <vur.h>

static void at_exit(void) { puts("atexit"); }

int main(void) {
    atexit(at_exit);
    init_graphics();
    puts("ready");
    fflush(stdout);
    for (;;) {
        int code = wait_key(-1);
        if (code == 'r') return 5;
        if (code == 'x') exit(3);
    }
}
