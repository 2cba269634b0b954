// messages.cpp -- per-thread message queues, GetMessageA and the modal loops'
// retrieval, messages sent across threads, DispatchMessageA, TranslateMessage,
// DefWindowProcA, timers, GetKeyState and the idle condition.
//
// What a thread's GetMessageA returns, in this order: messages sent to it from
// other threads are handled first (inside the call, while their senders wait);
// then posted and input messages in the order they came; then WM_QUIT once
// PostQuitMessage was called; then WM_PAINT for a window whose update region is
// not empty; then WM_TIMER for a timer that is due.  Otherwise it waits: the
// window thread in its backend's event loop, other threads on their condition
// variable.  Queues are fixed rings and sent messages live on their senders'
// stacks, so nothing here allocates memory.
#include "platform/core/core.h"

#include <cstring>

namespace vur_platform {

thread_record *ui_thread = nullptr;

namespace {

pthread_cond_t reply_cond = PTHREAD_COND_INITIALIZER;

struct timer_record {
    bool used;
    HWND hwnd;
    thread_record *thread;
    UINT_PTR id;
    UINT period;
    uint64_t due;
};
enum { MAX_TIMERS = 64 };
timer_record timers[MAX_TIMERS];

bool is_key_down_message(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN; }

bool push_front_locked(thread_record *t, const queued_message &m) {
    if (t->queue_count >= QUEUE_CAPACITY) return false;
    t->queue_head = (t->queue_head + QUEUE_CAPACITY - 1) % QUEUE_CAPACITY;
    t->queue[t->queue_head] = m;
    ++t->queue_count;
    return true;
}

} // namespace

bool post_locked(thread_record *t, const queued_message &m) {
    if (!t || t->queue_count >= QUEUE_CAPACITY) return false;
    t->queue[(t->queue_head + t->queue_count) % QUEUE_CAPACITY] = m;
    ++t->queue_count;
    wake_thread_locked(t);
    return true;
}

void wake_thread_locked(thread_record *t) {
    if (!t) return;
    if (t == ui_thread) {
        const backend *b = opened_backend();
        if (b) b->wake();
    }
    pthread_cond_signal(&t->wakeup);
}

namespace {

void finish_request(sent_request *req, LRESULT result) {
    core_lock lock;
    req->result = result;
    req->done = true;
    pthread_cond_broadcast(&reply_cond);
}

void handle_request(sent_request *req) {
    if (req->call) {
        req->call(req->context);
        finish_request(req, 0);
        return;
    }
    WNDPROC proc = nullptr;
    {
        core_lock lock;
        window_record *w = window_from_handle(req->hwnd);
        if (w) proc = w->proc;
    }
    LRESULT r = proc ? proc(req->hwnd, req->message, req->wparam, req->lparam) : 0;
    finish_request(req, r);
}

// Queues the request for `t` and waits for its answer (core_mutex held).
bool send_and_wait_locked(thread_record *t, sent_request *req) {
    req->next = nullptr;
    req->done = false;
    if (t->sent_tail)
        t->sent_tail->next = req;
    else
        t->sent_head = req;
    t->sent_tail = req;
    wake_thread_locked(t);
    while (!req->done && !termination_requested()) core_wait(&reply_cond, -1);
    return req->done;
}

DWORD message_time() { return DWORD(now_ms()); }

// A live window with a modal message box over it (core_mutex held).
bool under_box(HWND hwnd) {
    window_record *w = window_from_handle(hwnd);
    return w && w->modal_depth > 0;
}

} // namespace

// Answers every request still waiting for the window (core_mutex held): the
// window is gone, its senders get 0.
void fail_requests_for_locked(thread_record *t, HWND hwnd) {
    sent_request **link = &t->sent_head;
    sent_request *prev = nullptr;
    while (*link) {
        sent_request *r = *link;
        if (!r->call && r->hwnd == hwnd) {
            *link = r->next;
            if (t->sent_tail == r) t->sent_tail = prev;
            r->result = 0;
            r->done = true;
        } else {
            prev = r;
            link = &r->next;
        }
    }
    pthread_cond_broadcast(&reply_cond);
}

void kill_timers_for_locked(HWND hwnd) {
    for (auto &tm : timers)
        if (tm.used && tm.hwnd == hwnd) tm.used = false;
}

bool call_on_thread(thread_record *t, void (*fn)(void *), void *context) {
    thread_record *me = current_thread();
    if (!t || t == me) {
        fn(context);
        return true;
    }
    sent_request req{};
    req.call = fn;
    req.context = context;
    core_lock lock;
    return send_and_wait_locked(t, &req);
}

namespace {

// The steps of get_message: what one look at a thread's queues finds, in the
// order they are taken (core_mutex held throughout).
enum class look {
    message, // *out holds a message to return
    quit,    // *out holds WM_QUIT
    again,   // something was dropped: look again from the start
    nothing, // this step has nothing
};

void fill_message(MSG *out, HWND hwnd, UINT message, WPARAM wparam) {
    memset(out, 0, sizeof *out);
    out->hwnd = hwnd;
    out->message = message;
    out->wParam = wparam;
    out->time = message_time();
}

// The oldest message sent from another thread, or a call to run here.
sent_request *take_sent_request_locked(thread_record *t) {
    sent_request *req = t->sent_head;
    if (!req) return nullptr;
    t->sent_head = req->next;
    if (!t->sent_head) t->sent_tail = nullptr;
    return req;
}

// A close held back while the queue was full comes before the queue.
look take_close_locked(thread_record *t, MSG *out) {
    HWND hwnd = t->close_pending;
    if (!hwnd) return look::nothing;
    t->close_pending = nullptr;
    if (under_box(hwnd)) return look::again; // a window under a box takes no input
    fill_message(out, hwnd, WM_CLOSE, 0);
    return look::message;
}

// Every queued message is input; input that came before a box opened over its
// window does not reach the window either.  The key state and the last key-down
// are recorded for GetKeyState and TranslateMessage.
look take_input_locked(thread_record *t, MSG *out) {
    if (t->queue_count == 0) return look::nothing;
    queued_message &m = t->queue[t->queue_head];
    t->queue_head = (t->queue_head + 1) % QUEUE_CAPACITY;
    --t->queue_count;
    if (under_box(m.msg.hwnd)) return look::again;
    if (m.has_key_state) {
        t->key_shift = m.shift;
        t->key_ctrl = m.ctrl;
        t->key_alt = m.alt;
    }
    if (is_key_down_message(m.msg.message)) {
        t->last_key = m.msg;
        t->last_key_char_count = m.char_count;
        memcpy(t->last_key_chars, m.chars, sizeof m.chars);
    }
    *out = m.msg;
    return look::message;
}

look take_quit_locked(thread_record *t, MSG *out) {
    if (!t->quit_posted) return look::nothing;
    t->quit_posted = false;
    fill_message(out, nullptr, WM_QUIT, WPARAM(display_was_lost() ? 1 : t->quit_code));
    return look::quit;
}

// WM_PAINT when nothing else waits and a window has something to paint.
look take_paint_locked(thread_record *t, MSG *out) {
    window_record *w = first_window_to_paint(t);
    if (!w) return look::nothing;
    fill_message(out, handle_of(w), WM_PAINT, 0);
    return look::message;
}

// The earliest due timer of the thread, which starts its next period; otherwise
// *wait_ms becomes the time until the next one is due (-1: none).
look take_due_timer_locked(thread_record *t, MSG *out, int *wait_ms) {
    uint64_t now = now_ms();
    timer_record *due = nullptr;
    uint64_t next = 0;
    for (auto &tm : timers) {
        if (!tm.used || tm.thread != t) continue;
        if (tm.due <= now && (!due || tm.due < due->due)) due = &tm;
        if (!next || tm.due < next) next = tm.due;
    }
    if (due) {
        due->due = now + due->period;
        fill_message(out, due->hwnd, WM_TIMER, due->id);
        return look::message;
    }
    // On the virtual clock time moves only when the driver moves it, and it wakes
    // this thread then: until that, there is nothing to wait for.
    if (next && !clock_is_virtual()) *wait_ms = int(next - now);
    return look::nothing;
}

look take_next_message_locked(thread_record *t, MSG *out, int *wait_ms) {
    static look (*const steps[])(thread_record *, MSG *) = {take_close_locked, take_input_locked, take_quit_locked,
                                                            take_paint_locked};
    for (auto step : steps) {
        look found = step(t, out);
        if (found != look::nothing) return found;
    }
    return take_due_timer_locked(t, out, wait_ms);
}

} // namespace

int get_message(MSG *out, const bool *stop) {
    thread_record *t = current_thread();
    if (!t) return -1;
    for (;;) {
        const backend *b = t == ui_thread ? opened_backend() : nullptr;
        if (b) flush_presents();
        sent_request *req = nullptr;
        int wait_ms = -1;
        {
            core_lock lock;
            t->waiting_for_messages = false;
            if (stop && *stop) return -1;
            req = take_sent_request_locked(t);
            if (!req) {
                switch (take_next_message_locked(t, out, &wait_ms)) {
                case look::message: return 1;
                case look::quit: return 0;
                case look::again: continue;
                case look::nothing: break;
                }
                // Nothing to return: wait for messages, a wake or the next timer.
                t->waiting_for_messages = true;
                if (!b) core_wait(&t->wakeup, wait_ms);
            }
        }
        if (req) {
            handle_request(req);
            continue;
        }
        if (b) b->wait_events(wait_ms);
    }
}

bool next_timer_due_locked(uint64_t *due) {
    bool any = false;
    for (auto &tm : timers) {
        if (!tm.used || (any && tm.due >= *due)) continue;
        *due = tm.due;
        any = true;
    }
    return any;
}

bool input_handled_locked() {
    thread_record *u = ui_thread;
    return u && u->waiting_for_messages && u->queue_count == 0 && !u->sent_head && !u->quit_posted && !u->close_pending;
}

bool idle_locked() {
    thread_record *u = ui_thread;
    if (!input_handled_locked()) return false;
    if (first_window_to_paint(u)) return false;
    // A timer that is due (the clock has just been moved past it) is about to
    // give the window thread a message.
    uint64_t due = 0; // read only when a timer was found; set so that no optimiser warns
    if (next_timer_due_locked(&due) && due <= now_ms()) return false;
    if (!any_live_window()) return false;
    return layer_threads_asleep_locked();
}

} // namespace vur_platform

