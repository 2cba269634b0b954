// backend_input.cpp -- input from a display backend (or the headless test driver) into
// the core: each event becomes a queued message for the window's thread, with
// the modifier state that GetKeyState reports while it is handled.  Input to a
// window under a modal message box is dropped, as Windows does for a disabled
// owner.  What is queued is also reported to a recording (VUR_RECORD), if one runs.
#include "encoding/lead_byte.h"
#include "platform/core/code_pages/cp932.h"
#include "platform/core/core.h"
#include "platform/script/script_hooks.h"

#include <atomic>
#include <cstring>

namespace vur_platform {

namespace {

// Queues input messages for a live window without a modal box over it: all of
// them, or none when the queue has no room for all (false).
bool post_inputs(HWND hwnd, queued_message *m, int count) {
    core_lock lock;
    window_record *w = window_from_handle(hwnd);
    if (!w || w->modal_depth > 0 || w->thread->queue_count + count > QUEUE_CAPACITY) return false;
    for (int i = 0; i < count; ++i) {
        m[i].msg.hwnd = hwnd;
        m[i].msg.time = DWORD(now_ms());
        post_locked(w->thread, m[i]);
    }
    return true;
}

bool post_input(HWND hwnd, queued_message m) { return post_inputs(hwnd, &m, 1); }

LPARAM key_lparam(const key_event &k, bool up) {
    uintptr_t lp = 1u | (uintptr_t(k.scan & 0xffu) << 16);
    if (k.extended) lp |= uintptr_t(1) << 24;
    if (k.alt) lp |= uintptr_t(1) << 29;
    if (up) lp |= (uintptr_t(1) << 30) | (uintptr_t(1) << 31);
    return LPARAM(lp);
}

queued_message key_message(const key_event &k, bool up) {
    queued_message m{};
    bool system = k.alt || k.vk == VK_F10;
    m.msg.message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    m.msg.wParam = k.vk;
    m.msg.lParam = key_lparam(k, up);
    m.has_key_state = true;
    m.shift = k.shift;
    m.ctrl = k.ctrl;
    m.alt = k.alt;
    if (!up) {
        m.char_count = k.char_count < 0 ? 0 : (k.char_count > 2 ? 2 : k.char_count);
        memcpy(m.chars, k.chars, size_t(m.char_count));
    }
    return m;
}

LPARAM point_lparam(int x, int y) { return LPARAM((uintptr_t(uint16_t(x))) | (uintptr_t(uint16_t(y)) << 16)); }

} // namespace

void core_key_down(HWND w, const key_event &key) {
    if (post_input(w, key_message(key, false))) vur_script::record_key_down(key);
}

void core_key_up(HWND w, const key_event &key) { post_input(w, key_message(key, true)); }

void core_focus_lost(HWND hwnd) {
    core_lock lock;
    post_focus_lost_locked(window_from_handle(hwnd));
}

void post_focus_lost_locked(window_record *w) {
    // Not input: it reaches the window under a modal box too, so that a key
    // released while the box has the focus does not read as held for good.
    if (!w) return;
    queued_message m{};
    m.msg.message = WM_KILLFOCUS;
    m.msg.hwnd = handle_of(w);
    m.msg.time = DWORD(now_ms());
    post_locked(w->thread, m);
}

void core_text_cp932(HWND w, const unsigned char *bytes, size_t count) {
    // A double-byte character is queued as its two WM_CHAR messages together, so
    // that a full queue or a box opening meanwhile never leaves its lead byte alone.
    std::string queued;
    for (size_t i = 0; i < count;) {
        int n = is_lead_byte(bytes[i]) && i + 1 < count ? 2 : 1;
        queued_message m[2]{};
        for (int k = 0; k < n; ++k) {
            m[k].msg.message = WM_CHAR;
            m[k].msg.wParam = bytes[i + size_t(k)];
            m[k].msg.lParam = 1;
        }
        if (post_inputs(w, m, n)) queued.append(reinterpret_cast<const char *>(bytes + i), size_t(n));
        i += size_t(n);
    }
    if (vur_script::recording_runs()) vur_script::record_text(cp932_to_utf8(queued.data(), queued.size()));
}

int core_text(HWND w, const char *utf8) {
    int dropped = 0;
    // As utf8_to_sjis converts: a character with no CP932 form is a '?'.
    std::string bytes = utf8_to_cp932(utf8, &dropped, '?');
    core_text_cp932(w, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    return dropped;
}

void core_pointer_event(HWND w, pointer_kind kind, int x, int y, bool shift, bool ctrl) {
    enum { MK_LBUTTON = 0x0001, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };
    queued_message m{};
    m.msg.message = kind == pointer_kind::press  ? WM_LBUTTONDOWN
                    : kind == pointer_kind::move ? WM_MOUSEMOVE
                                                 : WM_LBUTTONUP;
    WPARAM flags = (shift ? MK_SHIFT : 0) | (ctrl ? MK_CONTROL : 0);
    if (kind == pointer_kind::press) flags |= MK_LBUTTON;
    m.msg.wParam = flags;
    m.msg.lParam = point_lparam(x, y);
    m.msg.pt = POINT{x, y};
    m.has_key_state = true;
    m.shift = shift;
    m.ctrl = ctrl;
    if (post_input(w, m)) vur_script::record_pointer(kind, x, y);
}

namespace {
std::atomic<bool> window_system_lost{false};
} // namespace

void core_display_lost() { window_system_lost.store(true); }

bool display_was_lost() { return window_system_lost.load(); }

void core_close_request(HWND hwnd) {
    queued_message m{};
    m.msg.message = WM_CLOSE;
    m.msg.hwnd = hwnd;
    m.msg.time = DWORD(now_ms());
    {
        core_lock lock;
        window_record *w = window_from_handle(hwnd);
        if (!w || w->modal_depth > 0) return;
        if (!post_locked(w->thread, m)) {
            w->thread->close_pending = hwnd;
            wake_thread_locked(w->thread);
        }
    }
    vur_script::record_close();
}

void core_menu_command(HWND w, int id) {
    queued_message m{};
    m.msg.message = WM_COMMAND;
    m.msg.wParam = WPARAM(uint16_t(id));
    if (post_input(w, m)) vur_script::record_menu(id);
}

} // namespace vur_platform
