// imm.cpp -- the input method manager calls: a window has an input context only
// when its backend can give it an input method; the open status is kept per
// window and passed on to the backend on the window thread.
#include "platform/core/core.h"

struct vur_imc_s {
    HWND window;
};

namespace vur_platform {
namespace {
vur_imc_s contexts[MAX_WINDOWS];

window_record *window_of(HIMC imc) {
    if (!imc || imc < contexts || imc >= contexts + MAX_WINDOWS) return nullptr;
    return window_from_handle(imc->window);
}
} // namespace

void core_ime_open_changed(HWND hwnd, bool open) {
    core_lock lock;
    window_record *w = window_from_handle(hwnd);
    if (w && w->has_ime) w->ime_open = open;
}

} // namespace vur_platform

using namespace vur_platform;

extern "C" {

HIMC WINAPI ImmGetContext(HWND hwnd) {
    core_lock lock;
    window_record *w = window_from_handle(hwnd);
    if (!w || !w->has_ime) return nullptr;
    // One context per window slot, found again for the same window.
    for (int i = 0; i < MAX_WINDOWS; ++i) {
        if (contexts[i].window == hwnd) return &contexts[i];
    }
    for (int i = 0; i < MAX_WINDOWS; ++i) {
        if (!window_from_handle(contexts[i].window)) {
            contexts[i].window = hwnd;
            return &contexts[i];
        }
    }
    return nullptr;
}

BOOL WINAPI ImmGetOpenStatus(HIMC imc) {
    core_lock lock;
    window_record *w = window_of(imc);
    return w && w->ime_open ? TRUE : FALSE;
}

BOOL WINAPI ImmSetOpenStatus(HIMC imc, BOOL open) {
    backend_window *bw;
    HWND hwnd;
    {
        core_lock lock;
        window_record *w = window_of(imc);
        if (!w) return FALSE;
        w->ime_open = open != 0;
        bw = w->backend_handle;
        hwnd = handle_of(w);
    }
    struct change {
        HWND hwnd;
        backend_window *bw;
        bool open;
    } c{hwnd, bw, open != 0};
    call_on_thread(
        ui_thread,
        [](void *ctx) {
            auto *c = static_cast<change *>(ctx);
            {
                core_lock lock;
                if (!window_from_handle(c->hwnd)) return;
            }
            opened_backend()->ime_set_open(c->bw, c->open);
        },
        &c);
    return TRUE;
}

// The composition form becomes a text cursor for the backend: ptCurrentPos is
// where the next character goes; with CFS_RECT, rcArea gives the line's top and
// bottom, with CFS_POINT the cursor is one pixel high.  Both are cut to the
// client area; CFS_DEFAULT and a form that lies wholly outside it give the
// backend's default place.
BOOL WINAPI ImmSetCompositionWindow(HIMC imc, COMPOSITIONFORM *form) {
    if (!form) return FALSE;
    backend_window *bw;
    HWND hwnd;
    RECT client;
    {
        core_lock lock;
        window_record *w = window_of(imc);
        if (!w) return FALSE;
        bw = w->backend_handle;
        hwnd = handle_of(w);
        client = {0, 0, w->client_width, w->client_height};
    }
    struct placement {
        HWND hwnd;
        backend_window *bw;
        bool at_default;
        RECT cursor;
    } p{hwnd, bw, true, {0, 0, 0, 0}};
    DWORD style = form->dwStyle & (CFS_RECT | CFS_POINT);
    if (style != CFS_DEFAULT) {
        LONG x = form->ptCurrentPos.x, top = form->ptCurrentPos.y, bottom = top + 1;
        if (style & CFS_RECT) {
            top = form->rcArea.top;
            bottom = form->rcArea.bottom;
        }
        if (top < client.top) top = client.top;
        if (bottom > client.bottom) bottom = client.bottom;
        if (x >= client.left && x < client.right && top < bottom) {
            p.at_default = false;
            p.cursor = {x, top, x + 1, bottom};
        }
    }
    call_on_thread(
        ui_thread,
        [](void *ctx) {
            auto *p = static_cast<placement *>(ctx);
            {
                core_lock lock;
                if (!window_from_handle(p->hwnd)) return;
            }
            const backend *b = opened_backend();
            if (b->ime_set_cursor) b->ime_set_cursor(p->bw, p->at_default ? nullptr : &p->cursor);
        },
        &p);
    return TRUE;
}

BOOL WINAPI ImmReleaseContext(HWND, HIMC) { return TRUE; }

} // extern "C"
