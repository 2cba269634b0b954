/* wlkeyboard.c -- a virtual keyboard with a real keyboard's keymap for the
 * Wayland end-to-end tests.  A typing tool such as wtype gives every symbol it
 * types a key of its own in a keymap of its own and sends modifiers as bare
 * state, with no modifier key pressed; programs that go by key codes and
 * modifier keys (an input method reading codes with its own layout, a menu bar's
 * Alt) then see other keys than a keyboard gives.  This client makes a keyboard
 * through the virtual-keyboard protocol with the US layout's keymap (rules evdev,
 * model pc105), presses the keys that keymap has for the symbols it is given, and
 * derives the modifier state from them as a compositor does for a real keyboard.
 * It reads one command a line from standard input:
 *
 *   down SYMBOL | up SYMBOL    the key of that X key symbol name ("a", "Alt_L",
 *                              "Return", "F10"), pressed or released
 *   tap SYMBOL                 pressed and released, with Shift around it when
 *                              the layout has the symbol on its shifted level
 *   text CHARACTERS            each character tapped so (printable ASCII only)
 *   layout NAME                the keyboard takes that layout's keymap ("de",
 *                              "fr", "jp", "us"), as setxkbmap gives an X server
 *
 * Each command is sent and waited for (a round trip), then "ok" is printed and
 * flushed ("bad command", with nothing sent, for a symbol or character the
 * layout has no key for).
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "wl_virtual_device.h"

/* The two interfaces of the protocol, as the compositor announces them. */
static const struct wl_interface virtual_keyboard_interface;
static const struct wl_interface *manager_create_types[] = {&wl_seat_interface, &virtual_keyboard_interface};
static const struct wl_message manager_requests[] = {
    {"create_virtual_keyboard", "on", manager_create_types},
};
static const struct wl_interface manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, manager_requests, 0, NULL,
};
static const struct wl_interface *no_types[] = {NULL, NULL, NULL, NULL};
static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_types},
    {"key", "uuu", no_types},
    {"modifiers", "uuuu", no_types},
    {"destroy", "", no_types},
};
static const struct wl_interface virtual_keyboard_interface = {
    "zwp_virtual_keyboard_v1", 1, 4, keyboard_requests, 0, NULL,
};
enum { KEYMAP = 0, KEY = 1, MODIFIERS = 2 };
enum { KEYMAP_FORMAT_XKB_V1 = 1 };

static struct virtual_device_globals globals = {&manager_interface, NULL, NULL};

/* The key that gives this symbol at the first level (or, with level 1, at the
 * shifted one), or 0. */
static xkb_keycode_t key_of(struct xkb_keymap *keymap, xkb_keysym_t wanted, xkb_level_index_t level) {
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); k++) {
        const xkb_keysym_t *syms;
        int n = xkb_keymap_key_get_syms_by_level(keymap, k, 0, level, &syms);
        for (int i = 0; i < n; i++)
            if (syms[i] == wanted) return k;
    }
    return 0;
}

static struct wl_proxy *keyboard;
static struct xkb_state *state;
static struct xkb_keymap *keymap;

/* Sends one key change, and the modifier state when the change made a new one. */
static void send_key(xkb_keycode_t key, int down) {
    /* The protocol's key codes are evdev's, 8 below X's. */
    wl_proxy_marshal(keyboard, KEY, now_ms(), (uint32_t)(key - 8), down ? 1u : 0u);
    if (xkb_state_update_key(state, key, down ? XKB_KEY_DOWN : XKB_KEY_UP) & XKB_STATE_MODS_EFFECTIVE) {
        wl_proxy_marshal(keyboard, MODIFIERS, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                         xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    }
}

/* Presses and releases the key of this symbol, with Shift when it is on the
 * shifted level; false when the layout has no key for it. */
static int tap(xkb_keysym_t sym) {
    xkb_keycode_t key = key_of(keymap, sym, 0), shift = 0;
    if (!key && (key = key_of(keymap, sym, 1)) != 0) shift = key_of(keymap, XKB_KEY_Shift_L, 0);
    if (!key) return 0;
    if (shift) send_key(shift, 1);
    send_key(key, 1);
    send_key(key, 0);
    if (shift) send_key(shift, 0);
    return 1;
}

static struct xkb_context *context;
static int keymap_fd = -1; /* the keymap last made, until the keyboard has it */
static size_t keymap_size;

/* The keymap as the protocol takes it: a file descriptor holding its text. */
static int keymap_file(const char *text, size_t size) {
    int fd = memfd_create("wlkeyboard-keymap", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (write(fd, text, size) != (ssize_t)size) {
        close(fd);
        return -1;
    }
    return fd;
}

/* Compiles the layout's keymap and gives it to the keyboard (once it exists). */
static int use_layout(const char *layout) {
    struct xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    struct xkb_keymap *made = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!made) return 0;
    char *text = xkb_keymap_get_as_string(made, XKB_KEYMAP_FORMAT_TEXT_V1);
    size_t size = strlen(text) + 1;
    int fd = keymap_file(text, size);
    free(text);
    if (fd < 0) {
        xkb_keymap_unref(made);
        return 0;
    }
    if (keyboard) wl_proxy_marshal(keyboard, KEYMAP, (uint32_t)KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    keymap_fd = fd, keymap_size = size;
    if (state) xkb_state_unref(state);
    if (keymap) xkb_keymap_unref(keymap);
    keymap = made;
    state = xkb_state_new(keymap);
    return 1;
}

static int run_command(char *line) {
    char action[8], argument[200];
    if (sscanf(line, "%7s %199[^\n]", action, argument) != 2) return 0;
    if (!strcmp(action, "layout")) {
        int done = use_layout(argument);
        if (done) close(keymap_fd);
        return done;
    }
    if (!strcmp(action, "text")) {
        for (const char *c = argument; *c; c++) {
            xkb_keysym_t sym = xkb_utf32_to_keysym((uint32_t)*c);
            if (*c < 0x20 || *c > 0x7E || (!key_of(keymap, sym, 0) && !key_of(keymap, sym, 1))) return 0;
        }
        for (const char *c = argument; *c; c++) tap(xkb_utf32_to_keysym((uint32_t)*c));
        return 1;
    }
    xkb_keysym_t sym = xkb_keysym_from_name(argument, XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) return 0;
    if (!strcmp(action, "tap")) return tap(sym);
    xkb_keycode_t key = key_of(keymap, sym, 0);
    if (!key || (strcmp(action, "down") && strcmp(action, "up"))) return 0;
    send_key(key, action[0] == 'd');
    return 1;
}

int main(void) {
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context || !use_layout("us")) {
        fprintf(stderr, "wlkeyboard: the US keymap cannot be compiled (xkb-data missing?)\n");
        return 1;
    }
    int fd = keymap_fd;
    size_t size = keymap_size;

    struct wl_display *display = wl_display_connect(NULL);
    if (!display || fd < 0) {
        fprintf(stderr, "wlkeyboard: no Wayland display\n");
        return 1;
    }
    find_virtual_device_globals(display, &globals);
    if (!globals.seat || !globals.manager) {
        fprintf(stderr, "wlkeyboard: the compositor offers no virtual keyboard\n");
        return 1;
    }
    keyboard = wl_proxy_marshal_constructor(globals.manager, 0, &virtual_keyboard_interface, globals.seat, NULL);
    wl_proxy_marshal(keyboard, KEYMAP, (uint32_t)KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    wl_display_roundtrip(display);
    close(fd);
    printf("ready\n");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int done = run_command(line);
        wl_display_roundtrip(display);
        printf(done ? "ok\n" : "bad command\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
