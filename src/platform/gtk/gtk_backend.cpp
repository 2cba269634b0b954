/* gtk_backend.cpp -- the GTK 3 display backend record: start-up and the event
 * loop that the core's GetMessageA runs on the window thread. */
#include "platform/gtk/gtk_window.h"

#include <clocale>
#include <initializer_list>

namespace vur_gtk {
namespace {

/* gtk_init sets every category of the C library's locale from the environment.
 * GTK needs the character type (input methods, compose sequences) and the
 * messages (its own labels); the rest goes back to the "C" locale that a program
 * starts in, so that the application formats and reads numbers and times as it
 * does on the headless backend.  Runs before the application thread exists. */
void restore_program_locale() {
    for (int category : {LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY}) std::setlocale(category, "C");
}

bool init() {
    bool ok = gtk_init_check(nullptr, nullptr);
    restore_program_locale();
    if (ok) watch_display();
    return ok;
}

gboolean on_time_out(gpointer) { return G_SOURCE_REMOVE; }

/* One blocking iteration of GTK's main context returns after it dispatched
 * something or was woken; a time-out source bounds the wait. */
void wait_events(int timeout_ms) {
    if (timeout_ms == 0) {
        g_main_context_iteration(nullptr, FALSE);
        return;
    }
    GSource *timer = nullptr;
    if (timeout_ms > 0) {
        timer = g_timeout_source_new(static_cast<guint>(timeout_ms));
        g_source_set_callback(timer, on_time_out, nullptr, nullptr);
        g_source_attach(timer, nullptr);
    }
    g_main_context_iteration(nullptr, TRUE);
    if (timer) {
        g_source_destroy(timer);
        g_source_unref(timer);
    }
}

void wake() { g_main_context_wakeup(nullptr); }

backend_window *open(const vur_platform::window_desc &desc) { return open_window(desc); }

// The backend's record, filled field by field so that no function can land in
// another's place.
vur_platform::backend make_backend() {
    vur_platform::backend b{};
    b.name = "gtk";
    b.init = init;
    b.open_window = open;
    b.destroy_window = destroy_window;
    b.show_window = show_window;
    b.set_title = set_title;
    b.set_client_size = set_client_size;
    b.present = present;
    b.wait_events = wait_events;
    b.wake = wake;
    b.message_box_open = message_box_open;
    b.set_grab = set_grab;
    b.ime_available = ime_available;
    b.ime_set_open = ime_set_open;
    b.ime_set_cursor = ime_set_cursor;
    b.paced_by_display = true; /* the drawing area's draw handler reports each frame */
    return b;
}

} // namespace
} // namespace vur_gtk

const vur_platform::backend *vur_platform::gtk_backend() {
    static const vur_platform::backend the_backend = vur_gtk::make_backend();
    return &the_backend;
}
