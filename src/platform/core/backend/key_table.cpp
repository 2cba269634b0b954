// key_table.cpp -- the key table (virtual-key code, scan code set 1, name) and
// the characters keys yield: the control rule and a US layout's printable keys.
#include "platform/core/backend/key_table.h"

#include "platform/win32.h"

#include <cstring>

namespace vur_platform {

namespace {

// Serves lookups from one constant array of key rows and works out which character a key gives.
// The find functions scan the rows from the top and return pointers into the array, which lasts as
// long as the program. key_chars joins two sources: it asks printable_character for the US
// layout's character, passes that to control_character, and falls back to the printable one only
// without Ctrl. VkKeyScanA goes the other way by trying key_chars on the named rows until one
// yields the wanted byte. Row order therefore matters: where several rows would match, the earlier
// one wins.
const key_info keys[] = {
    {"PageUp", VK_PRIOR, 0x49, true, false},
    {"PageDown", VK_NEXT, 0x51, true, false},
    {"End", VK_END, 0x4F, true, false},
    {"Home", VK_HOME, 0x47, true, false},
    {"Left", VK_LEFT, 0x4B, true, false},
    {"Up", VK_UP, 0x48, true, false},
    {"Right", VK_RIGHT, 0x4D, true, false},
    {"Down", VK_DOWN, 0x50, true, false},
    {"Insert", VK_INSERT, 0x52, true, false},
    {"Delete", VK_DELETE, 0x53, true, false},
    {"Convert", VK_CONVERT, 0x79, false, false},
    {"Nonconvert", VK_NONCONVERT, 0x7B, false, false},
    {"F1", VK_F1, 0x3B, false, false},
    {"F2", VK_F1 + 1, 0x3C, false, false},
    {"F3", VK_F1 + 2, 0x3D, false, false},
    {"F4", VK_F1 + 3, 0x3E, false, false},
    {"F5", VK_F1 + 4, 0x3F, false, false},
    {"F6", VK_F1 + 5, 0x40, false, false},
    {"F7", VK_F1 + 6, 0x41, false, false},
    {"F8", VK_F1 + 7, 0x42, false, false},
    {"F9", VK_F1 + 8, 0x43, false, false},
    {"F10", VK_F10, 0x44, false, false},
    {"F11", VK_F11, 0x57, false, false},
    {"F12", VK_F12, 0x58, false, false},
    {"Return", VK_RETURN, 0x1C, false, false},
    {"Tab", VK_TAB, 0x0F, false, false},
    {"Escape", VK_ESCAPE, 0x01, false, false},
    {"BackSpace", VK_BACK, 0x0E, false, false},
    {"Space", VK_SPACE, 0x39, false, false},
    {"Shift", VK_SHIFT, 0x2A, false, false},
    {"Ctrl", VK_CONTROL, 0x1D, false, false},
    {"CapsLock", VK_CAPITAL, 0x3A, false, false},
    {"Alt", VK_MENU, 0x38, false, false},
    {"a", 'A', 0x1E, false, false},
    {"b", 'B', 0x30, false, false},
    {"c", 'C', 0x2E, false, false},
    {"d", 'D', 0x20, false, false},
    {"e", 'E', 0x12, false, false},
    {"f", 'F', 0x21, false, false},
    {"g", 'G', 0x22, false, false},
    {"h", 'H', 0x23, false, false},
    {"i", 'I', 0x17, false, false},
    {"j", 'J', 0x24, false, false},
    {"k", 'K', 0x25, false, false},
    {"l", 'L', 0x26, false, false},
    {"m", 'M', 0x32, false, false},
    {"n", 'N', 0x31, false, false},
    {"o", 'O', 0x18, false, false},
    {"p", 'P', 0x19, false, false},
    {"q", 'Q', 0x10, false, false},
    {"r", 'R', 0x13, false, false},
    {"s", 'S', 0x1F, false, false},
    {"t", 'T', 0x14, false, false},
    {"u", 'U', 0x16, false, false},
    {"v", 'V', 0x2F, false, false},
    {"w", 'W', 0x11, false, false},
    {"x", 'X', 0x2D, false, false},
    {"y", 'Y', 0x15, false, false},
    {"z", 'Z', 0x2C, false, false},
    {"1", '1', 0x02, false, false},
    {"2", '2', 0x03, false, false},
    {"3", '3', 0x04, false, false},
    {"4", '4', 0x05, false, false},
    {"5", '5', 0x06, false, false},
    {"6", '6', 0x07, false, false},
    {"7", '7', 0x08, false, false},
    {"8", '8', 0x09, false, false},
    {"9", '9', 0x0A, false, false},
    {"0", '0', 0x0B, false, false},
    {"-", VK_OEM_MINUS, 0x0C, false, false},
    {"[", VK_OEM_4, 0x1A, false, false},
    {"]", VK_OEM_6, 0x1B, false, false},
    {"\\", VK_OEM_5, 0x2B, false, false},
    // Keys that scripts do not name; the GTK backend meets them.
    {nullptr, VK_PRIOR, 0x49, false, true},
    {nullptr, VK_NEXT, 0x51, false, true},
    {nullptr, VK_END, 0x4F, false, true},
    {nullptr, VK_HOME, 0x47, false, true},
    {nullptr, VK_LEFT, 0x4B, false, true},
    {nullptr, VK_UP, 0x48, false, true},
    {nullptr, VK_RIGHT, 0x4D, false, true},
    {nullptr, VK_DOWN, 0x50, false, true},
    {nullptr, VK_INSERT, 0x52, false, true},
    {nullptr, VK_DELETE, 0x53, false, true},
    {nullptr, VK_RETURN, 0x1C, true, true}, // keypad Enter
    {nullptr, VK_SHIFT, 0x36, false, true},
    {nullptr, VK_CONTROL, 0x1D, true, true},
    {nullptr, VK_MENU, 0x38, true, true},
    {nullptr, VK_CLEAR, 0x4C, false, false}, // keypad 5 without Num Lock
    {nullptr, VK_NUMLOCK, 0x45, false, false},
    {nullptr, VK_SCROLL, 0x46, false, false},
    {nullptr, VK_PAUSE, 0x45, false, false},
    {nullptr, VK_NUMPAD0, 0x52, false, false},
    {nullptr, VK_NUMPAD0 + 1, 0x4F, false, false},
    {nullptr, VK_NUMPAD0 + 2, 0x50, false, false},
    {nullptr, VK_NUMPAD0 + 3, 0x51, false, false},
    {nullptr, VK_NUMPAD0 + 4, 0x4B, false, false},
    {nullptr, VK_NUMPAD0 + 5, 0x4C, false, false},
    {nullptr, VK_NUMPAD0 + 6, 0x4D, false, false},
    {nullptr, VK_NUMPAD0 + 7, 0x47, false, false},
    {nullptr, VK_NUMPAD0 + 8, 0x48, false, false},
    {nullptr, VK_NUMPAD0 + 9, 0x49, false, false},
    {nullptr, VK_MULTIPLY, 0x37, false, false},
    {nullptr, VK_ADD, 0x4E, false, false},
    {nullptr, VK_SUBTRACT, 0x4A, false, false},
    {nullptr, VK_DECIMAL, 0x53, false, false},
    {nullptr, VK_DIVIDE, 0x35, true, false},
};

// Indexed by vk - '0', so it starts with the character of Shift+0, not Shift+1: '2' gives index 2,
// '@'.
const char shifted_digits[] = ")!@#$%^&*("; // Shift+0 .. Shift+9

// The printable character of a key on a US layout, or -1.
int printable_character(unsigned vk, bool shift, bool caps_lock) {
    // Shift and Caps Lock cancel each other: with both on, 'A' (65) becomes 65 - 65 + 97 = 97,
    // 'a'. Digits and punctuation below look at Shift alone.
    if (vk >= 'A' && vk <= 'Z') return int((shift != caps_lock) ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? shifted_digits[vk - '0'] : int(vk);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    // The keypad's digits and operators end here too, as their virtual-key codes differ from
    // '0'..'9', so key_chars yields nothing for them.
    default: return -1;
    }
}

} // namespace

// The count includes the rows whose name is null, so a caller must test name before using it as a
// string. A null count is accepted.
const key_info *key_table(size_t *count) {
    if (count) *count = sizeof keys / sizeof keys[0];
    return keys;
}

const key_info *find_key_by_name(const char *name) {
    if (!name) return nullptr;
    // Unnamed rows must be skipped before strcmp, which cannot take a null pointer.
    for (const key_info &k : keys)
        if (k.name && strcmp(k.name, name) == 0) return &k;
    return nullptr;
}

const key_info *find_key_by_vk(unsigned vk, bool twin) {
    const key_info *first = nullptr;
    for (const key_info &k : keys) {
        if (k.vk != vk) continue;
        if (k.twin == twin) return &k;
        // Kept in case no row has the wanted twin flag: 'A' with twin set still finds the ordinary
        // A key, while VK_SHIFT with twin set finds scan code 0x36 instead of 0x2A.
        if (!first) first = &k;
    }
    return first;
}

// The keys in the switch are settled by virtual key alone, whatever character is passed. 0 is a
// real result (Ctrl with '@'), so callers must test for a negative value, not for zero.
int control_character(unsigned vk, unsigned character, bool ctrl) {
    switch (vk) {
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_ESCAPE: return 27;
    case VK_TAB: return ctrl ? -1 : 9;
    // Without Ctrl, Space is left to the printable path in key_chars, which gives the same 32.
    case VK_SPACE: return ctrl ? ' ' : -1;
    default: break;
    }
    if (!ctrl) return -1;
    if (vk >= 'A' && vk <= 'Z') return int(vk - 'A' + 1); // the letter keys, also Shift+Ctrl
    // Reached when a key whose virtual key is not a letter types one. Upper-case letters fall into
    // the mask below: 'A' is 0x41 and gives 1, '[' is 0x5B and gives 27, but '{' (0x7B) lies
    // outside the range and gives nothing.
    if (character >= 'a' && character <= 'z') return int(character - 'a' + 1);
    // '@' 0x40, 'A'..'Z', '[' '\' ']' '^' '_' 0x5F: Ctrl keeps the low five bits.
    if (character >= '@' && character <= '_') return int(character & 0x1F);
    return -1;
}

// The return value, not the byte, tells whether there is a character: Ctrl+Shift+2 types '@',
// which the control rule turns into byte 0 with a count of 1. When the count is 0, out is left
// unwritten.
int key_chars(unsigned vk, bool shift, bool ctrl, bool caps_lock, unsigned char out[2]) {
    int printable = printable_character(vk, shift, caps_lock);
    // A missing printable character (-1) is passed as 0, which matches none of the control rule's
    // character ranges.
    int c = control_character(vk, printable > 0 ? unsigned(printable) : 0, ctrl);
    // With Ctrl held the printable character is not used, so Ctrl+1 yields nothing rather than
    // '1'.
    if (c < 0 && !ctrl) c = printable;
    if (c < 0) return 0;
    out[0] = static_cast<unsigned char>(c);
    return 1;
}

} // namespace vur_platform

