// keyboard.cpp -- the key table (virtual-key code, scan code set 1, name) and
// the characters keys yield on a US layout.
#include "platform/core/keyboard.h"

#include "platform/win32.h"

#include <cstring>

namespace vur_platform {

namespace {

// Describes the keyboard through one constant table and works out which character a key press
// yields. Both lookups scan the table from the front and return pointers into it, so a result
// stays valid for the whole run and is not the caller's to free. The character calculation never
// consults the table: it works from the virtual-key code and modifiers alone, so a punctuation key
// added here would yield nothing until it is handled there too.
const key_info keys[] = {
    {"PageUp", VK_PRIOR, 0x49, true},     {"PageDown", VK_NEXT, 0x51, true},  {"End", VK_END, 0x4F, true},
    {"Home", VK_HOME, 0x47, true},        {"Left", VK_LEFT, 0x4B, true},      {"Up", VK_UP, 0x48, true},
    {"Right", VK_RIGHT, 0x4D, true},      {"Down", VK_DOWN, 0x50, true},      {"Insert", VK_INSERT, 0x52, true},
    {"Delete", VK_DELETE, 0x53, true},    {"Convert", VK_CONVERT, 0x79, false},
    {"Nonconvert", VK_NONCONVERT, 0x7B, false},
    {"F1", VK_F1, 0x3B, false},           {"F2", VK_F1 + 1, 0x3C, false},     {"F3", VK_F1 + 2, 0x3D, false},
    {"F4", VK_F1 + 3, 0x3E, false},       {"F5", VK_F1 + 4, 0x3F, false},     {"F6", VK_F1 + 5, 0x40, false},
    {"F7", VK_F1 + 6, 0x41, false},       {"F8", VK_F1 + 7, 0x42, false},     {"F9", VK_F1 + 8, 0x43, false},
    {"F10", VK_F10, 0x44, false},         {"F11", VK_F11, 0x57, false},       {"F12", VK_F12, 0x58, false},
    {"Return", VK_RETURN, 0x1C, false},   {"Tab", VK_TAB, 0x0F, false},       {"Escape", VK_ESCAPE, 0x01, false},
    {"BackSpace", VK_BACK, 0x0E, false},  {"Space", VK_SPACE, 0x39, false},   {"Shift", VK_SHIFT, 0x2A, false},
    {"Ctrl", VK_CONTROL, 0x1D, false},    {"CapsLock", VK_CAPITAL, 0x3A, false},
    {"Alt", VK_MENU, 0x38, false},
    {"a", 'A', 0x1E, false}, {"b", 'B', 0x30, false}, {"c", 'C', 0x2E, false}, {"d", 'D', 0x20, false},
    {"e", 'E', 0x12, false}, {"f", 'F', 0x21, false}, {"g", 'G', 0x22, false}, {"h", 'H', 0x23, false},
    {"i", 'I', 0x17, false}, {"j", 'J', 0x24, false}, {"k", 'K', 0x25, false}, {"l", 'L', 0x26, false},
    {"m", 'M', 0x32, false}, {"n", 'N', 0x31, false}, {"o", 'O', 0x18, false}, {"p", 'P', 0x19, false},
    {"q", 'Q', 0x10, false}, {"r", 'R', 0x13, false}, {"s", 'S', 0x1F, false}, {"t", 'T', 0x14, false},
    {"u", 'U', 0x16, false}, {"v", 'V', 0x2F, false}, {"w", 'W', 0x11, false}, {"x", 'X', 0x2D, false},
    {"y", 'Y', 0x15, false}, {"z", 'Z', 0x2C, false},
    {"1", '1', 0x02, false}, {"2", '2', 0x03, false}, {"3", '3', 0x04, false}, {"4", '4', 0x05, false},
    {"5", '5', 0x06, false}, {"6", '6', 0x07, false}, {"7", '7', 0x08, false}, {"8", '8', 0x09, false},
    {"9", '9', 0x0A, false}, {"0", '0', 0x0B, false},
};

// Indexed by digit value, so the character for Shift+0 comes first: '2' - '0' is 2, which picks
// '@'.
const char shifted_digits[] = ")!@#$%^&*("; // Shift+0 .. Shift+9

} // namespace

const key_info *key_table(size_t *count) {
    // Taken from the array itself, so it follows added rows; a caller that doesn't need the number
    // may pass null.
    if (count) *count = sizeof keys / sizeof keys[0];
    return keys;
}

const key_info *find_key_by_name(const char *name) {
    if (!name) return nullptr;
    for (const key_info &k : keys)
        if (strcmp(k.name, name) == 0) return &k;
    return nullptr;
}

// Letters are stored under their upper-case code: 'A' finds the row named "a", while 'a' (0x61)
// matches no row.
const key_info *find_key_by_vk(unsigned vk) {
    for (const key_info &k : keys)
        if (k.vk == vk) return &k;
    return nullptr;
}

int key_chars(unsigned vk, bool shift, bool ctrl, bool caps_lock, unsigned char out[2]) {
    // -1 stands for "no character" and survives every path that assigns nothing.
    int c = -1;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl wins over Shift and Caps Lock: Ctrl+C gives 'C' - 'A' + 1 = 3. Otherwise Shift and
        // Caps Lock cancel out, so both together give lower case.
        if (ctrl)
            c = int(vk - 'A' + 1);
        else
            c = int((shift != caps_lock) ? vk : vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        // With Ctrl held a digit yields nothing.
        if (!ctrl) c = shift ? shifted_digits[vk - '0'] : int(vk);
    } else {
        // Shift and Caps Lock make no difference to these keys; arrows, function keys and unknown
        // codes fall to the default.
        switch (vk) {
        case VK_RETURN: c = ctrl ? 10 : 13; break;
        case VK_BACK: c = ctrl ? 127 : 8; break;
        case VK_ESCAPE: c = 27; break;
        case VK_TAB: c = ctrl ? -1 : 9; break;
        case VK_SPACE: c = ' '; break;
        default: break;
        }
    }
    // out is left untouched here, so callers must check the returned count; no terminator is
    // written on success either.
    if (c < 0) return 0;
    out[0] = static_cast<unsigned char>(c);
    return 1;
}

} // namespace vur_platform
