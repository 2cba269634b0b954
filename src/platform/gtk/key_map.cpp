/* key_map.cpp -- the table from GDK key values to virtual keys and PC scan codes. */
#include "platform/gtk/key_map.h"

#include <gdk/gdkkeysyms.h>

namespace vur_gtk {
namespace {

struct Entry {
    unsigned keyval;
    uint16_t vk;
    uint8_t scan;
    bool extended;
};

/* Keys with a fixed place on a PC keyboard.  Keypad twins (KP_*) carry the same
 * virtual key and scan code as the separate keys and differ only in `extended`. */
const Entry kKeys[] = {
    {GDK_KEY_Henkan, 0x1C, 0x79, false},       /* Convert */
    {GDK_KEY_Muhenkan, 0x1D, 0x7B, false},     /* Nonconvert */
    {GDK_KEY_Page_Up, 0x21, 0x49, true},
    {GDK_KEY_KP_Page_Up, 0x21, 0x49, false},
    {GDK_KEY_Page_Down, 0x22, 0x51, true},
    {GDK_KEY_KP_Page_Down, 0x22, 0x51, false},
    {GDK_KEY_End, 0x23, 0x4F, true},
    {GDK_KEY_KP_End, 0x23, 0x4F, false},
    {GDK_KEY_Home, 0x24, 0x47, true},
    {GDK_KEY_KP_Home, 0x24, 0x47, false},
    {GDK_KEY_Left, 0x25, 0x4B, true},
    {GDK_KEY_KP_Left, 0x25, 0x4B, false},
    {GDK_KEY_Up, 0x26, 0x48, true},
    {GDK_KEY_KP_Up, 0x26, 0x48, false},
    {GDK_KEY_Right, 0x27, 0x4D, true},
    {GDK_KEY_KP_Right, 0x27, 0x4D, false},
    {GDK_KEY_Down, 0x28, 0x50, true},
    {GDK_KEY_KP_Down, 0x28, 0x50, false},
    {GDK_KEY_Insert, 0x2D, 0x52, true},
    {GDK_KEY_KP_Insert, 0x2D, 0x52, false},
    {GDK_KEY_Delete, 0x2E, 0x53, true},
    {GDK_KEY_KP_Delete, 0x2E, 0x53, false},
    {GDK_KEY_KP_Begin, 0x0C, 0x4C, false},     /* keypad 5 without Num Lock */
    {GDK_KEY_F1, 0x70, 0x3B, false},
    {GDK_KEY_F2, 0x71, 0x3C, false},
    {GDK_KEY_F3, 0x72, 0x3D, false},
    {GDK_KEY_F4, 0x73, 0x3E, false},
    {GDK_KEY_F5, 0x74, 0x3F, false},
    {GDK_KEY_F6, 0x75, 0x40, false},
    {GDK_KEY_F7, 0x76, 0x41, false},
    {GDK_KEY_F8, 0x77, 0x42, false},
    {GDK_KEY_F9, 0x78, 0x43, false},
    {GDK_KEY_F10, 0x79, 0x44, false},
    {GDK_KEY_F11, 0x7A, 0x57, false},
    {GDK_KEY_F12, 0x7B, 0x58, false},
    {GDK_KEY_BackSpace, 0x08, 0x0E, false},
    {GDK_KEY_Tab, 0x09, 0x0F, false},
    {GDK_KEY_ISO_Left_Tab, 0x09, 0x0F, false}, /* Shift+Tab */
    {GDK_KEY_Return, 0x0D, 0x1C, false},
    {GDK_KEY_KP_Enter, 0x0D, 0x1C, true},
    {GDK_KEY_Escape, 0x1B, 0x01, false},
    {GDK_KEY_space, 0x20, 0x39, false},
    {GDK_KEY_KP_Space, 0x20, 0x39, false},
    {GDK_KEY_Shift_L, 0x10, 0x2A, false},
    {GDK_KEY_Shift_R, 0x10, 0x36, false},
    {GDK_KEY_Control_L, 0x11, 0x1D, false},
    {GDK_KEY_Control_R, 0x11, 0x1D, true},
    {GDK_KEY_Alt_L, 0x12, 0x38, false},
    {GDK_KEY_Alt_R, 0x12, 0x38, true},
    {GDK_KEY_Meta_L, 0x12, 0x38, false},
    {GDK_KEY_Meta_R, 0x12, 0x38, true},
    {GDK_KEY_Caps_Lock, 0x14, 0x3A, false},
    {GDK_KEY_Num_Lock, 0x90, 0x45, false},
    {GDK_KEY_Scroll_Lock, 0x91, 0x46, false},
    {GDK_KEY_Pause, 0x13, 0x45, false},
    {GDK_KEY_KP_0, 0x60, 0x52, false},
    {GDK_KEY_KP_1, 0x61, 0x4F, false},
    {GDK_KEY_KP_2, 0x62, 0x50, false},
    {GDK_KEY_KP_3, 0x63, 0x51, false},
    {GDK_KEY_KP_4, 0x64, 0x4B, false},
    {GDK_KEY_KP_5, 0x65, 0x4C, false},
    {GDK_KEY_KP_6, 0x66, 0x4D, false},
    {GDK_KEY_KP_7, 0x67, 0x47, false},
    {GDK_KEY_KP_8, 0x68, 0x48, false},
    {GDK_KEY_KP_9, 0x69, 0x49, false},
    {GDK_KEY_KP_Multiply, 0x6A, 0x37, false},
    {GDK_KEY_KP_Add, 0x6B, 0x4E, false},
    {GDK_KEY_KP_Subtract, 0x6D, 0x4A, false},
    {GDK_KEY_KP_Decimal, 0x6E, 0x53, false},
    {GDK_KEY_KP_Divide, 0x6F, 0x35, true},
};

/* Scan codes of the letter keys A to Z on a PC keyboard. */
const uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

KeyIdentity identify_key(unsigned keyval)
{
    for (const Entry &e : kKeys) {
        if (e.keyval == keyval) return {e.vk, e.scan, e.extended};
    }
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) keyval -= GDK_KEY_a - GDK_KEY_A;
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) {
        unsigned i = keyval - GDK_KEY_A;
        return {static_cast<uint16_t>('A' + i), kLetterScan[i], false};
    }
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) {
        unsigned i = keyval - GDK_KEY_0;
        return {static_cast<uint16_t>('0' + i), static_cast<uint8_t>(i == 0 ? 0x0B : 0x01 + i), false};
    }
    return {0, 0, false};
}

