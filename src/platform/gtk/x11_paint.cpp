/* x11_paint.cpp -- the zoomed screen put onto an X drawable with MIT-SHM (see
 * x11_paint.h for why).  Built without Xlib's MIT-SHM extension, x11_paint
 * always declines and the window is painted with cairo. */
#include "platform/gtk/x11_paint.h"

#include <algorithm>
#include <cstdint>

#include "platform/gtk/zoom.h"

#ifdef VUR_HAVE_XSHM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace vur_gtk {

#ifdef VUR_HAVE_XSHM

struct x11_painter {
    Display *display = nullptr;
    bool unusable = false;   /* the server shares no memory with us: cairo paints */
    XImage *image = nullptr; /* the zoomed screen, in the shared segment */
    XShmSegmentInfo segment{};
    int zoom = 0;
    int source_width = 0, source_height = 0; /* the size of `shown` it was made for */
    GC gc = nullptr;                         /* made for the first drawable; fits any other of its depth */
    bool in_flight = false;                  /* a put may still be reading the image */
};

namespace {

void drop_image(x11_painter *p) {
    if (!p->image) return;
    if (p->in_flight) XSync(p->display, False);
    XShmDetach(p->display, &p->segment);
    XSync(p->display, False);
    shmdt(p->segment.shmaddr);
    p->image->data = nullptr;
    XDestroyImage(p->image);
    p->image = nullptr;
    p->in_flight = false;
}

/* A shared image of width x height in the visual's format, or false.  The
 * segment is marked for removal once the server has attached it, so it goes
 * away with the process however that ends.  X errors of the attach (a server
 * on another machine cannot attach) are caught and mean no. */
bool make_image(x11_painter *p, Visual *visual, int depth, int width, int height) {
    XImage *image = XShmCreateImage(p->display, visual, unsigned(depth), ZPixmap, nullptr, &p->segment, unsigned(width),
                                    unsigned(height));
    if (!image) return false;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        XDestroyImage(image);
        return false;
    }
    p->segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (p->segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void *address = shmat(p->segment.shmid, nullptr, 0);
    bool attached = false;
    if (address != reinterpret_cast<void *>(-1)) {
        p->segment.shmaddr = image->data = static_cast<char *>(address);
        p->segment.readOnly = True;
        GdkDisplay *gdk_display = gdk_x11_lookup_xdisplay(p->display);
        if (gdk_display) gdk_x11_display_error_trap_push(gdk_display);
        attached = XShmAttach(p->display, &p->segment);
        XSync(p->display, False);
        if (gdk_display && gdk_x11_display_error_trap_pop(gdk_display) != 0) {
            if (attached) XShmDetach(p->display, &p->segment);
            attached = false;
        }
    }
    shmctl(p->segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (address != reinterpret_cast<void *>(-1)) shmdt(address);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    p->image = image;
    return true;
}

/* The target of `cr` when it is an X drawable whose pixels are our 0x00RRGGBB
 * words as they are: a 24-bit true-colour visual, one device pixel a user
 * pixel, and a user space that is only moved by whole pixels. */
bool plain_xlib_target(cairo_t *cr, cairo_surface_t **target, int *left, int *top) {
    cairo_surface_t *t = cairo_get_target(cr);
    if (cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_XLIB) return false;
    Visual *visual = cairo_xlib_surface_get_visual(t);
    if (!visual || cairo_xlib_surface_get_depth(t) != 24 || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return false;
    double scale_x, scale_y, offset_x, offset_y;
    cairo_surface_get_device_scale(t, &scale_x, &scale_y);
    if (scale_x != 1 || scale_y != 1) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != int(m.x0) || m.y0 != int(m.y0)) return false;
    cairo_surface_get_device_offset(t, &offset_x, &offset_y);
    if (offset_x != int(offset_x) || offset_y != int(offset_y)) return false;
    *target = t;
    *left = int(m.x0 + offset_x);
    *top = int(m.y0 + offset_y);
    return true;
}

} // namespace

bool x11_paint(x11_painter **painter, cairo_t *cr, cairo_surface_t *shown, const picture_place &place,
               const RECT &changed) {
    const int zoom = place.scale;
    cairo_surface_t *target;
    int left, top;
    if (zoom < 1 || zoom > kMaxZoom || !plain_xlib_target(cr, &target, &left, &top)) return false;
    if (!*painter) *painter = new x11_painter{};
    x11_painter *p = *painter;
    Display *display = cairo_xlib_surface_get_display(target);
    if (p->display != display) { /* first use (a second display is not kept apart) */
        if (p->display) return false;
        p->display = display;
        p->unusable = !XShmQueryExtension(display);
    }
    if (p->unusable) return false;

    const int sw = cairo_image_surface_get_width(shown), sh = cairo_image_surface_get_height(shown);
    RECT dirty = changed;
    if (!p->image || p->zoom != zoom || p->source_width != sw || p->source_height != sh) {
        drop_image(p);
        if (!make_image(p, cairo_xlib_surface_get_visual(target), 24, sw * zoom, sh * zoom)) {
            p->unusable = true;
            return false;
        }
        p->zoom = zoom;
        p->source_width = sw;
        p->source_height = sh;
        dirty = RECT{0, 0, sw, sh};
    }
    if (!p->gc) p->gc = XCreateGC(display, cairo_xlib_surface_get_drawable(target), 0, nullptr);

    /* The server may still be copying the last frame out of the image. */
    const int x0 = std::max<int>(0, dirty.left), y0 = std::max<int>(0, dirty.top);
    const int x1 = std::min<int>(sw, dirty.right), y1 = std::min<int>(sh, dirty.bottom);
    if (x0 < x1 && y0 < y1) {
        if (p->in_flight) XSync(display, False);
        p->in_flight = false;
        cairo_surface_flush(shown);
        zoom_part(reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(shown)),
                  cairo_image_surface_get_stride(shown), reinterpret_cast<uint32_t *>(p->image->data),
                  p->image->bytes_per_line, zoom, x0, y0, x1, y1);
    }

