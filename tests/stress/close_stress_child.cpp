// close_stress_child.cpp -- a whole program whose window is closed at a random
// moment while it does one kind of work, named by its first argument; the second
// is the delay before the close in microseconds, the third a spin before
// init_graphics for the "early" kind.  Just before the close it writes one byte to
// descriptor 3, so that the parent can time how long the process takes to end.
//
// Kinds: wait, timed (waits of half a second), draw, text (text windows with real
// glyphs), regions (building and releasing click regions while the pointer
// clicks), input (keys and clicks pour in while the application draws and
// takes them), exit (closed by the menu's Exit instead of the close button),
// return (main returns while drawing), malloc, printf, early (the close may come
// before init_graphics).  A window under an open message box takes no input, the
// close button included, so no kind leaves a box open.
#include <vur.h>

#include "host/close_child_work.h"
#include "platform/headless/headless.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace close_child_work;

// Input from a thread of its own until the close: keys, characters and clicks,
// thousands a second, but paced: the window thread's message queue holds 1024
// messages and drops what comes beyond, and a close dropped that way would never
// come.
void pour_input() {
    start_detached([] {
        for (unsigned i = 0; !closing; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            switch (i % 4) {
            case 0: vur_headless::key("PageUp"); break;
            case 1: vur_headless::text("a\xe3\x81\x82"); break;
            case 2: vur_headless::click(int(i * 7 % 640), int(i * 3 % 240)); break;
            default: vur_headless::move(int(i % 640), 100); break;
            }
        }
    });
}

[[noreturn]] void busy_drawing() {
    for (unsigned i = 0;; ++i) {
        select_color(int(i % 5));
        fill_box(int(i * 7 % 600), int(i * 3 % 200), 40, 30);
        draw_line(0, int(i % 240), 639, int((i * 11) % 240));
        blit(nullptr, int(i % 300), int(i % 100), nullptr, 0, 0, 200, 100, BLIT_TILE);
        if (i % 8 == 0) refresh_screen();
    }
}

[[noreturn]] void busy_writing_text() {
    for (unsigned i = 0;; ++i) {
        set_font(12 + int(i % 3) * 6, int(i % 4));
        text_window *w = open_text_window(nullptr, int(i * 4 % 400), int(i % 100), 200, 100,
                                          TW_SAVE_BACKGROUND | TW_MARGIN | TW_FRAME);
        clear_text_window(w);
        print_in_window(w, "Vur \x82\xD3\x82\xA7\x82\xF1\x82\xC6 \x8E\x9A\x91\xCC text that flows and scrolls\n", 0);
        draw_string(10, 200, "\x83\x74\x83\x48\x83\x93\x83\x67");
        refresh_screen();
        close_text_window(w);
    }
}

[[noreturn]] void busy_with_regions() {
    pour_input();
    for (unsigned i = 0;; ++i) {
        region *parent = new_region_ex(int(i % 600), int(i % 200), 40, 40, 1 + int(i % 100), 2, 3);
        attach_region(nullptr, parent);
        for (int k = 0; k < 4; ++k) attach_region(parent, new_region(k * 5, k * 5, 8, 8, 10 + k));
        wait_key(0);
        detach_region(parent, 1);
        if (i % 50 == 0) {
            detach_region(region_root, 1); // the old tree is reused, not left behind
            reset_regions();
        }
    }
}

[[noreturn]] void busy_taking_input() {
    pour_input();
    for (unsigned i = 0;; ++i) {
        if (wait_key(i % 3 == 0 ? 1 : 0) > 0) fill_box(int(i % 600), 10, 20, 20);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) return 0;
    const std::string kind = argv[1];
    const long delay_us = atol(argv[2]);
    if (kind == "return") {
        init_graphics();
        auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(delay_us);
        for (unsigned i = 0; std::chrono::steady_clock::now() < end; ++i) fill_box(int(i % 600), 5, 30, 30);
        mark_the_close();
        return 0;
    }
    close_after(delay_us, kind == "exit");
    if (kind == "early") spin(argc > 3 ? atol(argv[3]) : 0);
    snprintf(about_text, sizeof about_text, "close stress");
    init_graphics();
    if (kind == "draw") busy_drawing();
    if (kind == "text") busy_writing_text();
    if (kind == "regions") busy_with_regions();
    if (kind == "input") busy_taking_input();
    if (kind == "malloc") busy_allocating();
    if (kind == "printf") busy_printing();
    for (;;) wait_key(kind == "timed" ? 5 : -1);
}
