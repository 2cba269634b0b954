// web_backend.cpp -- the display backend of a web page.  The core's window
// thread is a worker (the program's main runs there); what it asks of the page
// (open the screen, a title, a menu, a message box, paint) is queued to the
// page's thread, which never blocks: it only handles the page's events and,
// after a present, copies the surface into the canvas (at most about once an
// animation frame).  The
// worker waits for events on a condition variable that the page's input wakes.
#include "platform/core/backend.h"
#include "platform/web/web_input.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <vector>

namespace vur_web {

namespace {

using vur_platform::backend_window;

struct page_window {
    HWND hwnd = nullptr;
};

page_window the_window;
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
bool woken = false;

// A copy for the page's thread, which frees it when it has used it.
char *page_copy(const char *text) { return strdup(text ? text : ""); }

bool init() {
    // Outside a page (node runs the tests) there is no display: headless runs.
    return MAIN_THREAD_EM_ASM_INT({ return typeof document != 'undefined' && !!Module.vurPage; }) != 0;
}

backend_window *open_window(const vur_platform::window_desc &desc) {
    if (the_window.hwnd) return nullptr; // one screen a page
    the_window.hwnd = desc.hwnd;
    set_input_window(desc.hwnd);
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.open($0, $1, $2, $3); }, desc.hwnd, desc.client_width, desc.client_height,
                             page_copy(desc.title));
    if (desc.menu) {
        for (int p = 0; p < desc.menu->popup_count; ++p) {
            const vur_platform::menu_popup &popup = desc.menu->popups[p];
            MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.addPopup($0); }, page_copy(popup.text));
            for (int i = 0; i < popup.item_count; ++i)
                MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.addItem($0, $1); }, popup.items[i].id,
                                         popup.items[i].text ? page_copy(popup.items[i].text) : nullptr);
        }
    }
    return reinterpret_cast<backend_window *>(&the_window);
}

void destroy_window(backend_window *) {
    // Queuing the call allocates: safe here, as a stop in a page never leaves a
    // thread inside malloc (threads.cpp stops threads only at the layer's calls).
    set_input_window(nullptr);
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.closed(); });
}

void show_window(backend_window *, bool visible) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.show($0); }, visible);
}

void set_title(backend_window *, const char *utf8) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.title($0); }, page_copy(utf8));
}

void set_client_size(backend_window *, int width, int height) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.resize($0, $1); }, width, height);
}

void present(backend_window *, const RECT &) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.presented(); });
}

void wait_events(int timeout_ms) {
    pthread_mutex_lock(&mutex);
    if (timeout_ms != 0 && !woken) {
        if (timeout_ms < 0) {
            pthread_cond_wait(&changed, &mutex);
        } else {
            struct timespec ts = vur_platform::core_deadline_after(timeout_ms);
            pthread_cond_timedwait(&changed, &mutex, &ts);
        }
    }
    woken = false;
    pthread_mutex_unlock(&mutex);
}

void wake() {
    pthread_mutex_lock(&mutex);
    woken = true;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
}

void message_box_open(backend_window *, const char *caption, const char *text, int id) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.messageBox($0, $1, $2); }, page_copy(caption), page_copy(text), id);
}

void set_grab(backend_window *, bool) {} // the canvas captures the pointer from press to release

bool ime_available(backend_window *, bool *starts_open) {
    *starts_open = false;
    return true;
}

void ime_set_open(backend_window *, bool open) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.imeOpen($0); }, open);
}

void ime_set_cursor(backend_window *, const RECT *cursor) {
    if (cursor)
        MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.imeCursor($0, $1, $2, $3); }, cursor->left, cursor->top,
                                 cursor->right, cursor->bottom);
    else
        MAIN_THREAD_ASYNC_EM_ASM({ Module.vurPage.imeCursor(-1, -1, -1, -1); });
}

const vur_platform::backend the_backend = {
    "web",       init, open_window,      destroy_window, show_window,   set_title,    set_client_size, present,
    wait_events, wake, message_box_open, set_grab,       ime_available, ime_set_open, ime_set_cursor,  true,
};

// The surface as RGBA bytes for the canvas, made on the page's thread.
std::vector<unsigned char> frame;
int frame_size[2];

} // namespace

} // namespace vur_web

namespace vur_platform {
const backend *web_backend() { return &vur_web::the_backend; }
} // namespace vur_platform

// Called by the page's script on its own thread.
extern "C" {

// Copies the surface into RGBA bytes and tells the core the frame was taken;
// their address, or 0 when there is no window.  vur_web_frame_size gives the size.
EMSCRIPTEN_KEEPALIVE unsigned char *vur_web_frame() {
    using namespace vur_web;
    HWND w = the_window.hwnd;
    vur_platform::surface_view view;
    if (!w || !vur_platform::core_lock_surface(w, &view)) return nullptr;
    frame.resize(size_t(view.width) * size_t(view.height) * 4);
    unsigned char *out = frame.data();
    for (int y = 0; y < view.height; ++y) {
        const uint32_t *row =
            reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(view.pixels) + size_t(y) * view.stride);
        for (int x = 0; x < view.width; ++x, out += 4) {
            out[0] = (unsigned char)(row[x] >> 16);
            out[1] = (unsigned char)(row[x] >> 8);
            out[2] = (unsigned char)row[x];
            out[3] = 255;
        }
    }
    frame_size[0] = view.width;
    frame_size[1] = view.height;
    vur_platform::core_unlock_surface(w);
    vur_platform::core_frame_shown(w);
    return frame.data();
}

EMSCRIPTEN_KEEPALIVE int *vur_web_frame_size() { return vur_web::frame_size; }

} // extern "C"
