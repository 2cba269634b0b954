// windows.cpp -- window classes and windows: creation (WM_CREATE is sent before
// CreateWindowExA returns), showing, sizes and positions, titles, the update
// region with BeginPaint/EndPaint, the client surface, pointer capture and the
// destruction of a window.
//
// Calls that reach the display backend run on the window thread; made on another
// thread (SetWindowPos, SetWindowTextA from the application thread) they wait for
// it, as on Windows.
#include "platform/core/code_pages/cp932.h"
#include "platform/core/core.h"
#include "platform/core/gdi/gdi_objects.h"
#include "platform/core/resources/resources.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vur_platform {

namespace {

// A class keeps its own copies of the two names, so the strings passed to RegisterClassExA need
// not outlive that call. A slot that was once taken stays taken.
struct class_record {
    bool used;
    char name[128];
    WNDPROC proc;
    HBRUSH background;
    char menu_name[128];
    HICON icon;
};
enum { MAX_CLASSES = 16 };
class_record classes[MAX_CLASSES];

// A window handle is the address of an element of this array. The flag in_use marks a claimed
// record, alive one whose backend window is open; destroy_window clears alive but leaves in_use
// set, so a destroyed window still resolves through any_window_from_handle.
window_record windows[MAX_WINDOWS];
// Creation order, kept beside the records under the same index. Numbers start at 1, which lets
// newest_window use 0 as "none found yet".
unsigned window_serial[MAX_WINDOWS];
unsigned next_serial = 1;
HWND capture_window = nullptr;

// A name that does not fit is refused rather than cut, since two long names cut to the same text
// would count as one class. 127 characters fit with their terminator, 128 do not.
bool copy_name(char (&dst)[128], const char *src) {
    size_t n = strlen(src);
    if (n >= sizeof dst) return false;
    memcpy(dst, src, n + 1);
    return true;
}

// A small integer in place of a name is not a string address, so it is turned away before anything
// reads it. The result points into the shared table: hold core_mutex while using it, or take a
// copy as copy_class does.
class_record *find_class(const char *name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (auto &c : classes)
        if (c.used && same_name(c.name, name)) return &c;
    return nullptr;
}

// The limit for each side of the client area. At 4 bytes a pixel the largest surface takes 4096 *
// 4096 * 4 bytes, which is 64 MiB.
constexpr long long MAX_CLIENT = 4096;

// A rectangle from an origin and a size, kept within 32 bits.
RECT rect_of(long long x, long long y, long long width, long long height) {
    // The sums are made in 64 bits and clamped afterwards, so they cannot wrap: x = 2147483000
    // with width 1000 gives 2147484000, which becomes 2147483647. A negative size counts as 0, so
    // right is never left of left.
    auto clamp = [](long long v) { return LONG(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    return RECT{clamp(x), clamp(y), clamp(x + (width > 0 ? width : 0)), clamp(y + (height > 0 ? height : 0))};
}

// The reverse of AdjustWindowRect: the frame is taken off on both sides, the caption and menu bar
// once. It reads w->outer and w->menu, so both must be set first. The differences are 64-bit
// because a clamped rectangle can span more than a 32-bit signed value holds.
void client_from_outer(window_record *w) {
    long long ow = (long long)w->outer.right - w->outer.left;
    long long oh = (long long)w->outer.bottom - w->outer.top;
    long long cw = ow - 2 * FRAME_WIDTH;
    long long ch = oh - 2 * FRAME_WIDTH - CAPTION_HEIGHT - (w->menu ? MENU_HEIGHT : 0);
    // Kept within what a surface can hold.
    w->client_width = int(cw < 0 ? 0 : cw > MAX_CLIENT ? MAX_CLIENT : cw);
    w->client_height = int(ch < 0 ? 0 : ch > MAX_CLIENT ? MAX_CLIENT : ch);
}

// Runs a lambda on the window thread (directly when already there).
template <class F>
void on_window_thread(F &&f) {
    // call_on_thread takes a plain function and a context pointer, so the lambda travels by
    // address and this captureless one calls it. Pass a temporary lambda: with a named one F would
    // be a reference type and F * would not compile. Callers leave their core_lock scope first, as
    // the work itself may take the lock or wait.
    auto trampoline = [](void *ctx) { (*static_cast<F *>(ctx))(); };
    call_on_thread(ui_thread, trampoline, &f);
}

// Makes the surface match the client size, keeping what it shows and filling new
// parts with the class background.  Window thread.
void resize_surface(window_record *w) {
    int nw = w->client_width, nh = w->client_height;
    // At least one pixel is asked for, because malloc(0) may return null and an empty client area
    // would then look like a failure. When memory runs out the old surface stays with its old
    // size, which is why drawing code must go by surface_width and surface_height, not by the
    // client size.
    uint32_t *fresh = static_cast<uint32_t *>(malloc(size_t(nw > 0 ? nw : 1) * size_t(nh > 0 ? nh : 1) * 4));
    if (!fresh) return;
    // Copy and swap happen under one hold of the mutex, so nobody who takes it sees the new pixels
    // with the old width. Once it is released no holder can still have the old buffer, and it can
    // be freed.
    pthread_mutex_lock(&w->surface_mutex);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            fresh[size_t(y) * nw + x] = (w->surface && x < w->surface_width && y < w->surface_height)
                                            ? w->surface[size_t(y) * w->surface_width + x]
                                            : w->background;
    uint32_t *old = w->surface;
    int ow = w->surface_width, oh = w->surface_height;
    w->surface = fresh;
    w->surface_width = nw;
    w->surface_height = nh;
    pthread_mutex_unlock(&w->surface_mutex);
    free(old);
    // Newly exposed parts need painting.
    if (nw > ow) {
        // Growing from 640 x 480 to 800 x 600 invalidates {640, 0, 800, 600} here and {0, 480,
        // 800, 600} below. While set_up_window runs the record is not alive yet, so both calls
        // find no window and do nothing; the first paint then comes from ShowWindow.
        RECT r{ow, 0, nw, nh};
        InvalidateRect(handle_of(w), &r, TRUE);
    }
    if (nh > oh) {
        RECT r{0, oh, nw, nh};
        InvalidateRect(handle_of(w), &r, TRUE);
    }
}

// Grows acc to the bounding box of both rectangles, so it may cover area that neither had: the
// right and bottom strips of a window grown in both directions join into the whole client area.
// While set is false the old contents of acc are ignored.
void union_rect(RECT &acc, bool &set, const RECT &r) {
    if (!set) {
        acc = r;
        set = true;
        return;
    }
    if (r.left < acc.left) acc.left = r.left;
    if (r.top < acc.top) acc.top = r.top;
    if (r.right > acc.right) acc.right = r.right;
    if (r.bottom > acc.bottom) acc.bottom = r.bottom;
}

void fill_surface(window_record *w, const RECT &r, uint32_t color) {
    termination_guard guard;
    pthread_mutex_lock(&w->surface_mutex);
    // Clipped to the surface's own size, since during a resize the client size changes before the
    // surface does, and a rectangle taken earlier may reach past either.
    for (int y = r.top; y < r.bottom && y < w->surface_height; ++y)
        for (int x = r.left; x < r.right && x < w->surface_width; ++x)
            if (x >= 0 && y >= 0) w->surface[size_t(y) * w->surface_width + x] = color;
    pthread_mutex_unlock(&w->surface_mutex);
}

} // namespace

window_record *any_window_from_handle(HWND h) {
    auto *w = reinterpret_cast<window_record *>(h);
    // The value comes from the program and may be anything, so it is checked as an address before
    // it is read: inside the array, and at the start of a record rather than in the middle of one.
    if (w < windows || w >= windows + MAX_WINDOWS) return nullptr;
    if ((reinterpret_cast<char *>(w) - reinterpret_cast<char *>(windows)) % sizeof(window_record) != 0) return nullptr;
    return w->in_use ? w : nullptr;
}

// The lookup for normal use. A window counts as alive until its WM_DESTROY handler has returned,
// so calls made from that handler with its own handle still work.
window_record *window_from_handle(HWND h) {
    window_record *w = any_window_from_handle(h);
    return w && w->alive ? w : nullptr;
}

HWND handle_of(window_record *w) { return reinterpret_cast<HWND>(w); }

HWND newest_window() {
    core_lock lock;
    window_record *best = nullptr;
    unsigned best_serial = 0;
    for (int i = 0; i < MAX_WINDOWS; ++i)
        if (windows[i].alive && window_serial[i] > best_serial) {
            best = &windows[i];
            best_serial = window_serial[i];
        }
    return best ? handle_of(best) : nullptr;
}

// Windows are tried in array order, not by age or stacking. One is passed over while
// paint_deferred is set (its last WM_PAINT was handled without taking the region) or while a
// presented frame has not been shown yet; the region is kept for later. Call with core_mutex held.
window_record *first_window_to_paint(thread_record *t) {
    for (auto &w : windows)
        if (w.alive && w.thread == t && w.visible && w.update_set && !w.paint_deferred && !w.present_unshown) return &w;
    return nullptr;
}

bool any_window_of_locked(thread_record *t) {
    for (auto &w : windows)
        if (w.in_use && w.alive && w.thread == t) return true;
    return false;
}

bool any_live_window() {
    for (auto &w : windows)
        if (w.alive) return true;
    return false;
}

// Adds to the area that the window thread will present in flush_presents. On the window thread
// itself no wake is needed, as get_message flushes before it waits. Call with core_mutex held.
void note_present(window_record *w, const RECT &r) {
    union_rect(w->present, w->present_set, r);
    if (ui_thread && ui_thread != current_thread()) wake_thread_locked(ui_thread);
}

void flush_presents() {
    const backend *b = opened_backend();
    if (!b) return;
    for (auto &w : windows) {
        RECT r;
        backend_window *bw;
        {
            // The area is taken and cleared under the lock, but the backend is called after it is
            // released. Drawing noted during that call sets present_set again and goes out with
            // the next flush.
            core_lock lock;
            if (!w.alive || !w.present_set || !w.backend_handle) continue;
            r = w.present;
            w.present_set = false;
            // On a backend paced by the display, this holds back further WM_PAINT messages for the
            // window until core_frame_shown reports the frame.
            w.present_unshown = b->paced_by_display;
            bw = w.backend_handle;
        }
        b->present(bw, r);
    }
}

void destroy_window(window_record *w) {
    HWND h = handle_of(w);
    backend_window *bw;
    {
        core_lock lock;
        // The destroying flag makes a second call return at once, for instance when the WM_DESTROY
        // handler causes another close. Without it the handler could be entered again, since alive
        // is still true then.
        if (!w->alive || w->destroying) return;
        w->destroying = true;
        if (capture_window == h) capture_window = nullptr;
        bw = w->backend_handle;
    }
    // The backend hides the window before WM_DESTROY, while every other thread
    // still runs: what follows WM_DESTROY may come after TerminateThread.
    const backend *b = opened_backend();
    if (b && bw) b->destroy_window(bw);
    w->proc(h, WM_DESTROY, 0, 0);
    // Only after WM_DESTROY does the handle stop resolving. Timers and requests from other threads
    // go in the same locked step, so no timer fires for a dead window and waiting senders get
    // their 0.
    core_lock lock;
    w->alive = false;
    w->visible = false;
    w->update_set = false;
    w->present_set = false;
    w->present_unshown = false;
    kill_timers_for_locked(h);
    fail_requests_for_locked(w->thread, h);
}

} // namespace vur_platform

using namespace vur_platform;

extern "C" {

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName))
        return 0;
    core_lock lock;
    // A second registration of a name fails and leaves the first as it was.
    if (find_class(wc->lpszClassName)) return 0;
    for (int i = 0; i < MAX_CLASSES; ++i) {
        class_record &c = classes[i];
        if (c.used) continue;
        if (!copy_name(c.name, wc->lpszClassName)) return 0;
        c.menu_name[0] = 0;
        if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName) && !copy_name(c.menu_name, wc->lpszMenuName))
            return 0;
        c.proc = wc->lpfnWndProc;
        c.background = wc->hbrBackground;
        c.icon = wc->hIcon;
        // Set last, so a failure above, such as a menu name that is too long, leaves the slot free
        // even though its name was already written.
        c.used = true;
        // Slot 0 gives 0xC000 and slot 15 gives 0xC00F, so a success cannot be mistaken for the 0
        // of a failure.
        return ATOM(0xC000 + i);
    }
    return 0;
}

} // extern "C"

