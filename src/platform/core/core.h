// core.h -- the platform core's own records, shared by its files only: the host
// sees win32.h, the backends backend.h.
//
// One process-wide mutex, core_mutex, guards the windows, the per-thread message
// queues, timers, the idle accounting and the condition variables' waiter lists.
// It is never held across a call into a window procedure or a backend (except
// the backend's `wake`).  Every hold, by any thread, is inside a
// termination_guard: TerminateThread never stops a thread while it holds one of
// the core's locks (see threads.cpp), so the window thread can always go on after
// ending the application thread.
#pragma once

#include "platform/core/backend.h"
#include "platform/win32.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace vur_platform {

// ---- threads (threads.cpp) ---------------------------------------------------

struct thread_record;

// While a termination_guard lives on a thread, TerminateThread of that thread
// waits: the thread stops when its outermost guard ends.  Cheap: a thread-local
// counter.  Code inside a guard must not block without a time-out (waits are cut
// into slices that check termination_requested()).
struct termination_guard {
    termination_guard();
    ~termination_guard();
    termination_guard(const termination_guard &) = delete;
    termination_guard &operator=(const termination_guard &) = delete;
};
// True when TerminateThread has asked the calling thread to stop; the thread
// stops as soon as its outermost termination_guard ends.
bool termination_requested();
// True once TerminateThread has stopped a thread outside the layer's own code,
// where it may hold a lock of the C library (the allocator, a stream).
bool thread_stopped_anywhere();

// The core mutex, held inside a termination_guard.
struct core_lock {
    termination_guard guard;
    core_lock();
    ~core_lock();
    core_lock(const core_lock &) = delete;
    core_lock &operator=(const core_lock &) = delete;
};
extern pthread_mutex_t core_mutex;

// Waits on `cond` with core_mutex held, at most `ms` milliseconds (-1: a slice),
// returning early when the thread is asked to stop.
void core_wait(pthread_cond_t *cond, int ms);

// Milliseconds of the clock that message times, timers and GetTickCount64
// follow: the monotonic clock, or the driver's virtual clock once it is in use
// (clock.cpp).
uint64_t now_ms();
// Milliseconds of the monotonic clock, for the layer's own waits, which never
// follow the virtual clock.
uint64_t steady_ms();
// True once a driver has put the virtual clock in place of the monotonic one.
bool clock_is_virtual();

// ---- message queues (messages.cpp) -------------------------------------------

struct queued_message {
    MSG msg;
    bool has_key_state; // input messages: the modifier state below applies
    bool shift;
    bool ctrl;
    bool alt;
    unsigned char chars[2]; // key-downs: what TranslateMessage makes of them
    int char_count;
};

enum { QUEUE_CAPACITY = 1024 };

// A message sent from another thread, or a function to run on the window thread.
// Lives on the sender's stack until `done`.
struct sent_request {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    void (*call)(void *context); // when set, run it instead of sending a message
    void *context;
    LRESULT result;
    bool done;
    sent_request *next;
};

struct thread_record {
    // identity
    pthread_t pthread;
    DWORD id;
    std::atomic<bool> in_use;
    std::atomic<bool> made_by_layer; // CreateThread: counted by the idle check
    LPTHREAD_START_ROUTINE start;
    LPVOID param;
    std::atomic<bool> finished;
    std::atomic<bool> parked; // stopped by TerminateThread
    // TerminateThread gave up waiting for it to park (a signal that is not
    // delivered: ThreadSanitizer defers signals to a thread that never enters
    // the C library); treated as stopped from then on.
    std::atomic<bool> given_up;
    std::atomic<bool> stop_requested;
    // message queue (core_mutex)
    queued_message queue[QUEUE_CAPACITY];
    int queue_head;
    int queue_count;
    sent_request *sent_head;
    sent_request *sent_tail;
    bool quit_posted;
    int quit_code;
    // A close asked for while the queue was full: delivered before the queue's
    // messages, so that a flood of input can never swallow the user's close.
    HWND close_pending;
    bool waiting_for_messages;  // blocked in GetMessageA (or a modal loop)
    bool sleeping_on_condition; // blocked in SleepConditionVariableCS, not yet woken
    bool input_coming;          // with core_mutex: core_input_coming woke it to look again
    pthread_cond_t wakeup;      // with core_mutex: messages came, or a CV wake
    // the input message being handled: GetKeyState answers from it
    bool key_shift;
    bool key_ctrl;
    bool key_alt;
    // the last key-down retrieved, for TranslateMessage
    MSG last_key;
    unsigned char last_key_chars[2];
    int last_key_char_count;
};

thread_record *current_thread();
// Every thread made with CreateThread that still runs sleeps in
// SleepConditionVariableCS (core_mutex held).
bool layer_threads_asleep_locked();
// The window thread: the thread that opened the backend (null before).
extern thread_record *ui_thread;

// ---- windows (windows.cpp) ---------------------------------------------------

struct dc_record;

enum { MAX_WINDOWS = 16 };

