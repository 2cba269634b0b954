/* gtk_window.cpp -- the top-level window: menu bar from the menu resource, icon,
 * and the drawing area that paints the core's client surface, N x N window pixels
 * per screen pixel with no smoothing, at the largest whole N that the area's
 * size allows, centred in the theme's background. */
#include "platform/gtk/gtk_window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gtk/menu_text.h"
#include "platform/gtk/zoom.h"

namespace vur_gtk {
namespace {

using vur_platform::core_close_request;
using vur_platform::core_frame_shown;
using vur_platform::core_lock_surface;
using vur_platform::core_menu_command;
using vur_platform::core_unlock_surface;
using vur_platform::surface_view;

void on_menu_activate(GtkMenuItem *item, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "vur-command-id"));
    core_menu_command(w->hwnd, id);
}

/* When the seat's pointer is over none of the program's windows (a seat with no
 * pointer at all, as a keyboard-only desktop has, or a pointer elsewhere), GDK
 * on Wayland still places it at the top-left corner of the window, and the
 * crossing events GTK makes up when the menu takes its grab put it over the
 * first menu title: a menu opened from the keyboard (Alt+H) gave way to that
 * first menu at once.  Such an entry is dropped; a real pointer entering the
 * bar is over one of the windows and passes. */
gboolean on_menu_bar_enter(GtkWidget *, GdkEventCrossing *e, gpointer) {
    GdkDevice *pointer = gdk_event_get_device(reinterpret_cast<GdkEvent *>(e));
    return pointer && !gdk_device_get_window_at_position(pointer, nullptr, nullptr);
}

GtkWidget *build_menu_bar(backend_window *w, const vur_platform::menu_resource &menu) {
    GtkWidget *bar = gtk_menu_bar_new();
    g_signal_connect(bar, "enter-notify-event", G_CALLBACK(on_menu_bar_enter), nullptr);
    for (int p = 0; p < menu.popup_count; p++) {
        const vur_platform::menu_popup &popup = menu.popups[p];
        GtkWidget *top = gtk_menu_item_new_with_mnemonic(gtk_mnemonic_text(popup.text).c_str());
        GtkWidget *sub = gtk_menu_new();
        for (int i = 0; i < popup.item_count; i++) {
            const vur_platform::menu_item &it = popup.items[i];
            GtkWidget *item;
            if (!it.text) {
                item = gtk_separator_menu_item_new();
            } else {
                item = gtk_menu_item_new_with_mnemonic(gtk_mnemonic_text(it.text).c_str());
                g_object_set_data(G_OBJECT(item), "vur-command-id", GINT_TO_POINTER(it.id));
                g_signal_connect(item, "activate", G_CALLBACK(on_menu_activate), w);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(sub), item);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), sub);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    return bar;
}

void free_pixels(guchar *pixels, gpointer) { g_free(pixels); }

void set_icon(GtkWidget *window, const uint32_t *argb, int width, int height) {
    if (!argb || width <= 0 || height <= 0) return;
    auto *rgba = static_cast<guchar *>(g_malloc(static_cast<gsize>(width) * height * 4));
    for (int i = 0; i < width * height; i++) {
        uint32_t p = argb[i];
        rgba[i * 4 + 0] = static_cast<guchar>(p >> 16);
        rgba[i * 4 + 1] = static_cast<guchar>(p >> 8);
        rgba[i * 4 + 2] = static_cast<guchar>(p);
        rgba[i * 4 + 3] = static_cast<guchar>(p >> 24);
    }
    GdkPixbuf *pixbuf =
        gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4, free_pixels, nullptr);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);
}

void add_rect(RECT *to, bool *any, const RECT &r) {
    if (!*any) {
        *to = r;
        *any = true;
        return;
    }
    to->left = std::min(to->left, r.left);
    to->top = std::min(to->top, r.top);
    to->right = std::max(to->right, r.right);
    to->bottom = std::max(to->bottom, r.bottom);
}

/* Brings `shown` up to date with the part of the client surface that changed
 * (all of it when its size changed), under the surface lock, and adds that part
 * to `unzoomed`; false when there is no surface to show. */
