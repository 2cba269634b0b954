/* gtk_input.cpp -- keys, characters, the pointer and the input method of a GTK
 * window, turned into the core's input events.
 *
 * Keys are identified by GDK key value (key_map.h).  Characters come from the
 * window's GtkIMContext ("commit") while the input method is open; with a real
 * input method closed, printable keys give their own character.  Alt combinations
 * and F10 are system keys: reported as such and left to GTK, which gives them to
 * the menu bar (mnemonics, F10), as Windows does.  Every other key is claimed, so
 * that Tab does not move the keyboard focus.
 */
#include <cmath>
#include <cstring>

#include <gtk/gtk.h>
#if defined(VUR_HAVE_WAYLAND) && defined(GDK_WINDOWING_WAYLAND)
#include <gdk/gdkwayland.h>
#endif

#include "platform/core/backend/key_table.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/ibus_context.h"
#include "platform/gtk/key_map.h"
#include "platform/gtk/zoom.h"

namespace vur_gtk {
namespace {

using vur_platform::key_event;
using vur_platform::pointer_kind;

/* The input method sees the keys while it is open, and always when it is GTK's
 * plain one (which gives dead keys and compose sequences) or one whose engine
 * the program switches: closed, that engine is the plain keyboard, which lets
 * keys pass, and the user's own hotkey still opens it, as on Windows. */
bool keys_through_im(const backend_window *w) { return w->im && (!w->ime_present || w->ime_open || w->ime_switchable); }

bool is_shift_key(unsigned kv) { return kv == GDK_KEY_Shift_L || kv == GDK_KEY_Shift_R; }
bool is_ctrl_key(unsigned kv) { return kv == GDK_KEY_Control_L || kv == GDK_KEY_Control_R; }
bool is_alt_key(unsigned kv) {
    return kv == GDK_KEY_Alt_L || kv == GDK_KEY_Alt_R || kv == GDK_KEY_Meta_L || kv == GDK_KEY_Meta_R;
}

key_event describe_key(const GdkEventKey *e) {
    bool press = e->type == GDK_KEY_PRESS;
    unsigned kv = e->keyval;
    KeyIdentity id = identify_key(kv);
    key_event k{};
    k.vk = id.vk;
    k.scan = id.scan;
    k.extended = id.extended;
    /* GDK's state is the one before this event; a modifier's own key counts. */
    k.shift = (e->state & GDK_SHIFT_MASK) != 0;
    k.ctrl = (e->state & GDK_CONTROL_MASK) != 0;
    k.alt = (e->state & GDK_MOD1_MASK) != 0;
    if (is_shift_key(kv)) k.shift = press;
    if (is_ctrl_key(kv)) k.ctrl = press;
    if (is_alt_key(kv)) k.alt = press;
    k.char_count = 0;
    return k;
}

/* Which keys the input method sees while it has the keys.  GTK's plain one
 * ignores Ctrl combinations but would start its Unicode entry on Ctrl+Shift+U,
 * so it gets none; a real one gets them all but Ctrl+Shift+U, which is the
 * application's Ctrl+U (21) as on Windows, not the toolkit's Unicode entry. */
bool wanted_by_im(const backend_window *w, const key_event &k) {
    if (!k.ctrl) return true;
    return w->ime_present && !(k.shift && k.vk == 'U');
}

/* Shift with a keypad key while Num Lock is off: the navigation key.  The event
 * itself when nothing changes, so that the input method sees GTK's own event. */
GdkEventKey *with_keypad_twin(GdkEventKey *e, GdkEventKey *storage) {
    unsigned twin =
        keypad_navigation_twin(e->keyval, (e->state & GDK_SHIFT_MASK) != 0, (e->state & GDK_MOD2_MASK) != 0);
    if (twin == e->keyval) return e;
    *storage = *e;
    storage->keyval = twin;
    return storage;
}

/* A key the input method let pass has been through the engine, and so has every
 * key before it: one of them may have been the engine's own hotkey (Ctrl+Space
 * by default), with which the user switched it.  The window's open status
 * follows before the program sees the key, as a user's switch does on Windows. */
void follow_engine(backend_window *w) {
    int state = engine_state_now();
    if (state != 1 && state != 2) return;
    bool open = state == 2;
    if (open == w->ime_open) return;
    w->ime_open = open;
    vur_platform::core_ime_open_changed(w->hwnd, open);
}

/* F11 switches the window to and from full screen, as in other programs; it
 * gives the program no code, so the program never sees it. */
bool toggles_full_screen(const GdkEventKey *e) { return e->keyval == GDK_KEY_F11 && !(e->state & GDK_MOD1_MASK); }

void toggle_full_screen(backend_window *w) {
    GdkWindow *gw = gtk_widget_get_window(w->window);
    if (!gw) return;
    if (gdk_window_get_state(gw) & GDK_WINDOW_STATE_FULLSCREEN)
        gtk_window_unfullscreen(GTK_WINDOW(w->window));
    else
        gtk_window_fullscreen(GTK_WINDOW(w->window));
}

/* GTK's plain input method (dead keys and compose sequences) eats any key that
 * does not go on with a sequence, and gives a dead key then Space as the
 * accent's ASCII look-alike ('\'' for the acute).  On Windows a key that types no
 * character (F9, Left, Return) arrives as without the dead key, which still
 * waits for its letter, and a dead key then Space gives the accent itself
 * (U+00B4 for the acute).  So such keys pass the plain method by, and the
 * backend notes the dead key it holds to give its accent on Space. */
enum class plain_step { to_method, pass_by, accent_alone };

plain_step plain_method_step(backend_window *w, unsigned kv, gunichar typed, bool ctrl) {
    if (is_modifier_key(kv)) return plain_step::to_method;
    if (is_dead_key(kv)) {
        /* A second dead key ends the sequence (both give their accents). */
        w->dead_key = w->dead_key ? 0 : kv;
        return plain_step::to_method;
    }
    if (typed < 0x20 || typed == 0x7F) return plain_step::pass_by;
    const bool accent = kv == GDK_KEY_space && !ctrl && dead_key_accent(w->dead_key) != 0;
    if (!accent) w->dead_key = 0;
    return accent ? plain_step::accent_alone : plain_step::to_method;
}

gboolean on_key_press(GtkWidget *, GdkEventKey *original, gpointer data) {
    vur_platform::core_input_coming(); // the application wakes while the key is worked out
    auto *w = static_cast<backend_window *>(data);
    GdkEventKey storage;
    GdkEventKey *e = with_keypad_twin(original, &storage);
    key_event k = describe_key(e);
    unsigned kv = e->keyval;

    if (k.alt || kv == GDK_KEY_F10) {
        if (ibus_context_hold_behind(w->im, e)) return TRUE;
        /* WM_SYSKEYDOWN, and GTK's own handling: the menu bar's mnemonics and F10. */
        vur_platform::core_key_down(w->hwnd, k);
        return FALSE;
    }
    if (toggles_full_screen(e)) {
        if (!ibus_context_hold_behind(w->im, e)) toggle_full_screen(w);
        return TRUE;
    }
    /* The character the key types on this keyboard's layout decides what Ctrl
     * makes of it, so Ctrl+^ is 30 wherever ^ lies. */
    gunichar typed = gdk_keyval_to_unicode(kv);
    bool to_im = keys_through_im(w) && wanted_by_im(w, k);
    if (to_im && !w->ime_present) {
        switch (plain_method_step(w, kv, typed, k.ctrl)) {
        case plain_step::pass_by: to_im = false; break;
        case plain_step::accent_alone: {
            char accent[8] = {0};
            accent[g_unichar_to_utf8(dead_key_accent(w->dead_key), accent)] = '\0';
            w->dead_key = 0;
            gtk_im_context_reset(w->im);
            vur_platform::core_key_down(w->hwnd, k);
            vur_platform::core_text(w->hwnd, accent);
            return TRUE;
        }
        case plain_step::to_method: break;
        }
    }
    /* A key the engine does not see waits behind those it has not answered yet. */
    if (!to_im && ibus_context_hold_behind(w->im, e)) return TRUE;
    if (to_im && gtk_im_context_filter_keypress(w->im, e)) {
        /* GTK's plain input method took the key to give its character as typed
         * text (or to start a dead key): the key is held all the same, as the
         * program may ask (key_is_down), with no character of its own.  The
         * IBus context takes every key and gives again those its engine lets pass. */
        if (!w->ime_present) vur_platform::core_key_down(w->hwnd, k);
        return TRUE;
    }
    if (to_im && w->ime_present && w->ime_switchable) follow_engine(w);

    char text[8] = {0};
    int control = vur_platform::control_character(k.vk, typed < 0x80 ? typed : 0, k.ctrl);
    if (control >= 0) {
        /* Ctrl+@ gives 0, as the platform's key translation does; the host
         * queues no code 0. */
        k.chars[0] = static_cast<unsigned char>(control);
        k.char_count = 1;
    } else if (!k.ctrl && !is_modifier_key(kv)) {
        /* No input method in the way, or one that let the key pass: the key's
         * own character. */
        if (typed >= 0x20 && typed != 0x7F) text[g_unichar_to_utf8(typed, text)] = '\0';
    }
    vur_platform::core_key_down(w->hwnd, k);
    if (text[0]) vur_platform::core_text(w->hwnd, text);
    return TRUE;
}

gboolean on_key_release(GtkWidget *, GdkEventKey *original, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    GdkEventKey storage;
    GdkEventKey *e = with_keypad_twin(original, &storage);
    key_event k = describe_key(e);
    if (toggles_full_screen(e)) return TRUE;
    bool system = k.alt || e->keyval == GDK_KEY_F10;
    const bool to_im = !system && keys_through_im(w) && w->ime_present && wanted_by_im(w, k);
    if (to_im ? gtk_im_context_filter_keypress(w->im, e) : ibus_context_hold_behind(w->im, e)) return TRUE;
    vur_platform::core_key_up(w->hwnd, k);
    return system ? FALSE : TRUE;
}

void on_commit(GtkIMContext *, const gchar *text, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    if (text && *text) vur_platform::core_text(w->hwnd, text);
}

gboolean on_focus_in(GtkWidget *, GdkEventFocus *, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    if (keys_through_im(w)) {
        gtk_im_context_focus_in(w->im);
        /* The engine's state belongs to the focused input context: give it ours. */
        if (w->ime_present && w->ime_switchable) engine_set_active(w->ime_open);
    }
    return FALSE;
}

gboolean on_focus_out(GtkWidget *, GdkEventFocus *, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    if (w->im) gtk_im_context_focus_out(w->im);
    /* The keys held now are released elsewhere, where this window sees no key-up. */
    vur_platform::core_focus_lost(w->hwnd);
    return FALSE;
}

/* In screen pixels: a place in the border around the picture is beyond the
 * screen's edge, as a place outside the window is. */
void report_pointer(backend_window *w, pointer_kind kind, double x, double y, guint state) {
    const picture_place place = picture_place_of(w);
    vur_platform::core_pointer_event(w->hwnd, kind, window_to_screen(x - place.left, place.scale),
                                     window_to_screen(y - place.top, place.scale), (state & GDK_SHIFT_MASK) != 0,
                                     (state & GDK_CONTROL_MASK) != 0);
}

gboolean on_button_press(GtkWidget *area, GdkEventButton *e, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    /* A double click also sends GDK_2BUTTON_PRESS after the second press: not a
     * press of its own. */
    if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_PRIMARY) return TRUE;
    gtk_widget_grab_focus(area);
    report_pointer(w, pointer_kind::press, e->x, e->y, e->state);
    return TRUE;
}

gboolean on_button_release(GtkWidget *, GdkEventButton *e, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    if (e->button != GDK_BUTTON_PRIMARY) return TRUE;
    report_pointer(w, pointer_kind::release, e->x, e->y, e->state);
    return TRUE;
}

gboolean on_motion(GtkWidget *, GdkEventMotion *e, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    report_pointer(w, pointer_kind::move, e->x, e->y, e->state);
    return TRUE;
}

/* GTK merges pointer moves into one per frame unless the drawing area's own
 * GdkWindow asks for every one; the application sees each move, as on Windows. */
void on_area_realize(GtkWidget *area, gpointer) {
    gdk_window_set_event_compression(gtk_widget_get_window(area), FALSE);
}

/* An input method places its candidate window by the text cursor, given in the
 * coordinates of the toplevel's GdkWindow (its client window) in the toolkit's
 * units, which the desktop's scale factor does not change: the program's cursor in
 * screen pixels, at the picture's scale and place in the drawing area.  Without
 * one, the bottom-left corner of the picture stands for it. */
void place_im_cursor(backend_window *w) {
    if (!w->im || !w->area) return;
    GtkAllocation area;
    gtk_widget_get_allocation(w->area, &area);
    const picture_place place = picture_place_of(w);
    const int z = place.scale, x = area.x + place.left, y = area.y + place.top;
    GdkRectangle cursor = {x, y + w->client_height * z - 1, 1, 1};
    if (w->ime_cursor_set) {
        const RECT &c = w->ime_cursor;
        cursor = {x + static_cast<int>(c.left) * z, y + static_cast<int>(c.top) * z,
                  static_cast<int>(c.right - c.left) * z, static_cast<int>(c.bottom - c.top) * z};
    }
    gtk_im_context_set_cursor_location(w->im, &cursor);
    /* The composition and the candidates shown over the window move with the cursor. */
    if (w->preedit_shown || w->candidates_shown) gtk_widget_queue_draw(w->area);
}

void on_area_size_allocate(GtkWidget *, GdkRectangle *, gpointer data) {
    place_im_cursor(static_cast<backend_window *>(data));
}

/* Whether the context is a real input method, given whether its server runs
 * (input_method_server_running): GTK's plain context (compose sequences only),
 * its "none" context and a module whose server is not there are no input
 * method.  Notes whether the program switches
 * its engine: Fcitx 5 reached through GTK's fcitx module, or serving the
 * compositor's relay (GTK's wayland module), where a new input context starts
 * with the engine off all the same. */
bool real_input_method(backend_window *w, im_kind kind, bool running) {
    w->ime_switchable = engine_switchable(kind == im_kind::wayland ? daemon_behind_relay() : kind);
    /* Fcitx over its bus shows the composition in its own window; with any
     * other, the backend shows it. */
    if (running && kind != im_kind::fcitx) show_preedit(w, true);
    return running;
}

bool on_wayland(backend_window *w) {
#if defined(VUR_HAVE_WAYLAND) && defined(GDK_WINDOWING_WAYLAND)
    return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(w->window));
#else
    (void)w;
    return false;
#endif
}