namespace {

// The steps of CreateWindowExA, in the order it takes them.

// A copy of the registered class `name`, taken under the lock; false when none.
bool copy_class(LPCSTR name, class_record *out) {
    core_lock lock;
    class_record *c = find_class(name);
    if (!c) return false;
    *out = *c;
    return true;
}

// A free window record, marked in use and numbered as the newest; null when all
// are taken.
window_record *claim_window_record() {
    core_lock lock;
    for (int i = 0; i < MAX_WINDOWS; ++i) {
        if (windows[i].in_use) continue;
        // Claimed under the lock, so two threads creating windows at once get different records.
        // The record is not alive yet, and window_from_handle does not return it until
        // open_backend_window has finished.
        window_serial[i] = next_serial++;
        windows[i].in_use = true;
        return &windows[i];
    }
    return nullptr;
}

// Fills a claimed record for the calling thread: the class's procedure, brush and
// menu, the title in UTF-8, the frame (CW_USEDEFAULT: at 64, 64 and 640 x 480),
// no update region, and a client surface with its window DC.
void set_up_window(window_record *w, const class_record &cls, LPCSTR title, int x, int y, int width, int height) {
    w->alive = false;
    w->destroying = false;
    w->thread = current_thread();
    w->proc = cls.proc;
    // White is the background of a class without a brush.
    uint32_t bg = 0xffffff;
    if (cls.background) brush_color(cls.background, &bg);
    w->background = bg;
    // Looked up before client_from_outer below, which takes the menu bar's height off the client
    // area.
    w->menu = cls.menu_name[0] ? find_menu_resource(cls.menu_name) : nullptr;
    std::string utf8 = cp932_to_utf8(title ? title : "");
    snprintf(w->title, sizeof w->title, "%s", utf8.c_str());
    // The default is recognised by x and by width alone; y and height are then replaced whatever
    // they were. With both defaults the outer frame is {64, 64, 704, 544}.
    if (x == CW_USEDEFAULT) x = y = 64;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    w->outer = rect_of(x, y, width, height);
    client_from_outer(w);
    w->visible = false;
    w->update_set = false;
    w->update_erase = false;
    w->paint_deferred = false;
    w->update_serial = 0;
    w->present_set = false;
    w->present_unshown = false;
    w->modal_depth = 0;
    w->ime_open = false;
    // The mutex and the empty surface fields must be ready before resize_surface, which locks the
    // one and reads the others. With no old surface, it fills every pixel with the background.
    pthread_mutex_init(&w->surface_mutex, nullptr);
    w->surface = nullptr;
    w->surface_width = w->surface_height = 0;
    resize_surface(w);
    w->window_dc = dc_from_handle(create_window_dc(handle_of(w)));
}

// The class's icon as ARGB pixels for the backend, in memory of malloc (the
// caller frees it); none when the class has no icon of the resources or the
// memory cannot be had.
struct argb_icon {
    uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
};

argb_icon icon_for_backend(HICON handle) {
    const icon_resource *icon = nullptr;
    // The handle is compared with the addresses of the built-in icons and not read through, so a
    // handle from elsewhere just yields no icon.
    for (size_t i = 0; i < icon_resource_count; ++i)
        if (reinterpret_cast<HICON>(const_cast<icon_resource *>(icon_resources[i])) == handle) icon = icon_resources[i];
    argb_icon out;
    if (!icon) return out;
    out.pixels = static_cast<uint32_t *>(malloc(size_t(icon->width) * icon->height * 4));
    if (!out.pixels) return out;
    // Each pixel is an index into the palette. The top byte is set to make it opaque: an entry
    // 0x00336699 becomes 0xff336699.
    for (int i = 0; i < icon->width * icon->height; ++i) out.pixels[i] = 0xff000000u | icon->palette[icon->pixels[i]];
    out.width = icon->width;
    out.height = icon->height;
    return out;
}

// Opens the backend's window for the record on the window thread and records it,
// with whether an input method can be had and starts open; the window is alive
// from then on.  false, and the record free again, when the backend cannot.
bool open_backend_window(const backend *b, window_record *w, const class_record &cls) {
    const argb_icon icon = icon_for_backend(cls.icon);
    window_desc desc{};
    desc.hwnd = handle_of(w);
    desc.class_name = cls.name;
    desc.title = w->title;
    desc.client_width = w->client_width;
    desc.client_height = w->client_height;
    desc.menu = w->menu;
    desc.icon_argb = icon.pixels;
    desc.icon_width = icon.width;
    desc.icon_height = icon.height;
    backend_window *bw = nullptr;
    bool ime = false, ime_starts_open = false;
    // The results come back through the captured references, so they are read after this call has
    // returned. The icon pixels are freed right after it and are valid for the backend during
    // open_window only.
    on_window_thread([&] {
        bw = b->open_window(desc);
        if (bw) ime = b->ime_available(bw, &ime_starts_open);
    });
    free(icon.pixels);
    core_lock lock;
    if (!bw) {
        w->in_use = false;
        return false;
    }
    w->backend_handle = bw;
    w->has_ime = ime;
    w->ime_open = ime && ime_starts_open;
    // Set in the same locked step as the backend handle, so a thread that finds the window alive
    // finds its backend_handle too.
    w->alive = true;
    return true;
}

} // namespace

