/* candidates.cpp -- the engine's candidate list, shown over the window where the
 * engine has no window of its own for it (IBus on Wayland: ibus_context.h).
 *
 * One row a candidate, its label (what selects it) before it, the one the
 * engine points at shown white on black, and the engine's line under the list
 * ("2/90") below: in a box whose top-left corner lies at the bottom-left of the
 * text cursor's line, as an input method's own candidate window opens, or above
 * the line where the window has no room below it.  Drawn after the picture and
 * the composition, in the window's pixels, never into the program's screen. */
#include <algorithm>

#include "platform/gtk/gtk_window.h"
#include "platform/gtk/ibus_context.h"

namespace vur_gtk {
namespace {

constexpr int kPadding = 3; /* left and right of the text, and between label and candidate */

/* One row's two columns. */
struct row_layouts {
    PangoLayout *label = nullptr;
    PangoLayout *text = nullptr;
};

/* The list laid out, with the box's size; empty when nothing is shown. */
struct list_layout {
    std::vector<row_layouts> rows;
    PangoLayout *note = nullptr;
    int cursor = -1;
    int label_width = 0; /* the widest label */
    int row_height = 0;
    int width = 0, height = 0;

    ~list_layout() {
        for (row_layouts &r : rows) {
            g_object_unref(r.label);
            g_object_unref(r.text);
        }
        if (note) g_object_unref(note);
    }
};

void lay_out(backend_window *w, const candidate_page &page, list_layout *out) {
    int text_width = 0;
    for (size_t i = 0; i < page.texts.size(); i++) {
        row_layouts r{line_layout(w, page.labels[i].c_str()), line_layout(w, page.texts[i].c_str())};
        int lw = 0, lh = 0, tw = 0, th = 0;
        pango_layout_get_pixel_size(r.label, &lw, &lh);
        pango_layout_get_pixel_size(r.text, &tw, &th);
        out->label_width = std::max(out->label_width, lw);
        text_width = std::max(text_width, tw);
        out->row_height = std::max({out->row_height, lh, th});
        out->rows.push_back(r);
    }
    int width = out->rows.empty() ? 0 : out->label_width + kPadding + text_width;
    int height = out->row_height * static_cast<int>(out->rows.size());
    if (!page.note.empty()) {
        out->note = line_layout(w, page.note.c_str());
        int nw = 0, nh = 0;
        pango_layout_get_pixel_size(out->note, &nw, &nh);
        width = std::max(width, nw);
        height += nh;
    }
    out->cursor = page.cursor;
    out->width = width + 2 * kPadding;
    out->height = height + 2 * box_edge;
}

/* The box's place in the area's pixels: below the cursor's line (the picture's
 * bottom edge without a cursor), else above it; moved left where it would pass
 * the area's right edge. */
GdkRectangle list_box(backend_window *w, const list_layout &list) {
    const picture_place place = picture_place_of(w);
    int left = place.left, line_bottom = place.top + w->client_height * place.scale;
    int line_top = line_bottom - default_cursor_line * place.scale;
    if (w->ime_cursor_set) {
        left = place.left + static_cast<int>(w->ime_cursor.left) * place.scale;
        line_top = place.top + static_cast<int>(w->ime_cursor.top) * place.scale;
        line_bottom = place.top + static_cast<int>(w->ime_cursor.bottom) * place.scale;
    }
    const int area_width = gtk_widget_get_allocated_width(w->area);
    const int area_height = gtk_widget_get_allocated_height(w->area);
    GdkRectangle box = {left, line_bottom, list.width, list.height};
    if (box.y + box.height > area_height) box.y = std::max(0, line_top - box.height);
    box.x = std::max(0, std::min(box.x, area_width - box.width));
    return box;
}

void redraw_list(backend_window *w) {
    if (w->candidates_shown) redraw_part(w, w->candidates_at);
}

void on_candidates_changed(GtkIMContext *im, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    redraw_list(w); /* where the old one was */
    w->candidates_shown = false;
    const candidate_page *page = ibus_context_candidates(im);
    if (!page || !w->area) return;
    list_layout list;
    lay_out(w, *page, &list);
    w->candidates_at = list_box(w, list);
    w->candidates_shown = true;
    redraw_list(w);
}

void show_layout(cairo_t *cr, PangoLayout *layout, int x, int y) {
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

} // namespace

void show_candidates(backend_window *w) {
    g_signal_connect(w->im, "candidates-changed", G_CALLBACK(on_candidates_changed), w);
}

void draw_candidates(backend_window *w, cairo_t *cr) {
    const candidate_page *page = w->candidates_shown ? ibus_context_candidates(w->im) : nullptr;
    if (!page) return;
    list_layout list;
    lay_out(w, *page, &list);
    const GdkRectangle box = list_box(w, list);
    w->candidates_at = box;
    cairo_save(cr);
    paint_box(cr, box);
    int y = box.y + box_edge;
    for (size_t i = 0; i < list.rows.size(); i++, y += list.row_height) {
        const bool pointed = static_cast<int>(i) == list.cursor;
        if (pointed) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_rectangle(cr, box.x + box_edge, y, box.width - 2 * box_edge, list.row_height);
            cairo_fill(cr);
        }
        const double ink = pointed ? 1 : 0;
        cairo_set_source_rgb(cr, ink, ink, ink);
        show_layout(cr, list.rows[i].label, box.x + kPadding, y);
        show_layout(cr, list.rows[i].text, box.x + kPadding + list.label_width + kPadding, y);
    }
    if (list.note) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        show_layout(cr, list.note, box.x + kPadding, y);
    }
    cairo_restore(cr);
}

} // namespace vur_gtk
