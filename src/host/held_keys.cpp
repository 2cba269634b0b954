// held_keys.cpp -- the keys the window saw held, and key_is_down.
//
// A physical key is its scan code with the extended flag (lparam bits 16-23 and
// 24), so that an arrow key and its keypad twin, which give the same code, are
// held and released each on its own.  Each slot holds the virtual key its key
// went down with (0: up).  A key code names the keys of its scan code that are
// in the key table; a character names the key that types it on the keyboard's
// layout (VkKeyScanA), with or without Shift and Ctrl.
#include "host/held_keys.h"

#include "host/key_input.h"

#include <vur.h>

#include <atomic>

namespace {

enum { PHYSICAL_KEYS = 512 };

std::atomic<uint16_t> held_vk[PHYSICAL_KEYS];

unsigned physical_key(LPARAM lparam) {
    uintptr_t bits = uintptr_t(lparam);
    return unsigned((bits >> 16) & 0xFF) | unsigned((bits >> 24) & 1) << 8;
}

bool held_with_scan(unsigned scan) {
    for (unsigned extended = 0; extended < 2; ++extended) {
        unsigned vk = held_vk[scan | extended << 8].load(std::memory_order_acquire);
        if (vk != 0 && gives_key_code(vk)) return true;
    }
    return false;
}

bool held_with_vk(unsigned vk) {
    for (auto &slot : held_vk)
        if (slot.load(std::memory_order_acquire) == vk) return true;
    return false;
}

} // namespace

extern "C" {

void note_key_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: held_vk[physical_key(lparam)].store(uint16_t(LOWORD(wparam)), std::memory_order_release); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: held_vk[physical_key(lparam)].store(0, std::memory_order_release); break;
    case WM_KILLFOCUS:
        for (auto &slot : held_vk) slot.store(0, std::memory_order_release);
        break;
    default: break;
    }
}

int key_is_down(int code) {
    if (code == KEY_SHIFT_TAB) code = KEY_TAB;
    if (code >= 1 && code <= 0xFF) {
        SHORT typed_by = VkKeyScanA(CHAR(code));
        return typed_by != -1 && held_with_vk(unsigned(typed_by) & 0xFF) ? 1 : 0;
    }
    if (code < 0x100 || code > 0xFFFF) return 0;
    unsigned modifiers = unsigned(code) & 0xFF;
    if (modifiers != 0 && modifiers != KEY_SHIFT && modifiers != KEY_CTRL && modifiers != (KEY_SHIFT | KEY_CTRL))
        return 0;
    return held_with_scan(unsigned(code) >> 8) ? 1 : 0;
}

} // extern "C"