extern "C" {

// The class is checked before the backend is opened, so an unknown class name has no effect. The
// unnamed parameters (styles, menu, instance and creation data) are ignored; the menu comes from
// the class. The new window stays hidden until ShowWindow.
HWND WINAPI CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR title, DWORD, int x, int y, int width, int height,
                            HWND parent, HMENU, HINSTANCE, LPVOID) {
    if (parent) return nullptr; // the layer has top-level windows only
    class_record cls;
    if (!copy_class(class_name, &cls)) return nullptr;
    const backend *b = opened_backend();
    if (!b) b = open_backend();
    if (!b) return nullptr;
    window_record *w = claim_window_record();
    if (!w) return nullptr;
    set_up_window(w, cls, title, x, y, width, height);
    if (!open_backend_window(b, w, cls)) return nullptr;
    // The procedure sees WM_CREATE before CreateWindowExA returns; -1 refuses.
    HWND h = handle_of(w);
    // The window is already alive here, so the procedure can use its handle. Its lParam is 0, not
    // a CREATESTRUCT, and must not be read through. A refused window goes through destroy_window
    // and so gets WM_DESTROY as well.
    if (w->proc(h, WM_CREATE, 0, 0) == -1) {
        destroy_window(w);
        return nullptr;
    }
    return h;
}

