// keyboard.h -- the keys the layer knows: virtual-key code, PC scan code (set 1)
// and name, and the character a key yields on a US layout.
//
// Backends use it to turn their own key values into key_event records
// (backend.h); the headless script names its keys with `name`.
#pragma once

#include <cstddef>

namespace vur_platform {

struct key_info {
    const char *name; // as a script names it: "PageUp", "F1", "a", "0", "Return" ...
    unsigned vk;      // virtual-key code
    unsigned scan;    // scan code set 1, without the E0 prefix
    bool extended;    // an E0 key (arrow and editing block)
};

// Every key of the table, and their number.
const key_info *key_table(size_t *count);
// The key of that name (exact, case-sensitive: "a" is the A key, "A" is unknown),
// or null.
const key_info *find_key_by_name(const char *name);
// The key with that virtual-key code, or null.
const key_info *find_key_by_vk(unsigned vk);

// The code-page-932 bytes (here always ASCII, at most one) that the key yields
// with this modifier state on a US layout; caps_lock makes letters upper-case
// (Shift then lower-case).  Returns the number of bytes written to out (0 or 1).
int key_chars(unsigned vk, bool shift, bool ctrl, bool caps_lock, unsigned char out[2]);

} // namespace vur_platform
