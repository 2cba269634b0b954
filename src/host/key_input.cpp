// key_input.cpp -- keys, characters and the wait timer on the window thread, and
// wait_key on the application thread.
//
// A key of the key table becomes its scan code times 256, plus 0x0F with Shift and
// 0xF0 with Ctrl; a character message becomes its character code (Shift+Tab
// 0x0F09).  Each queued value wakes a blocked wait_key.  A timed wait runs the
// window's timer 200; a timer message counts only while such a wait is blocked,
// so one left over from an earlier wait cannot end a wait without limit.
#include "host/key_input.h"

#include "host/host_lock.h"
#include "host/main_window.h"
#include "host/pointer.h"
#include "host_queue/event_queue.h"

// The keys that wait_key reports as key codes; the others give nothing of their
// own (their characters come as character messages).
bool gives_key_code(unsigned vk) {
    switch (vk) {
    case VK_CONVERT:
    case VK_NONCONVERT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: return true;
    default: return vk >= VK_F1 && vk <= VK_F10;
    }
}

namespace {

bool held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// A value of 0 would read as a pointer coordinate and shift every later pointer
// event out of step, so a key or character code of 0 is not queued (and wakes
// nobody).
void queue_input(int32_t code) {
    if (code <= 0) return;
    host_lock_guard hold; // one hold for both: the window thread waits for the lock once
    post_event(code);
    wake_application();
}

} // namespace

extern "C" {

LRESULT on_key_down(WPARAM wparam, LPARAM lparam) {
    if (!gives_key_code(LOWORD(wparam))) return 0;
    int32_t code = int32_t((uintptr_t(lparam) >> 16) & 0xFF) * 256;
    if (held(VK_SHIFT)) code += KEY_SHIFT;
    if (held(VK_CONTROL)) code += KEY_CTRL;
    queue_input(code);
    return 0;
}

LRESULT on_char(WPARAM wparam) {
    int32_t code = LOWORD(wparam);
    if (code == VK_TAB && held(VK_SHIFT)) code = KEY_SHIFT_TAB;
    queue_input(code);
    return 0;
}

LRESULT on_timer(WPARAM wparam) {
    if (wparam != WAIT_TIMER_ID) return 0;
    host_lock_guard hold;
    if (timed_wait) wake_application();
    return 0;
}

// wait_key and wait_key_ms: timeout_ms > 0 waits at most that long (the timer's
// shortest period is 10 ms), 0 does not wait, < 0 waits without limit.
static int wait_for_code(int64_t timeout_ms) {
    report_dropped_codes();
    refresh_screen();
    // Nothing queued and no waiting: answered without the lock, so that a program
    // that polls in a tight loop does not keep the window thread from it.
    if (timeout_ms == 0 && queued_values.load(std::memory_order_acquire) == 0) return -1;
    int result;
    {
        host_lock_guard hold;
        if (event_count > 0) return take_event();
        if (timeout_ms == 0) return -1;
        wake_pending = false;
        if (timeout_ms > 0) {
            timed_wait = true;
            SetTimer(main_window, WAIT_TIMER_ID, UINT(timeout_ms > 0x7FFFFFFF ? 0x7FFFFFFF : timeout_ms), NULL);
        }
        // A highlight recorded since the refresh above is shown before blocking.
        apply_pending_highlights();
        for (;;) {
            wait_for_wake();
            result = take_event();
            // A wait without limit ends only with an event: a wake whose event an
            // earlier call already took finds the queue empty and waits on.
            if (result != 0 || timeout_ms > 0) break;
            wake_pending = false;
        }
        timed_wait = false;
    }
    if (timeout_ms > 0) KillTimer(main_window, WAIT_TIMER_ID);
    return result != 0 ? result : -1;
}

int wait_key(int timeout) { return wait_for_code(timeout > 0 ? int64_t(timeout) * 100 : timeout); }

int wait_key_ms(int timeout_ms) { return wait_for_code(timeout_ms); }

int64_t clock_ms(void) { return int64_t(GetTickCount64()); }

} // extern "C"