/* On Wayland GTK's IBus module leaves the engine's candidates to IBus's panel,
 * which cannot place them there, and Mozc's own candidate window is an X
 * program: the backend's own input context on IBus takes the module's place,
 * and the backend draws the candidates.  Without IBus's daemon GTK's module
 * stays (it falls back to GTK's plain method, with its dead keys). */
void take_own_ibus_context(backend_window *w) {
    GtkIMContext *own = ibus_context_new();
    if (!own) return;
    gtk_im_context_set_client_window(w->im, nullptr);
    g_object_unref(w->im);
    w->im = own;
    gtk_im_context_set_client_window(w->im, gtk_widget_get_window(w->window));
    show_candidates(w);
}

} // namespace

void connect_input(backend_window *w) {
    gtk_widget_add_events(w->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(w->area, "realize", G_CALLBACK(on_area_realize), w);
    g_signal_connect(w->area, "size-allocate", G_CALLBACK(on_area_size_allocate), w);
    g_signal_connect(w->area, "button-press-event", G_CALLBACK(on_button_press), w);
    g_signal_connect(w->area, "button-release-event", G_CALLBACK(on_button_release), w);
    g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(on_motion), w);
    g_signal_connect(w->window, "key-press-event", G_CALLBACK(on_key_press), w);
    g_signal_connect(w->window, "key-release-event", G_CALLBACK(on_key_release), w);
    g_signal_connect(w->window, "focus-in-event", G_CALLBACK(on_focus_in), w);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(on_focus_out), w);

    w->im = gtk_im_multicontext_new();
    gtk_widget_realize(w->window);
    gtk_im_context_set_client_window(w->im, gtk_widget_get_window(w->window));
    const im_kind kind = classify_input_method(gtk_im_multicontext_get_context_id(GTK_IM_MULTICONTEXT(w->im)));
    const bool running = input_method_server_running(kind, gtk_widget_get_display(w->window));
    if (kind == im_kind::ibus && running && on_wayland(w)) take_own_ibus_context(w);
    /* The application draws no preedit text: the input method shows its own, or
     * the backend does (preedit.cpp). */
    gtk_im_context_set_use_preedit(w->im, FALSE);
    g_signal_connect(w->im, "commit", G_CALLBACK(on_commit), w);
    w->ime_present = real_input_method(w, kind, running);
    w->ime_open = w->ime_present;
}

