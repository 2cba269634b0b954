/* key_map.cpp -- the table from GDK key values to virtual keys; the scan codes
 * are the layer's key table's. */
#include "platform/gtk/key_map.h"

#include <gdk/gdkkeysyms.h>

#include "platform/core/backend/key_table.h"
#include "platform/win32.h"

namespace vur_gtk {
namespace {

// Turns a GDK key value into the virtual key, scan code and extended flag the host expects, and
// sorts out key values that need other handling. Identification goes from the key value through
// kKeys, or through the letter and digit ranges, to a virtual key and twin flag, which then pick a
// record in the layer's key table. The keypad correction works on key values alone, so its result
// has to be passed to identify_key to take effect. The modifier, dead key and accent tests are
// separate lookups that don't consult kKeys. Nothing here keeps state between calls.
struct Entry {
    unsigned keyval;
    uint16_t vk;
    bool twin; /* the layer's second key with this virtual key (key_table.h) */
};

/* Keys with a fixed place on a PC keyboard, by the virtual key they have there;
 * the scan codes are the layer's (key_table.h).  Keypad twins (KP_*) are the
 * twins of the separate keys: the same virtual key and scan code, not extended. */
const Entry kKeys[] = {
    {GDK_KEY_Henkan, VK_CONVERT, false},
    {GDK_KEY_Muhenkan, VK_NONCONVERT, false},
    {GDK_KEY_Page_Up, VK_PRIOR, false},
    {GDK_KEY_KP_Page_Up, VK_PRIOR, true},
    {GDK_KEY_Page_Down, VK_NEXT, false},
    {GDK_KEY_KP_Page_Down, VK_NEXT, true},
    {GDK_KEY_End, VK_END, false},
    {GDK_KEY_KP_End, VK_END, true},
    {GDK_KEY_Home, VK_HOME, false},
    {GDK_KEY_KP_Home, VK_HOME, true},
    {GDK_KEY_Left, VK_LEFT, false},
    {GDK_KEY_KP_Left, VK_LEFT, true},
    {GDK_KEY_Up, VK_UP, false},
    {GDK_KEY_KP_Up, VK_UP, true},
    {GDK_KEY_Right, VK_RIGHT, false},
    {GDK_KEY_KP_Right, VK_RIGHT, true},
    {GDK_KEY_Down, VK_DOWN, false},
    {GDK_KEY_KP_Down, VK_DOWN, true},
    {GDK_KEY_Insert, VK_INSERT, false},
    {GDK_KEY_KP_Insert, VK_INSERT, true},
    {GDK_KEY_Delete, VK_DELETE, false},
    {GDK_KEY_KP_Delete, VK_DELETE, true},
    {GDK_KEY_KP_Begin, VK_CLEAR, false}, /* keypad 5 without Num Lock */
    {GDK_KEY_F1, VK_F1, false},
    {GDK_KEY_F2, VK_F1 + 1, false},
    {GDK_KEY_F3, VK_F1 + 2, false},
    {GDK_KEY_F4, VK_F1 + 3, false},
    {GDK_KEY_F5, VK_F1 + 4, false},
    {GDK_KEY_F6, VK_F1 + 5, false},
    {GDK_KEY_F7, VK_F1 + 6, false},
    {GDK_KEY_F8, VK_F1 + 7, false},
    {GDK_KEY_F9, VK_F1 + 8, false},
    {GDK_KEY_F10, VK_F10, false},
    {GDK_KEY_F11, VK_F11, false},
    {GDK_KEY_F12, VK_F12, false},
    {GDK_KEY_BackSpace, VK_BACK, false},
    {GDK_KEY_Tab, VK_TAB, false},
    {GDK_KEY_ISO_Left_Tab, VK_TAB, false}, /* Shift+Tab */
    {GDK_KEY_KP_Tab, VK_TAB, false},
    {GDK_KEY_Return, VK_RETURN, false},
    {GDK_KEY_KP_Enter, VK_RETURN, true},
    {GDK_KEY_Escape, VK_ESCAPE, false},
    {GDK_KEY_space, VK_SPACE, false},
    {GDK_KEY_KP_Space, VK_SPACE, false},
    {GDK_KEY_Shift_L, VK_SHIFT, false},
    {GDK_KEY_Shift_R, VK_SHIFT, true},
    {GDK_KEY_Control_L, VK_CONTROL, false},
    {GDK_KEY_Control_R, VK_CONTROL, true},
    {GDK_KEY_Alt_L, VK_MENU, false},
    {GDK_KEY_Alt_R, VK_MENU, true},
    {GDK_KEY_Meta_L, VK_MENU, false},
    {GDK_KEY_Meta_R, VK_MENU, true},
    {GDK_KEY_Caps_Lock, VK_CAPITAL, false},
    {GDK_KEY_Num_Lock, VK_NUMLOCK, false},
    {GDK_KEY_Scroll_Lock, VK_SCROLL, false},
    {GDK_KEY_Pause, VK_PAUSE, false},
    {GDK_KEY_KP_0, VK_NUMPAD0, false},
    {GDK_KEY_KP_1, VK_NUMPAD0 + 1, false},
    {GDK_KEY_KP_2, VK_NUMPAD0 + 2, false},
    {GDK_KEY_KP_3, VK_NUMPAD0 + 3, false},
    {GDK_KEY_KP_4, VK_NUMPAD0 + 4, false},
    {GDK_KEY_KP_5, VK_NUMPAD0 + 5, false},
    {GDK_KEY_KP_6, VK_NUMPAD0 + 6, false},
    {GDK_KEY_KP_7, VK_NUMPAD0 + 7, false},
    {GDK_KEY_KP_8, VK_NUMPAD0 + 8, false},
    {GDK_KEY_KP_9, VK_NUMPAD0 + 9, false},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY, false},
    {GDK_KEY_KP_Add, VK_ADD, false},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT, false},
    {GDK_KEY_KP_Decimal, VK_DECIMAL, false},
    {GDK_KEY_KP_Divide, VK_DIVIDE, false},
    /* Punctuation keys of a US layout that have virtual keys of their own. */
    {GDK_KEY_minus, VK_OEM_MINUS, false},
    {GDK_KEY_bracketleft, VK_OEM_4, false},
    {GDK_KEY_backslash, VK_OEM_5, false},
    {GDK_KEY_bracketright, VK_OEM_6, false},
};

