// e2e_support.h -- driving a Vur program in a real GTK window on an X display:
// starting it, reading what it prints, finding its window, real X input through
// xdotool, screenshots of the client area, and headless snapshots to compare with.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// RGB pixels, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    bool operator==(const Image &o) const { return width == o.width && height == o.height && rgb == o.rgb; }
    bool operator!=(const Image &o) const { return !(*this == o); }
};

// Whether the tests run on a Wayland display (run-under-sway.sh) rather than X.
bool on_wayland();
// What the display's wrapper found missing ("sway (Debian package sway)"), or empty.
std::string missing_tool();

// Where this build keeps the programs the tests run (compile definitions).
std::string keyprint_path();
std::string demo_path(); // empty when the demonstration is not built
std::string xhelper_path();
std::string plain_gtk_window_path();

// A running program with its standard output on a pipe.
struct Program {
    pid_t pid = -1;
    int out = -1;
    std::string pending; // read but not yet returned as a line
    int status = -1;     // exit status once reaped, -1 before
};

// Starts argv with these VAR=VALUE settings on top of the tests' environment:
// the GTK backend on X, GTK's plain input method, no accessibility bus, and a
// home in the tests' scratch (or the HOME given) with the desktop's folders in it.
Program start(const std::vector<std::string> &argv, const std::vector<std::string> &settings = {});
// The next line the program printed (without the newline); false when none came
// within timeout_ms or the program closed its output.
bool read_line(Program &p, std::string &line, int timeout_ms);
// Waits up to timeout_ms for the program to end: its exit status, or -1 (still
// running, then killed) or -2 (ended by a signal).
int wait_exit(Program &p, int timeout_ms);
void kill_program(Program &p);

// Runs a shell command; its standard output.  *status gets the exit status.
std::string shell(const std::string &command, int *status = nullptr);
// `s` as one word for the shell, in single quotes.
std::string quote(const std::string &s);

// The visible window of class MainClass, waiting up to 10 s for it; empty if none.
std::string find_main_window();
// The visible window titled exactly `title`, waiting up to timeout_ms; empty if none.
std::string find_window_by_title(const std::string &title, int timeout_ms);
// Waits up to timeout_ms until no visible window has that title; false if one still does.
bool wait_title_gone(const std::string &title, int timeout_ms);
bool window_exists(const std::string &window);
std::string window_title(const std::string &window);
// The desktop's scale factor: GDK_SCALE for the program under X, the output's
// scale under Wayland.  Returns the settings to start the program with.
std::vector<std::string> desktop_scale(int factor);
// Under X, gives these key symbols keys of their own (xhelper map-keysyms);
// Wayland's typing tool brings its own keymap.
void map_keysyms(const std::string &hex_keysyms);
void window_size(const std::string &window, int *width, int *height);
// Waits until the window's client area is 640*zoom x 240*zoom below its menu bar;
// returns the menu bar's height, or -1 on time-out.
int wait_client_area(const std::string &window, int zoom = 1);

// The keyboard's layout ("de", "fr", "jp", "us"): setxkbmap under X, the
// tests' keyboard's keymap on Wayland; false when it cannot be set.
bool keyboard_layout(const std::string &layout);
// Keyboard focus with --sync: keys reach a window only after it.
void focus(const std::string &window);
// xdotool key with these key names (xdotool's syntax: "shift+Prior").
void keys(const std::string &names);
// Presses (down) or releases the keys of these X key symbol names ("Left a"),
// leaving them so, as xdotool keydown and keyup do.
void hold_keys(const std::string &symbols, bool down);
void type_text(const std::string &utf8);
// Pointer, in the window's own coordinates.
void pointer_move(const std::string &window, int x, int y);
void pointer_button(bool down);
// Moves through these window positions in one burst, as fast as X takes them.
void pointer_moves(const std::string &window, const std::vector<std::pair<int, int>> &positions);
// A polite close, as a window manager's close button: WM_DELETE_WINDOW.
void close_window(const std::string &window);
bool pointer_grabbed();

// A rectangle of the window's pixels.
Image grab(const std::string &window, int x, int y, int width, int height);
// The screen part of the window (below the menu bar), in screen pixels.
Image grab_client(const std::string &window, int menu_height, int zoom = 1);
// The same for a screen shown from window pixel (left, top) at this zoom.
Image grab_picture(const std::string &window, int left, int top, int zoom);
// Waits up to timeout_ms for grab_client to equal `expected`; the last grab.
Image wait_for_picture(const std::string &window, int menu_height, const Image &expected, int timeout_ms, int zoom = 1);

Image read_png(const std::string &path);
int count_differences(const Image &a, const Image &b);

// A new empty directory for one test's files.
std::string scratch_directory();

// Codes as keyprint prints them: "code C X Y".
int code_of(const std::string &line);

} // namespace e2e