// The result tells whether the window was visible before, not whether the call worked.
BOOL WINAPI ShowWindow(HWND hwnd, int show) {
    bool was;
    backend_window *bw;
    bool visible = show != 0; // SW_HIDE is 0; every other state shows the window
    {
        core_lock lock;
        window_record *w = window_from_handle(hwnd);
        if (!w) return FALSE;
        was = w->visible;
        w->visible = visible;
        bw = w->backend_handle;
        // A window that comes into view is painted whole, with its background erased first.
        // Showing one that is already visible invalidates nothing.
        if (visible && !was) {
            RECT all{0, 0, w->client_width, w->client_height};
            union_rect(w->update, w->update_set, all);
            w->update_erase = true;
            w->paint_deferred = false;
            ++w->update_serial;
            wake_thread_locked(w->thread);
        }
    }
    if (was != visible) {
        const backend *b = opened_backend();
        on_window_thread([&] { b->show_window(bw, visible); });
    }
    return was ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    thread_record *owner;
    {
        core_lock lock;
        window_record *w = window_from_handle(hwnd);
        if (!w) return FALSE;
        // Nothing to paint, or hidden: this counts as success, and the procedure is not called.
        if (!w->update_set || !w->visible) return TRUE;
        owner = w->thread;
    }
    MSG m{};
    m.hwnd = hwnd;
    m.message = WM_PAINT;
    // Goes through DispatchMessageA on the owner's thread without passing the queue, so the paint
    // overtakes waiting input and is done when UpdateWindow returns.
    auto paint = [](void *ctx) { DispatchMessageA(static_cast<MSG *>(ctx)); };
    call_on_thread(owner, paint, &m);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
    core_lock lock;
    window_record *w = window_from_handle(hwnd);
    if (!w) return FALSE;
    RECT r = rect ? *rect : RECT{0, 0, w->client_width, w->client_height};
    // Clipped to the client area: in a 640 x 480 client, {600, -10, 700, 50} becomes {600, 0, 640,
    // 50}. If nothing is left, the call succeeds without touching the region.
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > w->client_width) r.right = w->client_width;
    if (r.bottom > w->client_height) r.bottom = w->client_height;
    if (r.left >= r.right || r.top >= r.bottom) return TRUE;
    union_rect(w->update, w->update_set, r);
    // Once asked for, the erase stays pending for the whole region, even if later calls pass
    // FALSE.
    if (erase) w->update_erase = true;
    w->paint_deferred = false;
    // DispatchMessageA compares this number before and after a WM_PAINT to tell whether the region
    // grew meanwhile, so every change that grows the region has to raise it.
    ++w->update_serial;
    wake_thread_locked(w->thread);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT *ps) {
    if (!ps) return nullptr;
    window_record *w;
    RECT paint{0, 0, 0, 0};
    bool erase;
    {
        core_lock lock;
        w = window_from_handle(hwnd);
        if (!w) return nullptr;
        // The region is taken and cleared at the start, so whatever is invalidated while the
        // program draws starts a new region and brings another WM_PAINT. Without a pending region
        // rcPaint is empty.
        if (w->update_set) paint = w->update;
        erase = w->update_set && w->update_erase;
        w->update_set = false;
        w->update_erase = false;
        // Tells DispatchMessageA that this paint was taken, so that it does not defer the next
        // one.
        ++w->paint_count;
    }
    memset(ps, 0, sizeof *ps);
    ps->hdc = handle_of_dc(w->window_dc);
    ps->rcPaint = paint;
    if (erase) {
        // The class background, as the default erase would paint it.
        fill_surface(w, paint, w->background);
        // Taken after the fill, so that core_mutex is not held while waiting for surface_mutex;
        // note_present needs it.
        core_lock lock;
        note_present(w, paint);
    }
    // The background is already painted, so the program has no erasing left to do.
    ps->fErase = FALSE;
    return ps->hdc;
}

