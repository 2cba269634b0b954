// headless.cpp -- the test interface of the headless backend: running a host in
// the process, injecting input, waiting for idleness, reading the window.
#include "platform/headless/headless.h"

#include "platform/core/backend/key_table.h"
#include "platform/headless/headless_state.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace vur_headless {

using vur_headless::state_lock;
using vur_headless::the_state;

namespace {

// Splits the time because nanosleep takes nanoseconds below one second: 1500 ms becomes 1 s and
// 500000000 ns.
void sleep_ms(int ms) {
    struct timespec ts = {ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Holds the lock for the read alone; poll calls it after the condition has let go of its own lock.
bool ended() {
    state_lock lock;
    return the_state().ended;
}

// Polls `condition` every millisecond until it holds, the time-out passes or the
// run has ended.
template <class F>
bool poll(int timeout_ms, F &&condition) {
    // Uses the monotonic clock, so a virtual clock that stands still cannot hold up a time-out. A
    // negative time-out counts as 0.
    uint64_t deadline = vur_platform::core_now_ms() + uint64_t(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        // Tested before the end of the run and the deadline, so a condition that already holds
        // gives true even with a time-out of 0.
        if (condition()) return true;
        if (ended() || vur_platform::core_now_ms() >= deadline) return false;
        sleep_ms(1);
    }
}

// Looked up anew on each call, so input follows the newest window as windows open and close.
HWND target() { return vur_platform::core_newest_window(); }

// A key event with modifier state `m`; a modifier's own key-down counts itself.
vur_platform::key_event key_event_for(unsigned vk, const modifiers &m, bool down) {
    vur_platform::key_event k{};
    k.vk = vk;
    const vur_platform::key_info *info = vur_platform::find_key_by_vk(vk);
    k.scan = info ? info->scan : 0;
    k.extended = info ? info->extended : false;
    k.shift = m.shift || (down && vk == VK_SHIFT);
    k.ctrl = m.ctrl || (down && vk == VK_CONTROL);
    k.alt = m.alt || (down && vk == VK_MENU);
    // A key-up carries no characters: char_count keeps the zero from the initialisation above.
    if (down) {
        bool caps;
        {
            state_lock lock;
            caps = the_state().caps_lock;
        }
        k.char_count = vur_platform::key_chars(vk, k.shift, k.ctrl, caps, k.chars);
    }
    return k;
}

// Presses Ctrl, Shift, Alt (those in m) in this order, or releases them in the
// other order, as fingers on a keyboard do.
void modifier_keys(const modifiers &m, bool down) {
    HWND w = target();
    // Tracks which modifiers are down at each step, so every event reports the state at that
    // moment. With Ctrl and Shift wanted, the presses report Ctrl, then Ctrl and Shift; the
    // releases report Ctrl (Shift just let go), then none.
    modifiers held = down ? modifiers{} : m;
    const unsigned order[] = {VK_CONTROL, VK_SHIFT, VK_MENU};
    for (int i = 0; i < 3; ++i) {
        // Releasing reads the table backwards: Alt, Shift, Ctrl.
        unsigned vk = order[down ? i : 2 - i];
        bool &flag = vk == VK_CONTROL ? held.ctrl : vk == VK_SHIFT ? held.shift : held.alt;
        bool wanted = vk == VK_CONTROL ? m.ctrl : vk == VK_SHIFT ? m.shift : m.alt;
        if (!wanted) continue;
        // Must come before the event is built, so that a key-up no longer counts its own modifier.
        flag = down;
        if (down)
            vur_platform::core_key_down(w, key_event_for(vk, held, true));
        else
            vur_platform::core_key_up(w, key_event_for(vk, held, false));
    }
}

} // namespace

int call_app_main(int argc, char **argv) {
    app_entry app;
    {
        // The entry is copied out and called without the lock: the application runs for long, and
        // the driver and the backend need the lock meanwhile.
        state_lock lock;
        app = the_state().app;
    }
    return app ? app(argc, argv) : 0;
}

int run(app_entry app_main, const char *command_text, std::function<void()> driver) {
    {
        // Set before either thread starts: a leftover `ended` would make the driver's waits give
        // up at once.
        state_lock lock;
        the_state().app = app_main;
        the_state().ended = false;
    }
    vur_platform::core_force_backend(vur_platform::headless_backend());
    const char *text = command_text ? command_text : "";
    // The host's argv points into it: it lives as long as the process.
    static char *buffer = nullptr;
    // Null on the first run, which free accepts. A further run invalidates the argv of the one
    // before.
    free(buffer);
    buffer = static_cast<char *>(malloc(strlen(text) + 1));
    // Leaves before the driver thread exists, so there is nothing to join and the driver does not
    // run.
    if (!buffer) return 0;
    strcpy(buffer, text);
    // Capturing by reference is sound because the thread is joined before `driver` goes out of
    // scope.
    std::thread drive([&driver] {
        if (driver) driver();
    });
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, buffer, SW_SHOWDEFAULT);
    {
        // Must precede the join: a driver still polling sees `ended` and stops waiting, where
        // otherwise the join would last until its time-outs pass. The block also drops the lock
        // first, since the driver needs it to finish.
        state_lock lock;
        the_state().ended = true;
        pthread_cond_broadcast(&the_state().changed);
    }
    drive.join();
    return result;
}

bool wait_window(int timeout_ms) {
    return poll(timeout_ms, [] {
        state_lock lock;
        for (auto &w : the_state().windows)
            if (w.used && !w.destroyed && w.visible) return true;
        return false;
    });
}

bool wait_idle(int timeout_ms) {
    return poll(timeout_ms, [] { return vur_platform::core_idle(); });
}

bool wait_input_handled(int timeout_ms) {
    return poll(timeout_ms, [] { return vur_platform::core_input_handled(); });
}

// Has its own loop instead of poll because the end of the run is a success here, while poll
// reports it as false.
bool wait_closed(int timeout_ms) {
    uint64_t deadline = vur_platform::core_now_ms() + uint64_t(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        {
            state_lock lock;
            bool any = false, open = false;
            for (auto &w : the_state().windows)
                if (w.used) {
                    any = true;
                    if (!w.destroyed) open = true;
                }
            // `any` keeps the wait from succeeding before the first window opens. A destroyed
            // window's record stays `used`, so it still counts as one that existed.
            if ((any && !open) || the_state().ended) return true;
        }
        if (vur_platform::core_now_ms() >= deadline) return false;
        sleep_ms(1);
    }
}

// True means that the key is known, not that a window received it.
bool key_down(unsigned vk, modifiers mods) {
    if (!vur_platform::find_key_by_vk(vk)) return false;
    vur_platform::core_key_down(target(), key_event_for(vk, mods, true));
    return true;
}

bool key_up(unsigned vk, modifiers mods) {
    if (!vur_platform::find_key_by_vk(vk)) return false;
    vur_platform::core_key_up(target(), key_event_for(vk, mods, false));
    return true;
}

bool key(unsigned vk, modifiers mods) {
    if (!vur_platform::find_key_by_vk(vk)) return false;
    modifier_keys(mods, true);
    key_down(vk, mods);
    key_up(vk, mods);
    modifier_keys(mods, false);
    // Toggled after the press, so it affects the keys that follow. key_down and key_up on their
    // own leave the state alone.
    if (vk == VK_CAPITAL) {
        state_lock lock;
        the_state().caps_lock = !the_state().caps_lock;
    }
    return true;
}

bool key(const std::string &name) {
    modifiers mods;
    std::string rest = name;
    for (;;) {
        // The size test leaves a bare "Shift+" as the name to look up instead of an empty one.
        // "Ctrl+Shift+a" loses 5 characters, then 6, leaving "a" with both flags set; the prefixes
        // may come in either order.
        if (rest.compare(0, 6, "Shift+") == 0 && rest.size() > 6) {
            mods.shift = true;
            rest.erase(0, 6);
        } else if (rest.compare(0, 5, "Ctrl+") == 0 && rest.size() > 5) {
            mods.ctrl = true;
            rest.erase(0, 5);
        } else {
            break;
        }
    }
    const vur_platform::key_info *k = vur_platform::find_key_by_name(rest.c_str());
    // Alt is refused by name, before any event is sent, though the overload by key code accepts
    // it.
    if (!k || k->vk == VK_MENU) return false;
    return key(k->vk, mods);
}

void focus_out() { vur_platform::core_focus_lost(target()); }

void use_virtual_clock() { vur_platform::core_use_virtual_clock(); }
void set_clock(uint64_t ms) { vur_platform::core_set_clock(ms); }
uint64_t clock_now() { return vur_platform::core_clock_ms(); }
uint64_t steady_now() { return vur_platform::core_now_ms(); }
bool next_timer_due(uint64_t *due) { return vur_platform::core_next_timer_due(due); }

int text(const std::string &utf8) { return vur_platform::core_text(target(), utf8.c_str()); }

void press(int x, int y) {
    vur_platform::core_pointer_event(target(), vur_platform::pointer_kind::press, x, y, false, false);
}
void move(int x, int y) {
    vur_platform::core_pointer_event(target(), vur_platform::pointer_kind::move, x, y, false, false);
}
void release(int x, int y) {
    vur_platform::core_pointer_event(target(), vur_platform::pointer_kind::release, x, y, false, false);
}
void click(int x, int y) {
    press(x, y);
    release(x, y);
}

void close() { vur_platform::core_close_request(target()); }
void menu(int id) { vur_platform::core_menu_command(target(), id); }

void set_manual_message_boxes(bool manual) {
    state_lock lock;
    the_state().manual_boxes = manual;
}

// Returns a copy made under the lock, so the caller can read it while further boxes are added.
std::vector<message_box_record> message_boxes() {
    state_lock lock;
    return the_state().boxes;
}

bool wait_message_boxes(size_t count, int timeout_ms) {
    return poll(timeout_ms, [count] {
        state_lock lock;
        // Answered boxes count too: answering removes a box from `open_boxes` but leaves its
        // record in `boxes`.
        return the_state().boxes.size() >= count;
    });
}

bool answer_message_box(int result) {
    int id;
    {
        state_lock lock;
        auto &s = the_state();
        if (s.open_boxes.empty()) return false;
        id = s.open_boxes.back().id;
        // `index` leads from the open box to its record, and must be read before the pop.
        s.boxes[s.open_boxes.back().index].result = result;
        s.open_boxes.pop_back();
    }
    // Called after the lock is released, as message_box_open does for automatic answers.
    vur_platform::core_message_box_answer(id, result);
    return true;
}

picture client_area() {
    picture p;
    vur_platform::surface_view v;
    HWND w = target();
    // Without a surface the picture stays 0 x 0 with no pixels, and there is nothing to unlock.
    if (!vur_platform::core_lock_surface(w, &v)) return p;
    p.width = v.width;
    p.height = v.height;
    p.pixels.resize(size_t(v.width) * size_t(v.height));
    // Copied row by row because the surface's stride is in bytes and may exceed the row. With
    // width 3 and stride 16, row 1 is read from byte 16 and stored from pixel 3.
    for (int y = 0; y < v.height; ++y)
        memcpy(&p.pixels[size_t(y) * v.width], reinterpret_cast<const char *>(v.pixels) + size_t(y) * v.stride,
               size_t(v.width) * 4);
    vur_platform::core_unlock_surface(w);
    return p;
}

namespace {
// Runs `f` on the target's record under the lock and returns its result by value, so nothing
// refers to the record afterwards. The null pointer serves to name the result type and is not
// evaluated. `f` must not block, and a missing or destroyed window gives `fallback`.
template <class F>
auto with_window(F &&f, decltype(f(*static_cast<vur_headless::window *>(nullptr))) fallback) {
    HWND h = target();
    state_lock lock;
    vur_headless::window *w = vur_headless::find_window(h);
    return w && !w->destroyed ? f(*w) : fallback;
}
} // namespace

std::string title() {
    return with_window([](vur_headless::window &w) { return w.title; }, std::string());
}
int client_width() {
    return with_window([](vur_headless::window &w) { return w.client_width; }, 0);
}
int client_height() {
    return with_window([](vur_headless::window &w) { return w.client_height; }, 0);
}
bool window_visible() {
    return with_window([](vur_headless::window &w) { return w.visible; }, false);
}
bool pointer_grabbed() {
    return with_window([](vur_headless::window &w) { return w.grabbed; }, false);
}

std::vector<menu_entry> menu_entries() {
    return with_window(
        [](vur_headless::window &w) {
            std::vector<menu_entry> out;
            // A window without a menu gives an empty list, as does no window at all.
            if (!w.menu) return out;
            for (int p = 0; p < w.menu->popup_count; ++p) {
                const auto &popup = w.menu->popups[p];
                for (int i = 0; i < popup.item_count; ++i)
                    out.push_back({popup.text, popup.items[i].id, popup.items[i].text ? popup.items[i].text : ""});
            }
            return out;
        },
        std::vector<menu_entry>());
}

RECT window_rect() {
    RECT r{0, 0, 0, 0};
    GetWindowRect(target(), &r);
    return r;
}

void set_input_method_available(bool available) {
    state_lock lock;
    the_state().ime_available = available;
}

bool input_method_open() {
    return with_window([](vur_headless::window &w) { return w.ime_open; }, false);
}

bool input_method_cursor(RECT *cursor) {
    return with_window(
        [cursor](vur_headless::window &w) {
            // `*cursor` is written only when the result is true; otherwise the caller's rectangle
            // is left as it was.
            if (w.ime_cursor_set) *cursor = w.ime_cursor;
            return w.ime_cursor_set;
        },
        false);
}

} // namespace vur_headless
