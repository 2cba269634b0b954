// headless.h -- the test interface of the headless display backend.
//
// Tests run the real host and layer with no display: they start WinMain with
// vur_headless::run, drive it from a thread of their own (inject keys, text, pointer
// presses, menu commands, close the window), wait until the application is idle
// and read back what the window shows.  The script player (platform/script)
// drives whole programs through the same calls for VUR_SCRIPT.
//
// A test program that runs the host defines the application entry once, with
//     VUR_HEADLESS_APP_ENTRY()
// at file scope: it defines vur_app_main (what the application thread calls) to
// call the function given to vur_headless::run.  Each ctest case runs in its own process, so
// run is called at most once per process.
//
// All functions may be called from any thread; those that act on "the window"
// act on the most recent top-level window that is not destroyed (the host's main
// window) and do nothing when there is none.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vur_headless {

using app_entry = int (*)(int argc, char **argv);

// Runs WinMain(instance, NULL, command text, SW_SHOWDEFAULT) on the calling thread
// (which becomes the window thread) with `driver` on a thread of its own, started
// first; returns WinMain's result once both have finished.  `app_main` is what
// vur_app_main calls (see VUR_HEADLESS_APP_ENTRY).  command_text is copied into a
// writable buffer.  When WinMain returns every wait below ends at once (false),
// so a driver never hangs on a window that is gone.  The headless backend is used
// whatever VUR_BACKEND says.
int run(app_entry app_main, const char *command_text, std::function<void()> driver);

// What VUR_HEADLESS_APP_ENTRY's vur_app_main calls: the app_main given to run (0
// when there is none).
int call_app_main(int argc, char **argv);

// ---- waiting ---------------------------------------------------------------
// Until a top-level window exists and is shown.
bool wait_window(int timeout_ms = 10000);
// Until the application is idle: every thread made with CreateThread that still
// runs is blocked in SleepConditionVariableCS (waiting for input), the window
// thread is waiting for events with no message posted or sent, and no window has
// anything left to paint.  false on time-out or when the window is gone.
bool wait_idle(int timeout_ms = 10000);
// Until the window thread has handled every message posted or sent to it and
// waits for events again (the application thread may still be busy).
bool wait_input_handled(int timeout_ms = 10000);
// Until the window has been destroyed (or WinMain has returned).
bool wait_closed(int timeout_ms = 10000);

// ---- input -----------------------------------------------------------------
struct modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
// A key press and release, by virtual-key code, with the modifier keys pressed
// around it as on a keyboard; the key yields its character (key_table.h,
// key_chars) or none.  false when the layer does not know the key.
bool key(unsigned vk, modifiers mods = {});
// The same by script name with prefixes: "PageUp", "Shift+Tab", "Ctrl+Shift+a",
// "CapsLock" (toggles the letters' case as a keyboard does).  false for a name
// the script does not know.
bool key(const std::string &name);
// Only the key-down (auto-repeat: call it again) or only the key-up.
bool key_down(unsigned vk, modifiers mods = {});
bool key_up(unsigned vk, modifiers mods = {});
// Typed text: each character as WM_CHAR bytes in code page 932 (two for a
// double-byte character).  A character with no CP932 form arrives as '?', as
// utf8_to_sjis converts it; returns the number of such characters.
int text(const std::string &utf8);
// Left button, client coordinates.
void press(int x, int y);
void move(int x, int y);
void release(int x, int y);
void click(int x, int y); // press and release
// The close button (WM_CLOSE) and a menu item (WM_COMMAND).
void close();
void menu(int id);
// The window loses the keyboard focus: the keys held then read as released.
void focus_out();

// ---- the clock -------------------------------------------------------------
// From use_virtual_clock on, the program's clock, timers and timed waits follow
// a clock that starts at 0 and moves only with set_clock (forward only), which
// lets the timers due by then fire.  clock_now is that clock (or the monotonic
// one before); next_timer_due the earliest time a timer is due (false: none).
void use_virtual_clock();
void set_clock(uint64_t ms);
uint64_t clock_now();
// The monotonic clock, whatever the program's clock is.
uint64_t steady_now();
bool next_timer_due(uint64_t *due);

// ---- message boxes ---------------------------------------------------------
struct message_box_record {
    std::string caption; // UTF-8
    std::string text;    // UTF-8
    int result;          // IDOK once answered, 0 while open
};
// By default every box is answered with OK at once (caption and text go to
// standard error).  With manual answers a box stays open until answer_message_box.
void set_manual_message_boxes(bool manual);
// Every box shown so far, oldest first.
std::vector<message_box_record> message_boxes();
// Until at least `count` boxes have been shown.
bool wait_message_boxes(size_t count, int timeout_ms = 10000);
// Answers the open box (manual mode), the newest one when a box was opened over
// another; false when none is open.
bool answer_message_box(int result = IDOK);

// ---- what the window shows -------------------------------------------------
struct picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row by row
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The grey level of a grey pixel (its blue byte).
    uint8_t grey(int x, int y) const { return uint8_t(at(x, y) & 0xff); }
};
// A copy of the client surface (empty when there is no window).
picture client_area();
std::string title(); // UTF-8
int client_width();
int client_height();
bool window_visible();
// The menu bar as the window was given it: one entry per item, with its popup's
// text ("&Program"), its id (0 for a separator) and its text ("&Restart", "" for
// a separator).
struct menu_entry {
    std::string popup;
    int id;
    std::string text;
};
std::vector<menu_entry> menu_entries();
bool pointer_grabbed();
// The window's outer rectangle (as GetWindowRect reports it).
RECT window_rect();

// ---- input method ----------------------------------------------------------
// Whether windows created from now on have an input context (default: none, as
// with no input method installed), and the open status of the window's one.
void set_input_method_available(bool available);
bool input_method_open();
// The text cursor the window last gave its input method (client pixels, right
// and bottom exclusive); false while it is at the default place (the bottom-left
// corner), as before any was given.
bool input_method_cursor(RECT *cursor);

} // namespace vur_headless

#define VUR_HEADLESS_APP_ENTRY()                                                                                       \
    extern "C" int vur_app_main(int argc, char **argv) { return vur_headless::call_app_main(argc, argv); }