struct window_record {
    bool in_use;
    bool alive;      // created and not destroyed
    bool destroying; // inside DestroyWindow
    thread_record *thread;
    WNDPROC proc;
    uint32_t background; // 0x00RRGGBB of the class brush
    const menu_resource *menu;
    char title[1024]; // UTF-8
    RECT outer;       // screen coordinates
    int client_width;
    int client_height;
    bool visible;
    // update region as a bounding rectangle (core_mutex)
    bool update_set;
    RECT update;
    bool update_erase;
    bool paint_deferred;    // a WM_PAINT was handled without BeginPaint
    unsigned paint_count;   // BeginPaint calls, to notice the above
    unsigned update_serial; // grows with every growth of the update region
    // presentation still to be passed to the backend (core_mutex)
    bool present_set;
    RECT present;
    bool present_unshown; // passed to a backend paced by the display, not shown yet (core_mutex)
    // the client surface (surface_mutex)
    pthread_mutex_t surface_mutex;
    uint32_t *surface;
    int surface_width;
    int surface_height;
    dc_record *window_dc;
    backend_window *backend_handle;
    int modal_depth; // message boxes open over this window
    bool has_ime;
    bool ime_open;
};

window_record *window_from_handle(HWND w);     // null unless a valid, live window
window_record *any_window_from_handle(HWND w); // also destroyed ones
HWND handle_of(window_record *w);
// The most recent live top-level window, or null.
HWND newest_window();

// The first live, visible window of the thread with something to paint, or null;
// whether any live window exists (core_mutex held).
window_record *first_window_to_paint(thread_record *t);
bool any_live_window();
bool any_window_of_locked(thread_record *t);
// Drops what waits for a destroyed window: its senders get 0, its timers stop.
void fail_requests_for_locked(thread_record *t, HWND hwnd);
void kill_timers_for_locked(HWND hwnd);

// Destroys the window (WM_DESTROY); on its own thread.
void destroy_window(window_record *w);

// Marks a rectangle of the surface as changed (core_mutex held).
void note_present(window_record *w, const RECT &r);
// Passes noted rectangles to the backend; on the window thread, core_mutex not held.
void flush_presents();

// Non-client metrics of the layer's windows: a frame of FRAME_WIDTH on every
// side, a caption of CAPTION_HEIGHT and a menu bar of MENU_HEIGHT at the top.
enum { FRAME_WIDTH = 8, CAPTION_HEIGHT = 23, MENU_HEIGHT = 20 };

// ---- messages (messages.cpp) -------------------------------------------------

// Queues a message for the window's thread and wakes it (core_mutex held).
// false when the queue is full.
bool post_locked(thread_record *t, const queued_message &m);
// Queues WM_KILLFOCUS for the window (input.cpp): it lost the keyboard focus to
// another window or to a modal box.  Null does nothing.
void post_focus_lost_locked(window_record *w);
// Wakes a thread blocked in GetMessageA or a modal loop (core_mutex held).
void wake_thread_locked(thread_record *t);
// Runs fn(context) on the thread `t`, waiting for it; directly when t is the
// calling thread.  false when the wait was given up (the caller is being stopped).
bool call_on_thread(thread_record *t, void (*fn)(void *), void *context);
// The message loop's retrieval: as GetMessageA, but also returns -1 when *stop
// becomes true (read under core_mutex).
int get_message(MSG *msg, const bool *stop);

// ---- dialogs (dialogs.cpp) ---------------------------------------------------
int run_message_box(window_record *owner, const char *caption_utf8, const char *text_utf8);

// ---- idle (messages.cpp) -----------------------------------------------------
// The earliest time any timer is due (core_mutex held); false when none runs.
bool next_timer_due_locked(uint64_t *due);
// The headless test interface's idle condition (see headless.h), under core_mutex.
bool idle_locked();
// The window thread waits for events with no message posted or sent to it.
bool input_handled_locked();

// ---- backends (backend_select.cpp) -------------------------------------------
// Makes the next active_backend() choice `b` (vur_headless::run forces headless,
// through core_force_backend).
void force_backend(const backend *b);
// The backend once opened on the window thread (null before the first window).
const backend *opened_backend();
// Called when a thread starts to wait for ever on a condition variable (the
// application's wait_key(-1)): the first time that no timer is set to end it,
// with the headless backend chosen only for want of a display and no
// VUR_SCRIPT, says on stderr that nothing can answer and how to give input.
void note_wait_without_limit();

// ---- the end of a program's process (exit_watchdog.cpp, close_signals.cpp) ---
// Both start when a program's backend opens; a run driven by a test (a forced
// backend) has neither, as its process goes on after WinMain.
// Makes the watchdog thread, idle until the end begins.
void prepare_exit_watchdog();
// The message loop took the quit message with this code: if a thread was
// stopped outside the layer, the process ends with `status` a bounded time from
// now, whatever exit processing still waits on.  A script step's file being
// written is finished first (script_hooks.h).
void end_begins(int status);
// True once the backend said the window system went away (core_display_lost):
// the quit message then carries status 1.
bool display_was_lost();
// SIGINT and SIGTERM become a close request for the newest top-level window; a
// second one while closing ends the process with the signal's default action.
void turn_signals_into_close_requests();
// Opens the backend on the calling thread, which becomes the window thread.
const backend *open_backend();

// ---- process ------------------------------------------------------------------
HINSTANCE module_instance();

} // namespace vur_platform