using namespace vur_platform;

extern "C" {

BOOL WINAPI GetMessageA(MSG *msg, HWND, UINT, UINT) {
    if (!msg) return -1;
    int r = get_message(msg, nullptr);
    if (r == 0) end_begins(int(msg->wParam));
    return r < 0 ? 0 : r;
}

BOOL WINAPI TranslateMessage(const MSG *msg) {
    if (!msg || !is_key_down_message(msg->message)) return FALSE;
    thread_record *t = current_thread();
    if (!t) return FALSE;
    core_lock lock;
    const MSG &k = t->last_key;
    if (t->last_key_char_count <= 0 || k.hwnd != msg->hwnd || k.message != msg->message || k.wParam != msg->wParam ||
        k.lParam != msg->lParam || k.time != msg->time)
        return TRUE;
    UINT char_message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Pushed to the front in reverse, so that the lead byte comes first, right
    // after the key-down; both bytes of a double-byte character or none.
    if (t->queue_count + t->last_key_char_count > QUEUE_CAPACITY) t->last_key_char_count = 0;
    for (int i = t->last_key_char_count - 1; i >= 0; --i) {
        queued_message m{};
        m.msg = *msg;
        m.msg.message = char_message;
        m.msg.wParam = t->last_key_chars[i];
        m.has_key_state = true;
        m.shift = t->key_shift;
        m.ctrl = t->key_ctrl;
        m.alt = t->key_alt;
        push_front_locked(t, m);
    }
    t->last_key_char_count = 0;
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG *msg) {
    if (!msg || !msg->hwnd) return 0;
    WNDPROC proc = nullptr;
    unsigned paints = 0, updates = 0;
    {
        core_lock lock;
        window_record *w = window_from_handle(msg->hwnd);
        if (!w) return 0;
        proc = w->proc;
        paints = w->paint_count;
        updates = w->update_serial;
    }
    LRESULT r = proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A paint handled without BeginPaint leaves the region invalid; it comes
        // again when the region next grows, not in a busy loop.  A region that
        // grew while the procedure ran (another thread invalidating) has grown
        // since this paint was handed out: it is painted again.
        core_lock lock;
        window_record *w = window_from_handle(msg->hwnd);
        if (w && w->paint_count == paints && w->update_serial == updates && w->update_set) w->paint_deferred = true;
    }
    return r;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM, LPARAM) {
    window_record *w;
    {
        core_lock lock;
        w = window_from_handle(hwnd);
        if (!w) return 0;
        if (message == WM_PAINT) {
            w->update_set = false;
            w->update_erase = false;
            ++w->paint_count;
            return 0;
        }
        if (message != WM_CLOSE || w->thread != current_thread()) return 0;
    }
    destroy_window(w);
    return 0;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    thread_record *me = current_thread();
    thread_record *owner;
    WNDPROC proc;
    {
        core_lock lock;
        window_record *w = window_from_handle(hwnd);
        if (!w) return 0;
        owner = w->thread;
        proc = w->proc;
        if (owner != me) {
            sent_request req{};
            req.hwnd = hwnd;
            req.message = message;
            req.wparam = wp;
            req.lparam = lp;
            if (!send_and_wait_locked(owner, &req)) return 0;
            return req.result;
        }
    }
    return proc(hwnd, message, wp, lp);
}

