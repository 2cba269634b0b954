/* im_server.cpp -- finding out whether a window's input method has a server, and
 * switching Fcitx 5's engine through its D-Bus controller. */
#include "platform/gtk/im_server.h"

#ifdef VUR_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

namespace vur_gtk {
namespace {

const char kIbusName[] = "org.freedesktop.IBus";
const char kFcitxName[] = "org.fcitx.Fcitx5";
const char kFcitxControllerPath[] = "/controller";
const char kFcitxControllerInterface[] = "org.fcitx.Fcitx.Controller1";
const int kBusTimeoutMs = 1000;
/* A state read holds up the key it comes with: not for long. */
const int kStateReadTimeoutMs = 250;

/* The session bus, when the environment names one.  GLib would otherwise try to
 * start a bus of its own (autolaunch), which is not ours to do. */
GDBusConnection *session_bus() {
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    bool named = address && *address;
    if (!named) {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        named = runtime && *runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
    }
    if (!named) return nullptr;
    /* The shared connection, which the input method modules use too: calls made
     * on it reach the daemon in the order they were made. */
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

bool bus_name_has_owner(const char *name) {
    GDBusConnection *bus = session_bus();
    if (!bus) return false;
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

/* An XIM server names itself in the root window's XIM_SERVERS property and owns
 * the selection of that name while it runs (a server that died may leave the
 * property behind). */
bool xim_server_announced(GdkDisplay *display) {
#ifdef VUR_HAVE_X11
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display *x = GDK_DISPLAY_XDISPLAY(display);
    Atom property = XInternAtom(x, "XIM_SERVERS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(x, DefaultRootWindow(x), property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    bool owned = false;
    if (type == XA_ATOM && format == 32) {
        const Atom *servers = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count && !owned; i++) owned = XGetSelectionOwner(x, servers[i]) != None;
    }
    if (data) XFree(data);
    return owned;
#else
    (void)display;
    return false;
#endif
}

} // namespace

im_kind classify_input_method(const char *id) {
    if (!id || !*id || std::strcmp(id, "gtk-im-context-simple") == 0 || std::strcmp(id, "gtk-im-context-none") == 0)
        return im_kind::none;
    if (std::strcmp(id, "xim") == 0) return im_kind::xim;
    if (std::strcmp(id, "ibus") == 0) return im_kind::ibus;
    if (std::strcmp(id, "fcitx") == 0 || std::strcmp(id, "fcitx5") == 0) return im_kind::fcitx;
    if (std::strcmp(id, "wayland") == 0 || std::strcmp(id, "waylandgtk") == 0) return im_kind::wayland;
    return im_kind::builtin;
}

bool input_method_server_running(im_kind kind, GdkDisplay *display) {
    switch (kind) {
    case im_kind::none: return false;
    case im_kind::builtin: return true;
    case im_kind::xim: return xim_server_announced(display);
    case im_kind::ibus: return bus_name_has_owner(kIbusName);
    case im_kind::fcitx: return bus_name_has_owner(kFcitxName);
    case im_kind::wayland: return daemon_behind_relay() != im_kind::none;
    }
    return false;
}

im_kind daemon_behind_relay() {
    if (bus_name_has_owner(kFcitxName)) return im_kind::fcitx;
    if (bus_name_has_owner(kIbusName)) return im_kind::ibus;
    return im_kind::none;
}

bool engine_switchable(im_kind kind) { return kind == im_kind::fcitx; }

namespace {

/* Fcitx's input context for a window comes into being, and takes the focus,
 * some time after GTK asked for it; a switch made before then goes nowhere.  So
 * the state is read back after each switch, and the switch made again until the
 * engine has it, for at most kSwitchTries rounds.  A newer switch replaces an
 * older one still being tried. */
const int kSwitchTries = 60;
const guint kSwitchRetryMs = 50;

struct engine_switch {
    bool active;
    int tries_left;
    unsigned generation;
};
unsigned current_generation = 0;
int switches_in_flight = 0;

void finish_switch(engine_switch *sw) {
    delete sw;
    switches_in_flight--;
}

void send_switch(engine_switch *sw);

gboolean retry_switch(gpointer data) {
    send_switch(static_cast<engine_switch *>(data));
    return G_SOURCE_REMOVE;
}

/* Controller1.State: 0 no input context has the focus, 1 inactive, 2 active. */
void on_state(GObject *source, GAsyncResult *result, gpointer data) {
    auto *sw = static_cast<engine_switch *>(data);
    GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    int state = -1;
    if (reply) {
        g_variant_get(reply, "(i)", &state);
        g_variant_unref(reply);
    }
    /* Switched off also counts when no context has the focus any more. */
    bool done = sw->active ? state == 2 : (state == 1 || state == 0);
    if (done || sw->generation != current_generation || --sw->tries_left <= 0) {
        finish_switch(sw);
        return;
    }
    g_timeout_add(kSwitchRetryMs, retry_switch, sw);
}

void send_switch(engine_switch *sw) {
    GDBusConnection *bus = session_bus();
    if (!bus || sw->generation != current_generation) {
        if (bus) g_object_unref(bus);
        finish_switch(sw);
        return;
    }
    g_dbus_connection_call(bus, kFcitxName, kFcitxControllerPath, kFcitxControllerInterface,
                           sw->active ? "Activate" : "Deactivate", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                           kBusTimeoutMs, nullptr, nullptr, nullptr);
    g_dbus_connection_call(bus, kFcitxName, kFcitxControllerPath, kFcitxControllerInterface, "State", nullptr,
                           G_VARIANT_TYPE("(i)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, on_state, sw);
    g_object_unref(bus);
}

} // namespace

void engine_set_active(bool active) {
    switches_in_flight++;
    send_switch(new engine_switch{active, kSwitchTries, ++current_generation});
}

int engine_state_now() {
    if (switches_in_flight > 0) return -1;
    GDBusConnection *bus = session_bus();
    if (!bus) return -1;
    GVariant *reply = g_dbus_connection_call_sync(bus, kFcitxName, kFcitxControllerPath, kFcitxControllerInterface,
                                                  "State", nullptr, G_VARIANT_TYPE("(i)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kStateReadTimeoutMs, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return -1;
    int state = -1;
    g_variant_get(reply, "(i)", &state);
    g_variant_unref(reply);
    return state;
}

} // namespace vur_gtk