// The virtual key alone is ambiguous where two keys share it, as Left and keypad Left do, so twin
// chooses between the layer's records. The scan code and extended flag come from that record,
// which is why kKeys holds neither.
KeyIdentity from_layer(unsigned vk, bool twin) {
    const vur_platform::key_info *k = vur_platform::find_key_by_vk(vk, twin);
    // A virtual key the layer has no record for comes out exactly like an unknown key value, with
    // vk 0.
    if (!k) return {0, 0, false};
    return {static_cast<uint16_t>(k->vk), static_cast<uint8_t>(k->scan), k->extended};
}

} // namespace

KeyIdentity identify_key(unsigned keyval) {
    // Key values are unique in kKeys, though virtual keys repeat: Tab, ISO_Left_Tab and KP_Tab all
    // give VK_TAB. A match returns at once, even if the layer then has no record for it.
    for (const Entry &e : kKeys) {
        if (e.keyval == keyval) return from_layer(e.vk, e.twin);
    }
    // Virtual keys of letters equal the ASCII capitals, so GDK_KEY_c gives 'A' + 2, which is 'C'
    // (0x43). The next line gives the same for GDK_KEY_C, so the result doesn't tell whether Shift
    // or Caps Lock was on.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return from_layer('A' + (keyval - GDK_KEY_a), false);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return from_layer('A' + (keyval - GDK_KEY_A), false);
    // Main-row digits only; keypad digits have key values of their own and were matched in kKeys
    // as VK_NUMPAD0 and up.
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return from_layer('0' + (keyval - GDK_KEY_0), false);
    return {0, 0, false};
}