void WINAPI PostQuitMessage(int exit_code) {
    thread_record *t = current_thread();
    if (!t) return;
    core_lock lock;
    t->quit_posted = true;
    t->quit_code = exit_code;
    wake_thread_locked(t);
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, void *) {
    core_lock lock;
    window_record *w = window_from_handle(hwnd);
    if (!w) return 0;
    if (elapse_ms < 10) elapse_ms = 10;
    if (elapse_ms > 0x7fffffffu) elapse_ms = 0x7fffffffu;
    timer_record *slot = nullptr;
    for (auto &tm : timers)
        if (tm.used && tm.hwnd == hwnd && tm.id == id) slot = &tm;
    if (!slot)
        for (auto &tm : timers)
            if (!tm.used && !slot) slot = &tm;
    if (!slot) return 0;
    slot->used = true;
    slot->hwnd = hwnd;
    slot->thread = w->thread;
    slot->id = id;
    slot->period = elapse_ms;
    slot->due = now_ms() + elapse_ms;
    wake_thread_locked(w->thread);
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    core_lock lock;
    for (auto &tm : timers) {
        if (tm.used && tm.hwnd == hwnd && tm.id == id) {
            tm.used = false;
            return TRUE;
        }
    }
    return FALSE;
}

short WINAPI GetKeyState(int vk) {
    thread_record *t = current_thread();
    if (!t) return 0;
    core_lock lock;
    bool down = false;
    if (vk == VK_SHIFT) down = t->key_shift;
    if (vk == VK_CONTROL) down = t->key_ctrl;
    if (vk == VK_MENU) down = t->key_alt;
    return down ? short(-32768) : short(0);
}

} // extern "C"