bool refresh_shown(backend_window *w) {
    surface_view view;
    if (!core_lock_surface(w->hwnd, &view)) return false;
    bool ok = view.width > 0 && view.height > 0 && view.stride >= view.width * 4 && view.stride % 4 == 0;
    if (ok && (!w->shown || cairo_image_surface_get_width(w->shown) != view.width ||
               cairo_image_surface_get_height(w->shown) != view.height)) {
        if (w->shown) cairo_surface_destroy(w->shown);
        w->shown = cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
        w->stale = RECT{0, 0, view.width, view.height};
        w->any_stale = true;
    }
    ok = ok && cairo_surface_status(w->shown) == CAIRO_STATUS_SUCCESS;
    if (ok && w->any_stale) {
        const int x0 = std::max<int>(0, w->stale.left), y0 = std::max<int>(0, w->stale.top);
        const int x1 = std::min<int>(view.width, w->stale.right), y1 = std::min<int>(view.height, w->stale.bottom);
        cairo_surface_flush(w->shown);
        copy_part(view.pixels, view.stride, reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(w->shown)),
                  cairo_image_surface_get_stride(w->shown), x0, y0, x1, y1);
        cairo_surface_mark_dirty(w->shown);
        w->any_stale = false;
        if (x0 < x1 && y0 < y1) add_rect(&w->unzoomed, &w->any_unzoomed, RECT{x0, y0, x1, y1});
    }
    core_unlock_surface(w->hwnd);
    return ok;
}

/* The theme's background (the toplevel's, as under any GTK window's widgets),
 * over the part of the clip of `cr` outside x, y, width, height. */
void paint_theme_background_around(backend_window *w, cairo_t *cr, int full_width, int full_height, int x, int y,
                                   int width, int height) {
    GdkRectangle clip;
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return;
    if (clip.x >= x && clip.y >= y && clip.x + clip.width <= x + width && clip.y + clip.height <= y + height) return;
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, full_width, full_height);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    gtk_render_background(gtk_widget_get_style_context(w->window), cr, 0, 0, full_width, full_height);
    cairo_restore(cr);
}

/* The screen is shown at its place in the area (picture_place_of): each
 * surface pixel as scale x scale window pixels.  On X the zoomed pixels are
 * made on our side and put straight onto the window (x11_paint.h); elsewhere,
 * or where that cannot be done, cairo's nearest filter scales them, which keeps
 * the edges hard at any scale factor of the desktop too.  The changed part of
 * the surface is copied under its lock and painted from the copy without it, so
 * the application's drawing never waits while the window system draws.  Around
 * the picture the area shows the theme's background, painted only where the
 * clip reaches beyond the picture: a frame of the program's puts the picture's
 * changed part alone. */
gboolean on_draw(GtkWidget *area, cairo_t *cr, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    int aw = gtk_widget_get_allocated_width(area);
    int ah = gtk_widget_get_allocated_height(area);
    const bool have_surface = refresh_shown(w);
    core_frame_shown(w->hwnd); /* the next paint may change the surface again */
    if (!have_surface) {
        paint_theme_background_around(w, cr, aw, ah, 0, 0, 0, 0);
        return TRUE;
    }
    const picture_place place = picture_place_of(w);
    const int z = place.scale;
    const int sw = cairo_image_surface_get_width(w->shown), sh = cairo_image_surface_get_height(w->shown);
    paint_theme_background_around(w, cr, aw, ah, place.left, place.top, sw * z, sh * z);
    if (x11_paint(&w->painter, cr, w->shown, place, w->any_unzoomed ? w->unzoomed : RECT{0, 0, 0, 0})) {
        w->any_unzoomed = false;
        draw_preedit(w, cr);
        draw_candidates(w, cr);
        return TRUE;
    }
    cairo_save(cr);
    cairo_rectangle(cr, place.left, place.top, sw * z, sh * z);
    cairo_clip(cr);
    cairo_translate(cr, place.left, place.top);
    cairo_scale(cr, z, z);
    cairo_set_source_surface(cr, w->shown, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    draw_preedit(w, cr);
    draw_candidates(w, cr);
    return TRUE;
}

/* On X the toplevel is painted straight, without GTK's background
 * (x11_paint.h): the theme's background is painted here before the widgets,
 * under the menu bar and wherever else the area does not reach, so the window
 * looks as any GTK window does.  The area paints its own part. */
gboolean on_toplevel_draw(GtkWidget *toplevel, cairo_t *cr, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    if (!gtk_widget_get_app_paintable(toplevel)) return FALSE; /* GTK paints it */
    int x = 0, y = 0, width = 0, height = 0;
    if (w->area && gtk_widget_translate_coordinates(w->area, toplevel, 0, 0, &x, &y)) {
        width = gtk_widget_get_allocated_width(w->area);
        height = gtk_widget_get_allocated_height(w->area);
    }
    paint_theme_background_around(w, cr, gtk_widget_get_allocated_width(toplevel),
                                  gtk_widget_get_allocated_height(toplevel), x, y, width, height);
    return FALSE;
}

/* The close button or the window manager's close command: the window procedure
 * decides (WM_CLOSE); GTK must not destroy the window by itself. */
gboolean on_delete(GtkWidget *, GdkEvent *, gpointer data) {
    core_close_request(static_cast<backend_window *>(data)->hwnd);
    return TRUE;
}

/* GTK destroys the widget when the X window vanished under it (another client
 * destroyed it).  The application cannot go on without its window: treat it as a
 * close request, so that the process ends as after the close button. */
void on_destroy(GtkWidget *, gpointer data) {
    auto *w = static_cast<backend_window *>(data);
    w->window = nullptr;
    w->area = nullptr;
    w->menu_bar = nullptr;
    if (!w->hiding) core_close_request(w->hwnd);
}

/* The area may be as small as the screen at scale 1; the window is given the
 * size that shows it at the zoom chosen at start, with the menu bar above. */
void fit_area(backend_window *w) {
    if (!w->area) return;
    gtk_widget_set_size_request(w->area, w->client_width, w->client_height);
    int menu_height = 0;
    if (w->menu_bar) gtk_widget_get_preferred_height(w->menu_bar, nullptr, &menu_height);
    gtk_window_resize(GTK_WINDOW(w->window), std::max(1, w->client_width * w->zoom),
                      std::max(1, menu_height + w->client_height * w->zoom));
}

} // namespace

