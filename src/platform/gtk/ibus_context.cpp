/* ibus_context.cpp -- the backend's own GtkIMContext on IBus (ibus_context.h).
 *
 * It asks IBus for the composition, the focus and the candidates
 * (PREEDIT_TEXT | FOCUS | LOOKUP_TABLE | AUXILIARY_TEXT): ibus-daemon then sends
 * the engine's candidate list and its line under it to this context instead of
 * the panel.  A key goes to the engine with ProcessKeyEvent and waits for its
 * answer (as GTK's module does in its synchronous mode), so that a key the engine
 * lets pass reaches the program in its place among the others. */
#include "platform/gtk/ibus_context.h"

#ifdef VUR_HAVE_IBUS

#include <algorithm>

#include <ibus.h>

namespace vur_gtk {
namespace {

/* What the context holds besides its GObject parts. */
struct ibus_state {
    IBusInputContext *ibus = nullptr;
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

gboolean filter_keypress(GtkIMContext *im, GdkEventKey *e) {
    ibus_state *st = state_of(im);
    if (!st->ibus || !st->focused) return FALSE;
    guint state = e->state;
    if (e->type == GDK_KEY_RELEASE) state |= IBUS_RELEASE_MASK;
    /* IBus counts key codes from the kernel's, 8 below X's and GDK's. */
    const guint code = e->hardware_keycode >= 8 ? e->hardware_keycode - 8u : 0u;
    return ibus_input_context_process_key_event(st->ibus, e->keyval, code, state);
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
    im->get_preedit_string = get_preedit_string;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    candidates_changed_signal = g_signal_new("candidates-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                             nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

void connect_engine_signals(IBusInputContext *ibus, GtkIMContext *im) {
    g_signal_connect(ibus, "commit-text", G_CALLBACK(on_commit_text), im);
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
    if (!bus) return nullptr;
    GtkIMContext *im = GTK_IM_CONTEXT(g_object_new(vur_ibus_context_get_type(), nullptr));
    g_signal_connect_object(bus, "connected", G_CALLBACK(on_bus_connected), im, static_cast<GConnectFlags>(0));
    attach(bus, im);
    return im;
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
const candidate_page *ibus_context_candidates(GtkIMContext *) { return nullptr; }

} // namespace vur_gtk

#endif