unsigned keypad_navigation_twin(unsigned keyval, bool shift, bool num_lock)
{
    if (!shift || num_lock) return keyval;
    switch (keyval) {
    case GDK_KEY_KP_0: return GDK_KEY_KP_Insert;
    case GDK_KEY_KP_1: return GDK_KEY_KP_End;
    case GDK_KEY_KP_2: return GDK_KEY_KP_Down;
    case GDK_KEY_KP_3: return GDK_KEY_KP_Page_Down;
    case GDK_KEY_KP_4: return GDK_KEY_KP_Left;
    case GDK_KEY_KP_5: return GDK_KEY_KP_Begin;
    case GDK_KEY_KP_6: return GDK_KEY_KP_Right;
    case GDK_KEY_KP_7: return GDK_KEY_KP_Home;
    case GDK_KEY_KP_8: return GDK_KEY_KP_Up;
    case GDK_KEY_KP_9: return GDK_KEY_KP_Page_Up;
    case GDK_KEY_KP_Decimal: return GDK_KEY_KP_Delete;
    default: return keyval;
    }
}

int control_character(unsigned keyval, bool ctrl)
{
    switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return ctrl ? 10 : 13;
    case GDK_KEY_BackSpace:
        return ctrl ? 127 : 8;
    case GDK_KEY_Escape:
        return 27;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
        return ctrl ? 0 : 9;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        /* Without Ctrl the input method gives the space. */
        return ctrl ? ' ' : 0;
    default:
        break;
    }
    if (ctrl) {
        if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>(keyval - GDK_KEY_a) + 1;
        if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>(keyval - GDK_KEY_A) + 1;
    }
    return 0;
}

bool is_modifier_key(unsigned keyval)
{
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
    case GDK_KEY_ISO_Level3_Shift:
    case GDK_KEY_ISO_Level5_Shift:
    case GDK_KEY_Mode_switch:
        return true;
    default:
        return false;
    }
}

}  // namespace vur_gtk