// BeginPaint has already cleared the region and the DC belongs to the window, so there is nothing
// to release.
BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT *) {
    core_lock lock;
    return window_from_handle(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, RECT *rect) {
    if (!rect) return FALSE;
    core_lock lock;
    window_record *w = window_from_handle(hwnd);
    if (!w) return FALSE;
    *rect = w->outer;
    return TRUE;
}

// Turns a wanted client rectangle into the outer one that CreateWindowExA expects. The menu
// argument has to match whether the window's class has a menu, or the client height is off by
// MENU_HEIGHT.
BOOL WINAPI AdjustWindowRect(RECT *rect, DWORD, BOOL menu) {
    if (!rect) return FALSE;
    rect->left -= FRAME_WIDTH;
    rect->right += FRAME_WIDTH;
    rect->top -= FRAME_WIDTH + CAPTION_HEIGHT + (menu ? MENU_HEIGHT : 0);
    rect->bottom += FRAME_WIDTH;
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    enum { NOSIZE = 0x0001 };
    {
        core_lock lock;
        if (!window_from_handle(hwnd)) return FALSE;
    }
    BOOL ok = FALSE;
    // The handle is looked up again on the window thread, because the window may have gone while
    // the request waited; ok then stays FALSE.
    on_window_thread([&] {
        window_record *w;
        bool resized = false;
        {
            core_lock lock;
            w = window_from_handle(hwnd);
            if (!w) return;
            // The current size and origin are the defaults, so a move keeps the size and a resize
            // keeps the origin.
            long long ow = (long long)w->outer.right - w->outer.left, oh = (long long)w->outer.bottom - w->outer.top;
            long long left = w->outer.left, top = w->outer.top;
            if (!(flags & SWP_NOMOVE)) {
                left = x;
                top = y;
            }
            if (!(flags & NOSIZE)) {
                ow = cx;
                oh = cy;
            }
            w->outer = rect_of(left, top, ow, oh);
            int cw = w->client_width, ch = w->client_height;
            client_from_outer(w);
            resized = cw != w->client_width || ch != w->client_height;
        }
        ok = TRUE;
        // A pure move ends here: it changes the rectangle that GetWindowRect reports and does not
        // reach the backend.
        if (!resized) return;
        resize_surface(w);
        opened_backend()->set_client_size(w->backend_handle, w->client_width, w->client_height);
    });
    return ok;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    std::string utf8 = cp932_to_utf8(text ? text : "");
    backend_window *bw;
    {
        core_lock lock;
        window_record *w = window_from_handle(hwnd);
        if (!w) return FALSE;
        snprintf(w->title, sizeof w->title, "%s", utf8.c_str());
        bw = w->backend_handle;
    }
    const backend *b = opened_backend();
    on_window_thread([&] {
        char title[sizeof(window_record::title)];
        {
            core_lock lock;
            window_record *w = window_from_handle(hwnd);
            if (!w) return;
            // The title is read from the record, not from this call's text. When two threads set
            // titles at nearly the same time, whichever request runs last shows what the record
            // then holds.
            memcpy(title, w->title, sizeof title);
        }
        b->set_title(bw, title);
    });
    return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
    HWND previous;
    backend_window *bw;
    {
        core_lock lock;
        window_record *w = window_from_handle(hwnd);
        if (!w) return nullptr;
        // Returned to the caller, which gets null when no window had the capture.
        previous = capture_window;
        capture_window = hwnd;
        bw = w->backend_handle;
    }
    const backend *b = opened_backend();
    on_window_thread([&] { b->set_grab(bw, true); });
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    backend_window *bw = nullptr;
    {
        core_lock lock;
        // With no capture the handle is null, which lies outside the window array, so no window is
        // found and the backend is not called. The result is TRUE either way.
        window_record *w = window_from_handle(capture_window);
        capture_window = nullptr;
        if (w) bw = w->backend_handle;
    }
    const backend *b = opened_backend();
    if (bw) on_window_thread([&] { b->set_grab(bw, false); });
    return TRUE;
}

} // extern "C"

