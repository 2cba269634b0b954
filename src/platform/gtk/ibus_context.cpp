/* ibus_context.cpp -- the backend's own GtkIMContext on IBus (ibus_context.h).
 *
 * It asks IBus for the composition, the focus and the candidates
 * (PREEDIT_TEXT | FOCUS | LOOKUP_TABLE | AUXILIARY_TEXT): ibus-daemon then sends
 * the engine's candidate list and its line under it to this context instead of
 * the panel.  A key goes to the engine with ProcessKeyEvent without waiting for
 * its answer (as GTK's module does by default): filter_keypress takes it, and a
 * key the engine lets pass, or sends back itself (ForwardKeyEvent), is given to
 * the window again once answered, marked, so that filter_keypress lets it by and
 * the backend's key path gives its code.  The engine's text for a key
 * (CommitText) comes before the key's answer on the one connection, so it
 * reaches the program before a key let pass after it.  Keys wait in the order
 * typed: a key answered goes on only after every key before it. */
#include "platform/gtk/ibus_context.h"

#ifdef VUR_HAVE_IBUS

#include <algorithm>
#include <deque>

#include <ibus.h>

namespace vur_gtk {
namespace {

/* Marks a key event the engine has answered: it passes the context by. */
constexpr guint kAnsweredMask = IBUS_FORWARD_MASK;

/* A key given to the engine, or one to give the program after those before it. */
struct waiting_key {
    guint64 serial;
    GdkEvent *event; /* the context's own copy */
    bool answered;
    bool handled; /* by the engine: the program does not see the key */
};

/* What the context holds besides its GObject parts. */
struct ibus_state {
    IBusInputContext *ibus = nullptr;
    GdkWindow *client = nullptr; /* the window forwarded keys are given to */
    std::deque<waiting_key> waiting;
    guint64 next_serial = 0;
    bool focused = false;
    std::string preedit;
    PangoAttrList *preedit_attrs = nullptr;
    int preedit_cursor = 0;
    bool preedit_visible = false;
    IBusLookupTable *table = nullptr; /* the last list the engine sent */
    bool table_visible = false;
    std::string note;
    bool note_visible = false;
    candidate_page page;
    bool page_shown = false;
    bool use_preedit = true;
    bool cursor_set = false;
    GdkRectangle cursor{};
};

struct VurIbusContext {
    GtkIMContext parent;
    ibus_state *state;
};
struct VurIbusContextClass {
    GtkIMContextClass parent_class;
};

GType vur_ibus_context_get_type();
G_DEFINE_TYPE(VurIbusContext, vur_ibus_context, GTK_TYPE_IM_CONTEXT)

guint candidates_changed_signal = 0;

ibus_state *state_of(GtkIMContext *im) { return reinterpret_cast<VurIbusContext *>(im)->state; }

/* The largest page of candidates shown (IBus's own limit for a page). */
constexpr guint kMaxPage = 16;

const char *text_of(IBusText *text) { return text && text->text ? text->text : ""; }

/* The engine's styles in Pango's terms; IBus counts characters, Pango bytes.
 * Ranges beyond the text are cut to it. */
PangoAttrList *pango_attributes(IBusText *text) {
    PangoAttrList *list = pango_attr_list_new();
    IBusAttrList *attrs = text ? text->attrs : nullptr;
    const char *s = text_of(text);
    const glong length = g_utf8_strlen(s, -1);
    for (guint i = 0; attrs; i++) {
        IBusAttribute *a = ibus_attr_list_get(attrs, i);
        if (!a) break;
        const glong start = std::min<glong>(ibus_attribute_get_start_index(a), length);
        const glong end = std::max(start, std::min<glong>(ibus_attribute_get_end_index(a), length));
        const guint value = ibus_attribute_get_value(a);
        PangoAttribute *p = nullptr;
        switch (ibus_attribute_get_attr_type(a)) {
        case IBUS_ATTR_TYPE_UNDERLINE:
            p = pango_attr_underline_new(value <= PANGO_UNDERLINE_ERROR ? static_cast<PangoUnderline>(value)
                                                                        : PANGO_UNDERLINE_SINGLE);
            break;
        case IBUS_ATTR_TYPE_FOREGROUND:
            p = pango_attr_foreground_new(((value >> 16) & 0xFF) * 257, ((value >> 8) & 0xFF) * 257,
                                          (value & 0xFF) * 257);
            break;
        case IBUS_ATTR_TYPE_BACKGROUND:
            p = pango_attr_background_new(((value >> 16) & 0xFF) * 257, ((value >> 8) & 0xFF) * 257,
                                          (value & 0xFF) * 257);
            break;
        default: break;
        }
        if (!p) continue;
        p->start_index = static_cast<guint>(g_utf8_offset_to_pointer(s, start) - s);
        p->end_index = static_cast<guint>(g_utf8_offset_to_pointer(s, end) - s);
        pango_attr_list_insert(list, p);
    }
    return list;
}

/* The page that holds the engine's cursor, as IBus's own panel shows it. */
void make_page(ibus_state *st) {
    st->page = candidate_page{};
    IBusLookupTable *t = st->table;
    const guint count = t ? ibus_lookup_table_get_number_of_candidates(t) : 0;
    if (t && st->table_visible && count > 0) {
        const guint size = std::min(kMaxPage, std::max(1u, ibus_lookup_table_get_page_size(t)));
        const guint cursor = ibus_lookup_table_get_cursor_pos(t);
        const guint first = cursor / size * size;
        for (guint i = first; i < count && i < first + size; i++) {
            IBusText *label = ibus_lookup_table_get_label(t, i - first);
            IBusText *text = ibus_lookup_table_get_candidate(t, i);
            st->page.labels.push_back(*text_of(label) ? text_of(label) : std::to_string(i - first + 1));
            st->page.texts.push_back(text_of(text));
        }
        if (ibus_lookup_table_is_cursor_visible(t)) st->page.cursor = static_cast<int>(cursor - first);
    }
    if (st->note_visible) st->page.note = st->note;
}

void candidates_changed(GtkIMContext *im) {
    ibus_state *st = state_of(im);
    make_page(st);
    st->page_shown = !st->page.texts.empty() || !st->page.note.empty();
    g_signal_emit(im, candidates_changed_signal, 0);
}

void set_preedit(GtkIMContext *im, const char *text, PangoAttrList *attrs, int cursor, bool visible) {
    ibus_state *st = state_of(im);
    const bool was = st->preedit_visible && !st->preedit.empty();
    st->preedit = text ? text : "";
    if (st->preedit_attrs) pango_attr_list_unref(st->preedit_attrs);
    st->preedit_attrs = attrs;
    /* The caret lies within the text, wherever the engine puts it. */
    st->preedit_cursor = std::min(cursor, static_cast<int>(g_utf8_strlen(st->preedit.c_str(), -1)));
    st->preedit_visible = visible;
    const bool now = visible && !st->preedit.empty();
    if (now && !was) g_signal_emit_by_name(im, "preedit-start");
    if (now || was) g_signal_emit_by_name(im, "preedit-changed");
    if (was && !now) g_signal_emit_by_name(im, "preedit-end");
}

void on_commit_text(IBusInputContext *, IBusText *text, gpointer data) {
    if (*text_of(text)) g_signal_emit_by_name(data, "commit", text_of(text));
}

void on_update_preedit(IBusInputContext *, IBusText *text, guint cursor, gboolean visible, gpointer data) {
    set_preedit(GTK_IM_CONTEXT(data), text_of(text), pango_attributes(text),
                static_cast<int>(std::min<guint>(cursor, G_MAXINT)), visible);
}

void on_show_preedit(IBusInputContext *, gpointer data) {
    ibus_state *st = state_of(GTK_IM_CONTEXT(data));
    set_preedit(GTK_IM_CONTEXT(data), st->preedit.c_str(), pango_attr_list_ref(st->preedit_attrs), st->preedit_cursor,
                true);
}

void on_hide_preedit(IBusInputContext *, gpointer data) {
    ibus_state *st = state_of(GTK_IM_CONTEXT(data));
    set_preedit(GTK_IM_CONTEXT(data), st->preedit.c_str(), pango_attr_list_ref(st->preedit_attrs), st->preedit_cursor,
                false);
}

void on_update_table(IBusInputContext *, IBusLookupTable *table, gboolean visible, gpointer data) {
    ibus_state *st = state_of(GTK_IM_CONTEXT(data));
    if (st->table) g_object_unref(st->table);
    st->table = static_cast<IBusLookupTable *>(g_object_ref_sink(table));
    st->table_visible = visible;
    candidates_changed(GTK_IM_CONTEXT(data));
}

void on_show_table(IBusInputContext *, gpointer data) {
    state_of(GTK_IM_CONTEXT(data))->table_visible = true;
    candidates_changed(GTK_IM_CONTEXT(data));
}

void on_hide_table(IBusInputContext *, gpointer data) {
    state_of(GTK_IM_CONTEXT(data))->table_visible = false;
    candidates_changed(GTK_IM_CONTEXT(data));
}

void on_update_note(IBusInputContext *, IBusText *text, gboolean visible, gpointer data) {
    ibus_state *st = state_of(GTK_IM_CONTEXT(data));
    st->note = text_of(text);
    st->note_visible = visible;
    candidates_changed(GTK_IM_CONTEXT(data));
}

void on_show_note(IBusInputContext *, gpointer data) {
    state_of(GTK_IM_CONTEXT(data))->note_visible = true;
    candidates_changed(GTK_IM_CONTEXT(data));
}

void on_hide_note(IBusInputContext *, gpointer data) {
    state_of(GTK_IM_CONTEXT(data))->note_visible = false;
    candidates_changed(GTK_IM_CONTEXT(data));
}

/* The engine is gone with its composition and list (ibus-daemon ended): keys
 * pass as typed from now on. */
void on_context_destroyed(IBusInputContext *, gpointer data) {
    ibus_state *st = state_of(GTK_IM_CONTEXT(data));
    g_clear_object(&st->ibus);
    set_preedit(GTK_IM_CONTEXT(data), "", nullptr, 0, false);
    st->table_visible = st->note_visible = false;
    candidates_changed(GTK_IM_CONTEXT(data));
}

/* Gives the window, in order, the keys answered and not taken by the engine, up
 * to the first one still waiting for its answer. */
void give_answered_keys(GtkIMContext *im) {
    ibus_state *st = state_of(im);
    g_object_ref(im); /* the window's handlers may let the context go */
    while (!st->waiting.empty() && st->waiting.front().answered) {
        const waiting_key key = st->waiting.front();
        st->waiting.pop_front();
        if (!key.handled) {
            key.event->key.state |= kAnsweredMask;
            gtk_main_do_event(key.event);
        }
        gdk_event_free(key.event);
    }
    g_object_unref(im);
}

/* GTK's dispatch asks a key event for its device, which an event made here, or
 * a copy of one the backend made itself (a keypad key's twin), lacks. */
void give_keyboard(GdkEvent *event, GdkWindow *window) {
    GdkSeat *seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    if (seat && gdk_seat_get_keyboard(seat)) gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
}

GdkEvent *copy_key(GdkEvent *event) {
    GdkEvent *copy = gdk_event_copy(event);
    give_keyboard(copy, event->key.window);
    return copy;
}

guint64 wait_for(ibus_state *st, GdkEvent *event, bool answered) {
    st->waiting.push_back(waiting_key{st->next_serial, event, answered, false});
    return st->next_serial++;
}

struct key_question {
    GtkIMContext *im; /* held until the answer */
    guint64 serial;
};

void on_key_answered(GObject *source, GAsyncResult *result, gpointer data) {
    auto *q = static_cast<key_question *>(data);
    GError *error = nullptr;
    /* No answer (the engine hung or IBus went away) is FALSE: the key passes as typed. */
    const bool handled = ibus_input_context_process_key_event_async_finish(IBUS_INPUT_CONTEXT(source), result, &error);
    g_clear_error(&error);
    for (waiting_key &key : state_of(q->im)->waiting)
        if (key.serial == q->serial) {
            key.answered = true;
            key.handled = handled;
        }
    give_answered_keys(q->im);
    g_object_unref(q->im);
    delete q;
}

gboolean filter_keypress(GtkIMContext *im, GdkEventKey *e) {
    ibus_state *st = state_of(im);
    if (e->state & kAnsweredMask) return FALSE;
    if (!st->ibus || !st->focused) return ibus_context_hold_behind(im, e);
    guint state = e->state;
    if (e->type == GDK_KEY_RELEASE) state |= IBUS_RELEASE_MASK;
    /* IBus counts key codes from the kernel's, 8 below X's and GDK's. */
    const guint code = e->hardware_keycode >= 8 ? e->hardware_keycode - 8u : 0u;
    const guint64 serial = wait_for(st, copy_key(reinterpret_cast<GdkEvent *>(e)), false);
    ibus_input_context_process_key_event_async(st->ibus, e->keyval, code, state, -1, nullptr, on_key_answered,
                                               new key_question{GTK_IM_CONTEXT(g_object_ref(im)), serial});
    return TRUE;
}

/* A key the engine sends back in place of, or beside, the one it is answering:
 * it reaches the program where that key stands among those waiting. */
void on_forward_key(IBusInputContext *, guint keyval, guint keycode, guint state, gpointer data) {
    GtkIMContext *im = GTK_IM_CONTEXT(data);
    ibus_state *st = state_of(im);
    if (!st->client) return;
    GdkEvent *event = gdk_event_new(state & IBUS_RELEASE_MASK ? GDK_KEY_RELEASE : GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(st->client));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = static_cast<guint16>(std::min(keycode + 8u, 0xFFFFu));
    event->key.state = state & (GDK_MODIFIER_MASK & ~GDK_RELEASE_MASK);
    event->key.is_modifier = 0;
    give_keyboard(event, st->client);
    auto first_waiting =
        std::find_if(st->waiting.begin(), st->waiting.end(), [](const waiting_key &key) { return !key.answered; });
    st->waiting.insert(first_waiting, waiting_key{st->next_serial++, event, true, false});
    give_answered_keys(im);
}

void focus_in(GtkIMContext *im) {
    ibus_state *st = state_of(im);
    st->focused = true;
    if (st->ibus) ibus_input_context_focus_in(st->ibus);
}

/* The composition and the list go with the focus, as the engine's own windows do. */
void focus_out(GtkIMContext *im) {
    ibus_state *st = state_of(im);
    st->focused = false;
    if (st->ibus) ibus_input_context_focus_out(st->ibus);
    set_preedit(im, "", nullptr, 0, false);
    st->table_visible = st->note_visible = false;
    candidates_changed(im);
}

void reset(GtkIMContext *im) {
    ibus_state *st = state_of(im);
    if (st->ibus) ibus_input_context_reset(st->ibus);
}

void set_cursor_location(GtkIMContext *im, GdkRectangle *area) {
    ibus_state *st = state_of(im);
    st->cursor = *area;
    st->cursor_set = true;
    if (st->ibus) ibus_input_context_set_cursor_location(st->ibus, area->x, area->y, area->width, area->height);
}

void set_use_preedit(GtkIMContext *im, gboolean use) {
    ibus_state *st = state_of(im);
    st->use_preedit = use;
    if (!st->ibus) return;
    guint caps = IBUS_CAP_FOCUS | IBUS_CAP_LOOKUP_TABLE | IBUS_CAP_AUXILIARY_TEXT;
    if (use) caps |= IBUS_CAP_PREEDIT_TEXT;
    ibus_input_context_set_capabilities(st->ibus, caps);
}

void set_client_window(GtkIMContext *im, GdkWindow *window) {
    ibus_state *st = state_of(im);
    if (window) g_object_ref(window);
    if (st->client) g_object_unref(st->client);
    st->client = window;
}

void get_preedit_string(GtkIMContext *im, gchar **text, PangoAttrList **attrs, gint *cursor) {
    ibus_state *st = state_of(im);
    const bool shown = st->preedit_visible;
    if (text) *text = g_strdup(shown ? st->preedit.c_str() : "");
    if (attrs) *attrs = shown && st->preedit_attrs ? pango_attr_list_ref(st->preedit_attrs) : pango_attr_list_new();
    if (cursor) *cursor = shown ? st->preedit_cursor : 0;
}

void finalize(GObject *object) {
    ibus_state *st = reinterpret_cast<VurIbusContext *>(object)->state;
    if (st->ibus) {
        g_signal_handlers_disconnect_by_data(st->ibus, object);
        ibus_proxy_destroy(IBUS_PROXY(st->ibus));
        g_object_unref(st->ibus);
    }
    if (st->preedit_attrs) pango_attr_list_unref(st->preedit_attrs);
    if (st->table) g_object_unref(st->table);
    if (st->client) g_object_unref(st->client);
    for (const waiting_key &key : st->waiting) gdk_event_free(key.event);
    delete st;
    G_OBJECT_CLASS(vur_ibus_context_parent_class)->finalize(object);
}

void vur_ibus_context_init(VurIbusContext *self) { self->state = new ibus_state; }

void vur_ibus_context_class_init(VurIbusContextClass *klass) {
    GtkIMContextClass *im = GTK_IM_CONTEXT_CLASS(klass);
    im->filter_keypress = filter_keypress;
    im->focus_in = focus_in;
    im->focus_out = focus_out;
    im->reset = reset;
    im->set_cursor_location = set_cursor_location;
    im->set_use_preedit = set_use_preedit;
    im->set_client_window = set_client_window;
    im->get_preedit_string = get_preedit_string;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    candidates_changed_signal = g_signal_new("candidates-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                             nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

void connect_engine_signals(IBusInputContext *ibus, GtkIMContext *im) {
    g_signal_connect(ibus, "commit-text", G_CALLBACK(on_commit_text), im);
    g_signal_connect(ibus, "forward-key-event", G_CALLBACK(on_forward_key), im);
    g_signal_connect(ibus, "update-preedit-text", G_CALLBACK(on_update_preedit), im);
    g_signal_connect(ibus, "show-preedit-text", G_CALLBACK(on_show_preedit), im);
    g_signal_connect(ibus, "hide-preedit-text", G_CALLBACK(on_hide_preedit), im);
    g_signal_connect(ibus, "update-lookup-table", G_CALLBACK(on_update_table), im);
    g_signal_connect(ibus, "show-lookup-table", G_CALLBACK(on_show_table), im);
    g_signal_connect(ibus, "hide-lookup-table", G_CALLBACK(on_hide_table), im);
    g_signal_connect(ibus, "update-auxiliary-text", G_CALLBACK(on_update_note), im);
    g_signal_connect(ibus, "show-auxiliary-text", G_CALLBACK(on_show_note), im);
    g_signal_connect(ibus, "hide-auxiliary-text", G_CALLBACK(on_hide_note), im);
    g_signal_connect(ibus, "destroy", G_CALLBACK(on_context_destroyed), im);
}

/* Makes the context's input context on IBus once the bus is connected, and
 * gives it what the program told the context meanwhile. */
void attach(IBusBus *bus, GtkIMContext *im) {
    ibus_state *st = state_of(im);
    if (st->ibus || !ibus_bus_is_connected(bus)) return;
    st->ibus = ibus_bus_create_input_context(bus, "vur");
    if (!st->ibus) return;
    connect_engine_signals(st->ibus, im);
    set_use_preedit(im, st->use_preedit);
    if (st->cursor_set) set_cursor_location(im, &st->cursor);
    if (st->focused) ibus_input_context_focus_in(st->ibus);
}

void on_bus_connected(IBusBus *bus, gpointer im) { attach(bus, GTK_IM_CONTEXT(im)); }

} // namespace

GtkIMContext *ibus_context_new() {
    /* libibus keeps one connection to IBus for the process, the one GTK's IBus
     * module opens too, which may still be connecting: the input context is
     * made once it is connected, and made again after IBus restarted. */
    static IBusBus *bus = nullptr; /* held for the process, as GTK's module holds it */
    if (!bus) {
        ibus_init();
        bus = ibus_bus_new();
    }
    GtkIMContext *im = GTK_IM_CONTEXT(g_object_new(vur_ibus_context_get_type(), nullptr));
    g_signal_connect_object(bus, "connected", G_CALLBACK(on_bus_connected), im, static_cast<GConnectFlags>(0));
    attach(bus, im);
    return im;
}

bool ibus_context_hold_behind(GtkIMContext *im, GdkEventKey *e) {
    if (!im || !G_TYPE_CHECK_INSTANCE_TYPE(im, vur_ibus_context_get_type())) return false;
    ibus_state *st = state_of(im);
    if ((e->state & kAnsweredMask) || st->waiting.empty()) return false;
    wait_for(st, copy_key(reinterpret_cast<GdkEvent *>(e)), true);
    return true;
}

const candidate_page *ibus_context_candidates(GtkIMContext *im) {
    if (!im || !G_TYPE_CHECK_INSTANCE_TYPE(im, vur_ibus_context_get_type())) return nullptr;
    const ibus_state *st = state_of(im);
    return st->page_shown ? &st->page : nullptr;
}

} // namespace vur_gtk

#else

namespace vur_gtk {

GtkIMContext *ibus_context_new() { return nullptr; }
bool ibus_context_hold_behind(GtkIMContext *, GdkEventKey *) { return false; }
const candidate_page *ibus_context_candidates(GtkIMContext *) { return nullptr; }

} // namespace vur_gtk

#endif