    /* Put the parts of the image inside the clip; anything cairo still holds for
     * the drawable goes first. */
    cairo_surface_flush(target);
    const int iw = sw * zoom, ih = sh * zoom;
    auto put = [&](double cx0, double cy0, double cx1, double cy1) {
        const int px0 = std::max(0, int(cx0) - place.left), py0 = std::max(0, int(cy0) - place.top);
        const int px1 = std::min(iw, int(cx1 + 0.999) - place.left), py1 = std::min(ih, int(cy1 + 0.999) - place.top);
        if (px0 >= px1 || py0 >= py1) return;
        XShmPutImage(display, cairo_xlib_surface_get_drawable(target), p->gc, p->image, px0, py0,
                     left + place.left + px0, top + place.top + py0, unsigned(px1 - px0), unsigned(py1 - py0), False);
        p->in_flight = true;
    };
    cairo_rectangle_list_t *clip = cairo_copy_clip_rectangle_list(cr);
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t &r = clip->rectangles[i];
            put(r.x, r.y, r.x + r.width, r.y + r.height);
        }
    } else {
        double cx0, cy0, cx1, cy1;
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        put(cx0, cy0, cx1, cy1);
    }
    cairo_rectangle_list_destroy(clip);
    cairo_surface_mark_dirty(target);
    return true;
}

namespace {

void on_toplevel_realized(GtkWidget *toplevel, gpointer) {
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(toplevel))) return;
    if (gtk_style_context_has_class(gtk_widget_get_style_context(toplevel), "csd")) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(toplevel, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_set_app_paintable(toplevel, TRUE);
}

} // namespace

void paint_straight_on_x(GtkWidget *toplevel) {
    g_signal_connect_after(toplevel, "realize", G_CALLBACK(on_toplevel_realized), nullptr);
}

void x11_painter_free(x11_painter *p) {
    if (!p) return;
    drop_image(p);
    if (p->gc) XFreeGC(p->display, p->gc);
    delete p;
}

#else

struct x11_painter {};

bool x11_paint(x11_painter **, cairo_t *, cairo_surface_t *, const picture_place &, const RECT &) { return false; }

void paint_straight_on_x(GtkWidget *) {}

void x11_painter_free(x11_painter *p) { delete p; }

#endif

} // namespace vur_gtk
