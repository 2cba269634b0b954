// headless_backend.cpp -- the display backend with no display.  Windows are
// records; the client surface stays in the core, where tests read it; the event
// loop waits on a condition variable that `wake` signals; message boxes write
// their caption and text to standard error and are answered with OK at once
// (or, for tests that ask, when the test answers).
#include "platform/headless/headless_state.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace vur_headless {

state &the_state() {
    static state *s = new state();
    return *s;
}

window *find_window(HWND hwnd) {
    for (auto &w : the_state().windows)
        if (w.used && w.hwnd == hwnd) return &w;
    return nullptr;
}

namespace {

using vur_platform::backend_window;

window *of(backend_window *bw) { return reinterpret_cast<window *>(bw); }

bool init() { return true; }

backend_window *open_window(const vur_platform::window_desc &desc) {
    state_lock lock;
    state &s = the_state();
    for (auto &w : s.windows) {
        if (w.used) continue;
        w.used = true;
        w.destroyed = false;
        w.hwnd = desc.hwnd;
        w.title = desc.title ? desc.title : "";
        w.client_width = desc.client_width;
        w.client_height = desc.client_height;
        w.menu = desc.menu;
        w.visible = false;
        w.grabbed = false;
        w.ime_open = false;
        w.ime_cursor_set = false;
        pthread_cond_broadcast(&s.changed);
        return reinterpret_cast<backend_window *>(&w);
    }
    return nullptr;
}

void destroy_window(backend_window *bw) {
    // May run right after another thread was stopped inside malloc: flags only.
    state_lock lock;
    of(bw)->destroyed = true;
    of(bw)->visible = false;
    of(bw)->grabbed = false;
    pthread_cond_broadcast(&the_state().changed);
}

void show_window(backend_window *bw, bool visible) {
    state_lock lock;
    of(bw)->visible = visible;
    pthread_cond_broadcast(&the_state().changed);
}

void set_title(backend_window *bw, const char *utf8) {
    state_lock lock;
    of(bw)->title = utf8 ? utf8 : "";
}

void set_client_size(backend_window *bw, int width, int height) {
    state_lock lock;
    of(bw)->client_width = width;
    of(bw)->client_height = height;
}

void present(backend_window *, const RECT &) {}

void wait_events(int timeout_ms) {
    state &s = the_state();
    state_lock lock;
    if (timeout_ms != 0 && !s.woken) {
        if (timeout_ms < 0) {
            pthread_cond_wait(&s.changed, &s.mutex);
        } else {
            struct timespec ts = vur_platform::core_deadline_after(timeout_ms);
            pthread_cond_timedwait(&s.changed, &s.mutex, &ts);
        }
    }
    s.woken = false;
}

void wake() {
    state &s = the_state();
    state_lock lock;
    s.woken = true;
    pthread_cond_broadcast(&s.changed);
}

void write_all(const std::string &text) {
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(2, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

void message_box_open(backend_window *, const char *caption, const char *text, int id) {
    // Written with write(2): no stdio lock.
    write_all(std::string("[") + caption + "] " + text + "\n");
    bool manual;
    {
        state_lock lock;
        manual = the_state().manual_boxes;
    }
    // An automatic box is answered before it is listed: whoever sees it listed
    // finds its owner taking input again, so input sent next is not dropped as
    // input to a window behind a box.
    if (!manual) vur_platform::core_message_box_answer(id, IDOK);
    state_lock lock;
    state &s = the_state();
    s.boxes.push_back({caption, text, manual ? 0 : IDOK});
    if (manual) s.open_boxes.push_back({id, s.boxes.size() - 1});
    pthread_cond_broadcast(&s.changed);
}

void set_grab(backend_window *bw, bool on) {
    state_lock lock;
    of(bw)->grabbed = on;
}

bool ime_available(backend_window *bw, bool *starts_open) {
    state_lock lock;
    *starts_open = of(bw)->ime_open;
    return the_state().ime_available;
}

void ime_set_open(backend_window *bw, bool open) {
    state_lock lock;
    of(bw)->ime_open = open;
}

void ime_set_cursor(backend_window *bw, const RECT *cursor) {
    state_lock lock;
    of(bw)->ime_cursor_set = cursor != nullptr;
    if (cursor) of(bw)->ime_cursor = *cursor;
}

// The backend's record, filled field by field so that no function can land in
// another's place.
vur_platform::backend make_backend() {
    vur_platform::backend b{};
    b.name = "headless";
    b.init = init;
    b.open_window = open_window;
    b.destroy_window = destroy_window;
    b.show_window = show_window;
    b.set_title = set_title;
    b.set_client_size = set_client_size;
    b.present = present;
    b.wait_events = wait_events;
    b.wake = wake;
    b.message_box_open = message_box_open;
    b.set_grab = set_grab;
    b.ime_available = ime_available;
    b.ime_set_open = ime_set_open;
    b.ime_set_cursor = ime_set_cursor;
    return b;
}

} // namespace
} // namespace vur_headless

namespace vur_platform {
const backend *headless_backend() {
    static const backend the_backend = vur_headless::make_backend();
    return &the_backend;
}
} // namespace vur_platform
