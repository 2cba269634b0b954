/* wl_virtual_device.h -- what the tests' two virtual input devices (wlkeyboard,
 * wlpointer) share: finding the seat and the protocol's manager among the
 * compositor's globals, and the millisecond clock their events carry. */
#pragma once

#include <string.h>
#include <time.h>

#include <wayland-client.h>

struct virtual_device_globals {
    const struct wl_interface *manager_interface;
    struct wl_seat *seat;
    struct wl_proxy *manager;
};

static void virtual_device_on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                                     uint32_t version) {
    struct virtual_device_globals *g = (struct virtual_device_globals *)data;
    (void)version;
    if (strcmp(interface, "wl_seat") == 0 && !g->seat) {
        g->seat = (struct wl_seat *)wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, g->manager_interface->name) == 0) {
        g->manager = (struct wl_proxy *)wl_registry_bind(registry, name, g->manager_interface, 1);
    }
}

static void virtual_device_on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

/* Fills g's seat and manager from the display's globals; both stay null when the
 * compositor offers none. */
static void find_virtual_device_globals(struct wl_display *display, struct virtual_device_globals *g) {
    static const struct wl_registry_listener listener = {virtual_device_on_global, virtual_device_on_global_remove};
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, g);
    wl_display_roundtrip(display);
}

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}