void set_grab(backend_window *w, bool on) {
    if (!w || !w->area) return;
    GdkWindow *gw = gtk_widget_get_window(w->area);
    GdkSeat *seat = gdk_display_get_default_seat(gtk_widget_get_display(w->area));
    if (!gw || !seat) return;
    if (on && !w->grabbed) {
        w->grabbed = gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr,
                                   nullptr) == GDK_GRAB_SUCCESS;
    } else if (!on && w->grabbed) {
        gdk_seat_ungrab(seat);
        w->grabbed = false;
    }
    /* Other clients see the grab change now, not at GTK's next flush. */
    gdk_display_flush(gtk_widget_get_display(w->area));
}

bool ime_available(backend_window *w, bool *starts_open) {
    *starts_open = w && w->ime_open;
    return w && w->ime_present;
}

void ime_set_open(backend_window *w, bool open) {
    if (!w || !w->ime_present || w->ime_open == open) return;
    w->ime_open = open;
    bool focused = w->window && gtk_window_has_toplevel_focus(GTK_WINDOW(w->window));
    /* Where the program switches the engine, the input context keeps the focus
     * and the engine is switched: now when the window has the focus (the switch
     * acts on the focused context), else when the focus comes.  What was being
     * composed is dropped.  Any other input method goes with the focus. */
    if (w->ime_switchable) {
        if (focused) engine_set_active(open);
        if (!open) gtk_im_context_reset(w->im);
        return;
    }
    if (open) {
        if (focused) gtk_im_context_focus_in(w->im);
    } else {
        /* Whatever was being composed is dropped, and the input method's own
         * window goes away with the focus. */
        gtk_im_context_reset(w->im);
        gtk_im_context_focus_out(w->im);
    }
}

void ime_set_cursor(backend_window *w, const RECT *cursor) {
    if (!w) return;
    w->ime_cursor_set = cursor != nullptr;
    if (cursor) w->ime_cursor = *cursor;
    place_im_cursor(w);
}

} // namespace vur_gtk
