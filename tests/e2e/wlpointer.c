/* wlpointer.c -- a virtual pointer for the Wayland end-to-end tests.  A headless
 * compositor's seat has no pointer of its own, and sway's seat commands move a
 * cursor that no client can see without one.  This client makes one through the
 * wlroots virtual-pointer protocol and keeps it for as long as it runs, as a real
 * mouse is always there; it reads one command a line from standard input:
 *
 *   move X Y W H    the pointer to (X, Y) of a W x H layout (absolute motion)
 *   press | release the left button
 *
 * Each command is sent with its frame and waited for (a round trip), then "ok" is
 * printed and flushed, so the caller knows it has reached the compositor.
 */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

#include "wl_virtual_device.h"

/* The two interfaces of the protocol, as the compositor announces them. */
static const struct wl_interface virtual_pointer_interface;
static const struct wl_interface *manager_create_types[] = {&wl_seat_interface, &virtual_pointer_interface};
static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", manager_create_types},
    {"destroy", "", NULL},
};
static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, NULL,
};
static const struct wl_interface *no_types[] = {NULL, NULL, NULL, NULL, NULL};
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},   {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},   {"axis", "uuf", no_types},
    {"frame", "", no_types},       {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types}, {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};
static const struct wl_interface virtual_pointer_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL,
};
enum { MOTION_ABSOLUTE = 1, BUTTON = 2, FRAME = 4 };

static struct virtual_device_globals globals = {&manager_interface, NULL, NULL};

int main(void) {
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wlpointer: no Wayland display\n");
        return 1;
    }
    find_virtual_device_globals(display, &globals);
    if (!globals.seat || !globals.manager) {
        fprintf(stderr, "wlpointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct wl_proxy *pointer =
        wl_proxy_marshal_constructor(globals.manager, 0, &virtual_pointer_interface, globals.seat, NULL);
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        unsigned x, y, w, h;
        if (sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4) {
            wl_proxy_marshal(pointer, MOTION_ABSOLUTE, now_ms(), x, y, w, h);
        } else if (strncmp(line, "press", 5) == 0 || strncmp(line, "release", 7) == 0) {
            wl_proxy_marshal(pointer, BUTTON, now_ms(), BTN_LEFT, line[0] == 'p' ? 1u : 0u);
        } else {
            printf("bad command\n");
            fflush(stdout);
            continue;
        }
        wl_proxy_marshal(pointer, FRAME);
        wl_display_roundtrip(display);
        printf("ok\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