// The result holds the virtual key in the low byte and the modifiers in the high byte: '@' gives
// 0x0132, Shift with the 2 key. Byte 10 gives 0x020D, Ctrl+Return, because the Return row stands
// before that of J, whose Ctrl form is also 10. Caps Lock is taken as off.
extern "C" SHORT WINAPI VkKeyScanA(CHAR character) {
    // The first key of the table that types it, bare keys before those that need
    // Shift, then Ctrl, then both, as the keyboard's layout has them.
    unsigned char wanted = static_cast<unsigned char>(character);
    size_t count;
    const vur_platform::key_info *keys = vur_platform::key_table(&count);
    // Bit 0 of mods is Shift and bit 1 is Ctrl. The modifiers must be the outer loop, or an early
    // row with Ctrl would win over a later bare key.
    for (int mods = 0; mods < 4; ++mods)
        for (size_t i = 0; i < count; ++i) {
            // Nothing is lost by this: an unnamed row either shares its virtual key with a named
            // one or yields no character.
            if (!keys[i].name) continue;
            unsigned char out[2];
            if (vur_platform::key_chars(keys[i].vk, mods & 1, mods & 2, false, out) == 1 && out[0] == wanted)
                return SHORT(keys[i].vk | unsigned(mods) << 8);
        }
    // No named key types the character, as with '=', which has no row here.
    return -1;
}
