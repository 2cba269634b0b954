/* preedit.cpp -- what the input method is composing, shown over the window.
 *
 * Fcitx 5 reached over its bus shows the composition in its own candidate
 * window, and is left to.  Other input methods (IBus with Mozc, the
 * compositor's relay on Wayland, where the engine has no window of its own)
 * give the composition to the program to show; a program on Windows would have
 * the system show it at the composition window.  The backend draws it itself:
 * the text as the input method styles it (underlined), in a box over the
 * picture at the text cursor, with the caret, in the window's pixels and never
 * into the program's screen.  Nothing of it reaches the program before it is
 * committed. */
#include <algorithm>

#include "platform/gtk/gtk_window.h"

namespace vur_gtk {
namespace {

constexpr int kPadding = 2; /* left and right of the text, in the box */

} // namespace

/* In the window's font, sized so that a line of it covers the cursor's line as
 * the picture shows it (a line of the default size where no cursor was given),
 * so that it matches the program's text at any scale. */
PangoLayout *line_layout(backend_window *w, const char *text) {
    PangoLayout *layout = gtk_widget_create_pango_layout(w->area, text);
    const int line =
        w->ime_cursor_set ? static_cast<int>(w->ime_cursor.bottom - w->ime_cursor.top) : default_cursor_line;
    const int line_pixels = line * picture_place_of(w).scale - 2 * box_edge;
    PangoFontDescription *font =
        pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(layout)));
    /* A line of text is about 1.2 times its font's size. */
    pango_font_description_set_absolute_size(font, std::max(6, line_pixels * 5 / 6) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    return layout;
}

void paint_box(cairo_t *cr, const GdkRectangle &box) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    cairo_rectangle(cr, box.x + box_edge, box.y + box_edge, box.width - 2 * box_edge, box.height - 2 * box_edge);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void redraw_part(backend_window *w, const GdkRectangle &part) {
    if (w->area) gtk_widget_queue_draw_area(w->area, part.x, part.y, part.width, part.height);
}

namespace {

/* The layout of the composition, or null when nothing is being composed; the
 * box covers the cursor's line, so that the input method's own window below
 * the line leaves it whole. */
PangoLayout *preedit_layout(backend_window *w) {
    if (!w->area || !w->preedit || !*w->preedit) return nullptr;
    PangoLayout *layout = line_layout(w, w->preedit);
    if (w->preedit_attrs) pango_layout_set_attributes(layout, w->preedit_attrs);
    return layout;
}

/* Where the box goes, in the area's pixels: its top-left at the text cursor (the
 * line's top), else above the bottom-left corner of the picture; moved left
 * where it would pass the area's right edge. */
GdkRectangle preedit_box(backend_window *w, PangoLayout *layout) {
    int text_width = 0, text_height = 0;
    pango_layout_get_pixel_size(layout, &text_width, &text_height);
    const picture_place place = picture_place_of(w);
    GdkRectangle box = {0, 0, text_width + 2 * kPadding, text_height + 2 * box_edge};
    if (w->ime_cursor_set) {
        box.x = place.left + static_cast<int>(w->ime_cursor.left) * place.scale;
        box.y = place.top + static_cast<int>(w->ime_cursor.top) * place.scale;
    } else {
        box.x = place.left;
        box.y = place.top + w->client_height * place.scale - box.height;
    }
    const int area_width = gtk_widget_get_allocated_width(w->area);
    box.x = std::max(0, std::min(box.x, area_width - box.width));
    box.y = std::max(0, box.y);
    return box;
}

void redraw_box(backend_window *w) {
    if (w->preedit_shown) redraw_part(w, w->preedit_at);
}

void on_preedit_changed(GtkIMContext *im, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    redraw_box(w); /* where the old one was */
    g_free(w->preedit);
    if (w->preedit_attrs) pango_attr_list_unref(w->preedit_attrs);
    w->preedit = nullptr;
    w->preedit_attrs = nullptr;
    gtk_im_context_get_preedit_string(im, &w->preedit, &w->preedit_attrs, &w->preedit_cursor);
    w->preedit_shown = false;
    if (PangoLayout *layout = preedit_layout(w)) {
        w->preedit_at = preedit_box(w, layout);
        w->preedit_shown = true;
        g_object_unref(layout);
    }
    redraw_box(w);
}

} // namespace

void show_preedit(backend_window *w, bool on) {
    gtk_im_context_set_use_preedit(w->im, on);
    if (on) g_signal_connect(w->im, "preedit-changed", G_CALLBACK(on_preedit_changed), w);
}

void draw_preedit(backend_window *w, cairo_t *cr) {
    PangoLayout *layout = preedit_layout(w);
    if (!layout) return;
    const GdkRectangle box = preedit_box(w, layout);
    w->preedit_at = box;
    cairo_save(cr);
    paint_box(cr, box);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, box.x + kPadding, box.y + box_edge);
    pango_cairo_show_layout(cr, layout);
    /* The caret, where the input method puts it within the composition. */
    PangoRectangle caret;
    const int index = static_cast<int>(g_utf8_offset_to_pointer(w->preedit, w->preedit_cursor) - w->preedit);
    pango_layout_index_to_pos(layout, index, &caret);
    cairo_rectangle(cr, box.x + kPadding + caret.x / PANGO_SCALE, box.y + box_edge, 1, caret.height / PANGO_SCALE);
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(layout);
}

} // namespace vur_gtk