namespace vur_platform {

// On true the surface mutex stays locked, and the caller must release it with core_unlock_surface;
// on false nothing is held. The pixel pointer is good until then, because resize_surface replaces
// the buffer under the same mutex.
bool core_lock_surface(HWND hwnd, surface_view *out) {
    window_record *w;
    {
        core_lock lock;
        w = window_from_handle(hwnd);
        if (!w || !out) return false;
    }
    pthread_mutex_lock(&w->surface_mutex);
    out->pixels = w->surface;
    out->width = w->surface_width;
    out->height = w->surface_height;
    // In bytes, 4 for each pixel: a width of 640 gives 2560.
    out->stride = w->surface_width * 4;
    return true;
}

void core_unlock_surface(HWND hwnd) {
    // Looks up dead windows too: one destroyed between lock and unlock must still have its mutex
    // released, or the next to lock it would wait forever.
    window_record *w = any_window_from_handle(hwnd);
    if (w) pthread_mutex_unlock(&w->surface_mutex);
}

void core_frame_shown(HWND hwnd) {
    core_lock lock;
    window_record *w = window_from_handle(hwnd);
    if (!w || !w->present_unshown) return;
    w->present_unshown = false;
    // WM_PAINT was held back while the frame was unshown. The window thread may be asleep by now,
    // so it is woken if a region is waiting.
    if (w->update_set && ui_thread && ui_thread != current_thread()) wake_thread_locked(ui_thread);
}

} // namespace vur_platform