unsigned keypad_navigation_twin(unsigned keyval, bool shift, bool num_lock) {
    // Only Shift held with Num Lock off needs the change. For KP_4 the result KP_Left leads
    // identify_key to VK_LEFT with the twin record, where KP_4 itself would lead to VK_NUMPAD0 +
    // 4.
    if (!shift || num_lock) return keyval;
    switch (keyval) {
    case GDK_KEY_KP_0: return GDK_KEY_KP_Insert;
    case GDK_KEY_KP_1: return GDK_KEY_KP_End;
    case GDK_KEY_KP_2: return GDK_KEY_KP_Down;
    case GDK_KEY_KP_3: return GDK_KEY_KP_Page_Down;
    case GDK_KEY_KP_4: return GDK_KEY_KP_Left;
    // The middle key has no direction; KP_Begin is the value kKeys maps to VK_CLEAR.
    case GDK_KEY_KP_5: return GDK_KEY_KP_Begin;
    case GDK_KEY_KP_6: return GDK_KEY_KP_Right;
    case GDK_KEY_KP_7: return GDK_KEY_KP_Home;
    case GDK_KEY_KP_8: return GDK_KEY_KP_Up;
    case GDK_KEY_KP_9: return GDK_KEY_KP_Page_Up;
    case GDK_KEY_KP_Decimal: return GDK_KEY_KP_Delete;
    // Operators, Enter and values that are already navigation keys pass through unchanged.
    default: return keyval;
    }
}

// Covers more than the modifiers in kKeys: Super, Hyper and the level shifts are true here while
// identify_key gives them vk 0, so a zero vk doesn't rule out a modifier.
bool is_modifier_key(unsigned keyval) {
    switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
    case GDK_KEY_Hyper_L:
    case GDK_KEY_Hyper_R:
    case GDK_KEY_Caps_Lock:
    case GDK_KEY_Shift_Lock:
    case GDK_KEY_Num_Lock:
    case GDK_KEY_Scroll_Lock:
    // The usual key value of AltGr, which selects a key's third-level character.
    case GDK_KEY_ISO_Level3_Shift:
    case GDK_KEY_ISO_Level5_Shift:
    case GDK_KEY_Mode_switch: return true;
    default: return false;
    }
}

bool is_dead_key(unsigned keyval) {
    // Relies on GDK numbering the dead keys in one block, both ends included; Multi_key lies
    // outside it and is tested by itself.
    return (keyval >= GDK_KEY_dead_grave && keyval <= GDK_KEY_dead_greek) || keyval == GDK_KEY_Multi_key;
}

// Returns a Unicode code point. Fewer keys have one than is_dead_key accepts: Multi_key and
// dead_iota, for example, are true there and give 0 here, so a caller must handle 0 even after
// that test.
uint32_t dead_key_accent(unsigned keyval) {
    switch (keyval) {
    case GDK_KEY_dead_grave: return '`';
    case GDK_KEY_dead_acute: return 0xB4;
    case GDK_KEY_dead_circumflex: return '^';
    case GDK_KEY_dead_tilde: return '~';
    case GDK_KEY_dead_macron: return 0xAF;
    case GDK_KEY_dead_breve: return 0x2D8;
    case GDK_KEY_dead_abovedot: return 0x2D9;
    case GDK_KEY_dead_diaeresis: return 0xA8;
    case GDK_KEY_dead_abovering: return 0x2DA;
    case GDK_KEY_dead_doubleacute: return 0x2DD;
    case GDK_KEY_dead_caron: return 0x2C7;
    case GDK_KEY_dead_cedilla: return 0xB8;
    case GDK_KEY_dead_ogonek: return 0x2DB;
    default: return 0;
    }
}

} // namespace vur_gtk
