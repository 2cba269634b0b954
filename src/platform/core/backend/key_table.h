// key_table.h -- the one place for what a key is and what it yields: the table of
// keys the layer knows (virtual-key code, PC scan code of set 1, name) and the
// characters keys give, control characters included.
//
// Both display backends use it: the headless backend names its keys from the
// table and takes their characters from key_chars; the GTK backend maps GDK key
// values to a virtual key and takes the scan code and the control characters
// from here.  So a program sees the same codes on both.
#pragma once

#include <cstddef>

namespace vur_platform {

struct key_info {
    const char *name; // as a script names it ("PageUp", "F1", "a", "0", "[", "Return"),
                      // or null for a key that scripts do not name
    unsigned vk;      // virtual-key code
    unsigned scan;    // scan code set 1, without the E0 prefix
    bool extended;    // an E0 key (arrow and editing block, right Ctrl and Alt)
    bool twin;        // the second key with this virtual key: a keypad twin of an
                      // E0 key, keypad Enter, the right-hand Shift, Ctrl or Alt
};

// Every key of the table, and their number.
const key_info *key_table(size_t *count);
// The key of that name (exact, case-sensitive: "a" is the A key, "A" is unknown),
// or null.
const key_info *find_key_by_name(const char *name);
// The key with that virtual-key code (its twin when `twin`; no twin: the key
// itself), or null.
const key_info *find_key_by_vk(unsigned vk, bool twin = false);

// The character a key gives by the control rule: Return 13 (with Ctrl 10),
// BackSpace 8 (with Ctrl 127), Escape 27, Tab 9 (with Ctrl none), and with Ctrl
// held: Space 32, a letter key A to Z 1 to 26 (with or without Shift), and by the
// character the key types (on the keyboard's layout, Shift applied; 0 for none):
// a letter 1 to 26, @ 0, [ 27, \ 28, ] 29, ^ 30, _ 31.  On a US layout Ctrl+Shift+2, 6 and minus are @, ^ and _; Ctrl+Shift+[
// types { and gives nothing.  -1 when the rule gives no character: the key then
// yields its printable character, or nothing while Ctrl is held.
int control_character(unsigned vk, unsigned character, bool ctrl);

// The code-page-932 bytes (here always ASCII, at most one) that the key yields
// with this modifier state on a US layout: the control rule above, else the
// key's printable character; caps_lock makes letters upper-case (Shift then
// lower-case).  Returns the number of bytes written to out (0 or 1).
int key_chars(unsigned vk, bool shift, bool ctrl, bool caps_lock, unsigned char out[2]);

} // namespace vur_platform
