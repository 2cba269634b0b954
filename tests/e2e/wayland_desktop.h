// wayland_desktop.h -- what the end-to-end support does under a headless sway
// instead of X (see wayland_desktop.cpp); e2e_support.cpp calls it when the
// tests run on Wayland.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace wayland {

// A toplevel in sway's tree: its container id, title and place in the layout.
struct View {
    std::string id;
    std::string title;
    int pid = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool focused = false;
};

std::vector<View> views();
bool view(const std::string &id, View *out);
// Runs sway commands (";"-separated).
void command(const std::string &commands);
// The wtype arguments for xdotool-style chords ("ctrl+shift+Prior space").
std::string wtype_keys(const std::string &names);
void keys(const std::string &names);
// Presses (or releases) the keys of these X key symbol names, leaving them so;
// false without the tests' keyboard.
bool hold_keys(const std::string &symbols, bool down);
// The keyboard's layout ("de"), as setxkbmap sets an X server's; false when the
// typing tool cannot take it.
bool set_layout(const std::string &layout);
void type_text(const std::string &utf8);
// Positions in window pixels, as under X (divided by the output's scale).
void pointer_move(const std::string &window, int x, int y);
void pointer_moves(const std::string &window, const std::vector<std::pair<int, int>> &positions);
void pointer_button(bool down);
// A rectangle of window pixels as a binary PPM.
std::string grab_ppm(const std::string &window, int x, int y, int width, int height);
// The output's scale factor (the desktop's, as GDK_SCALE is under X).
void set_output_scale(int factor);
int output_scale();

} // namespace wayland
} // namespace e2e