picture_place picture_place_of(const backend_window *w) {
    if (!w->area) return picture_place{1, 0, 0};
    return fit_picture(gtk_widget_get_allocated_width(w->area), gtk_widget_get_allocated_height(w->area),
                       w->client_width, w->client_height);
}

backend_window *open_window(const vur_platform::window_desc &desc) {
    auto *w = new backend_window{};
    w->hwnd = desc.hwnd;
    w->zoom = parse_zoom(std::getenv("VUR_ZOOM"));
    w->client_width = desc.client_width > 0 ? desc.client_width : 0;
    w->client_height = desc.client_height > 0 ? desc.client_height : 0;

    w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    paint_straight_on_x(w->window);
    if (desc.class_name && *desc.class_name) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_window_set_wmclass(GTK_WINDOW(w->window), g_get_prgname() ? g_get_prgname() : "vur", desc.class_name);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    gtk_window_set_title(GTK_WINDOW(w->window), desc.title ? desc.title : "");
    set_icon(w->window, desc.icon_argb, desc.icon_width, desc.icon_height);

    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (desc.menu) {
        w->menu_bar = build_menu_bar(w, *desc.menu);
        gtk_box_pack_start(GTK_BOX(box), w->menu_bar, FALSE, FALSE, 0);
    }
    w->area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(w->area, TRUE);
    gtk_box_pack_start(GTK_BOX(box), w->area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(w->window), box);

    g_signal_connect(w->area, "draw", G_CALLBACK(on_draw), w);
    g_signal_connect(w->window, "draw", G_CALLBACK(on_toplevel_draw), w);
    g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete), w);
    g_signal_connect(w->window, "destroy", G_CALLBACK(on_destroy), w);
    connect_input(w);

    fit_area(w);
    gtk_widget_show_all(box);
    gtk_widget_realize(w->area);
    gtk_widget_grab_focus(w->area);
    remember_window(w);
    return w;
}

/* Runs right after the application thread was stopped wherever it was: only hide
 * the window; the process ends next and takes the rest with it. */
void destroy_window(backend_window *w) {
    if (!w) return;
    forget_window(w);
    if (!w->window) return;
    w->hiding = true;
    /* A display that is gone shows nothing to hide. */
    if (display_lost()) return;
    gtk_widget_hide(w->window);
    gdk_display_flush(gdk_display_get_default());
}

void show_window(backend_window *w, bool visible) {
    if (!w || !w->window) return;
    if (visible) {
        gtk_widget_show(w->window);
    } else {
        gtk_widget_hide(w->window);
    }
}

void set_title(backend_window *w, const char *utf8) {
    if (w && w->window) gtk_window_set_title(GTK_WINDOW(w->window), utf8 ? utf8 : "");
}

void set_client_size(backend_window *w, int width, int height) {
    if (!w) return;
    w->client_width = width > 0 ? width : 0;
    w->client_height = height > 0 ? height : 0;
    fit_area(w);
}

/* The draw handler reports the frame it shows; with nothing to draw it is
 * reported at once, so that the window's next paint is not held back. */
void present(backend_window *w, const RECT &rect) {
    if (!w) return;
    const picture_place place = picture_place_of(w);
    const int z = place.scale;
    int x = rect.left, y = rect.top, width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!w->area || width <= 0 || height <= 0) {
        core_frame_shown(w->hwnd);
        return;
    }
    add_rect(&w->stale, &w->any_stale, rect);
    gtk_widget_queue_draw_area(w->area, place.left + x * z, place.top + y * z, width * z, height * z);
}

} // namespace vur_gtk
