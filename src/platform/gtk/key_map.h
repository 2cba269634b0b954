/* key_map.h -- GDK key values to the keyboard's Win32 identity.
 *
 * The window reports keys by GDK key value, which already reflects Shift, Num Lock
 * and the X server's keyboard map.  The host wants what a PC keyboard gives under
 * Win32: a virtual-key code and a scan code of scan code set 1.  Mapping from the
 * key value (and not from the hardware key code) keeps the codes independent of the
 * X server's map, and lets the numeric keypad's navigation twins map to the same
 * virtual key and scan code as the separate keys.
 *
 * The virtual key's scan code, and the characters keys give by the control rule,
 * are the layer's (platform/core/backend/key_table.h), which the headless backend uses
 * too.  Pure functions over key values: no GTK objects, so the table can be
 * tested without a display.
 */
#ifndef VUR_PLATFORM_GTK_KEY_MAP_H
#define VUR_PLATFORM_GTK_KEY_MAP_H

#include <stdint.h>

namespace vur_gtk {

struct KeyIdentity {
    uint16_t vk;   /* virtual-key code, 0 when the key has none */
    uint8_t scan;  /* scan code set 1, 0 when unknown */
    bool extended; /* the separate (non-keypad) navigation keys */
};

/* The identity of the key that produced `keyval`; vk 0 for key values this table
 * does not know (they still may yield a character through the input method). */
KeyIdentity identify_key(unsigned keyval);

/* X gives a keypad key with Shift held and Num Lock off its digit (KP_4), where
 * a PC keyboard still sends the navigation key (Left) with Shift.  Given the key
 * value and whether Shift is held and Num Lock on, returns the key value to use
 * instead (KP_Left for KP_4), or `keyval` itself. */
unsigned keypad_navigation_twin(unsigned keyval, bool shift, bool num_lock);

/* Whether a key value is a modifier or lock key (Shift, Ctrl, Alt, Caps Lock...),
 * which never reaches the input method as text. */
bool is_modifier_key(unsigned keyval);

/* Whether a key value is a dead key (an accent that waits for the letter it
 * goes on) or the compose key: what starts a sequence of GTK's plain input
 * method. */
bool is_dead_key(unsigned keyval);

/* The accent a dead key gives on its own, as a dead key followed by Space gives
 * it on Windows: the spacing form (U+00B4 for dead_acute, '^' for
 * dead_circumflex); 0 for a key value that is no dead key or has none. */
uint32_t dead_key_accent(unsigned keyval);

} // namespace vur_gtk

#endif
