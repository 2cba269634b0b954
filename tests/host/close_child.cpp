// close_child.cpp -- a whole program for the closing test: it runs one kind of
// work (given by its first argument) and has its window closed after a delay
// (its second argument, in microseconds), as a user's click on the close button
// would.  Just before the close it writes one byte to descriptor 3, so that the
// parent can time how long the process takes to end.
#include <vur.h>

#include "host/close_child_work.h"

#include <stdlib.h>
#include <string.h>

namespace {

using namespace close_child_work;

void busy_drawing() {
    for (unsigned i = 0;; ++i) {
        select_color(int(i % 5));
        fill_box(int(i * 7 % 600), int(i * 3 % 200), 40, 30);
        draw_line(0, int(i % 240), 639, int((i * 11) % 240));
        if (i % 8 == 0) refresh_screen();
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) return 0;
    const char *mode = argv[1];
    close_after(atol(argv[2]), false);
    if (strcmp(mode, "early") == 0) {
        spin(argc > 3 ? atol(argv[3]) : 0); // the close often comes before init_graphics
        init_graphics();
        for (;;) wait_key(-1);
    }
    init_graphics();
    if (strcmp(mode, "wait") == 0)
        for (;;) wait_key(-1);
    if (strcmp(mode, "draw") == 0) busy_drawing();
    if (strcmp(mode, "malloc") == 0) busy_allocating();
    if (strcmp(mode, "printf") == 0) busy_printing();
    for (;;) wait_key(5); // timed waits, with the timer running at the close
}
