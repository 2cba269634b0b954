// host.h -- the host's internal state and functions, shared by its files.
//
// The host is the Win32 program around the library: the entry and message loop
// (winmain.cpp), the window procedure (window_proc.cpp), the application thread
// (app_thread.cpp), presentation (present.cpp), the event queue (event_queue.cpp,
// no window system), keys and key waiting (input.cpp), click regions (regions.cpp,
// no window system), the pointer and button highlight (pointer.cpp) and the input
// method (ime.cpp).  Everything that both threads touch is guarded by host_lock.
#pragma once

#include "host/graphics_state.h"
#include "platform/win32.h"

#include <vur.h>

#include <atomic>
#include <stdint.h>

extern "C" {

// ---- start-up, main window, application thread -------------------------------
extern HWND main_window;
extern HANDLE app_thread;
extern DWORD app_thread_id;
extern int argc;
extern char **argv;
extern const char about_banner[];

// The host's one lock, recursive.  Initialised before any code of the host runs
// (a static initialiser), so the queue and the regions work without WinMain.
extern CRITICAL_SECTION host_lock;

void split_command_line(char *text);
DWORD WINAPI app_thread_entry(LPVOID window);
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Menu command ids of the menu resource.
enum {
    MENU_RESTART = 100,
    MENU_STOP = 101,
    MENU_EXIT = 102,
    MENU_ABOUT = 103,
};

// ---- presentation --------------------------------------------------------------
void present_rect(int x0, int y0, int x1, int y1);
LRESULT on_paint(HWND window);

// ---- event queue and key waiting -----------------------------------------------
enum { EVENT_QUEUE_SLOTS = 100, EVENT_QUEUE_LIMIT = 99 };
enum { WAIT_TIMER_ID = 200 };

extern int32_t event_queue[EVENT_QUEUE_SLOTS];
extern int event_count;
extern bool wake_pending;
extern bool timed_wait;
// True while wait_key is blocked waiting for a wake; the application draws
// nothing then (see pointer.cpp).
extern bool app_blocked;

void post_event(int32_t value);
void post_pointer_event(int x, int y, int32_t code);
void wake_application(void);
int take_event(void);
// Blocks the calling thread until wake_pending is set; host_lock must be held
// (once) by the caller and is released while blocked.
void wait_for_wake(void);

LRESULT on_key_down(WPARAM wparam, LPARAM lparam);
LRESULT on_char(WPARAM wparam);
LRESULT on_timer(WPARAM wparam);

// ---- click regions -----------------------------------------------------------
extern region *region_free_list;
extern region *last_hit;
int hit_subtree(region *r, int x, int y);

// ---- pointer and button highlight --------------------------------------------
extern bool button_down;
extern region *pressed_region;
extern bool highlight_on;

void highlight_region(region *r, int off);
// Applies, on the application thread, highlight inversions that the window
// thread recorded while the application was drawing.
void apply_pending_highlights(void);
LRESULT on_left_button_down(HWND window, LPARAM lparam);
LRESULT on_left_button_up(LPARAM lparam);
LRESULT on_mouse_move(LPARAM lparam);

} // extern "C"

// Set as the last step of init_graphics (release); read by the paint handler and
// present_rect (acquire).
extern std::atomic<bool> screen_ready;

// event_count as last written under host_lock, for a look without the lock.
extern std::atomic<int> queued_values;

// Holds host_lock for a scope.
struct host_lock_guard {
    host_lock_guard() { EnterCriticalSection(&host_lock); }
    ~host_lock_guard() { LeaveCriticalSection(&host_lock); }
    host_lock_guard(const host_lock_guard &) = delete;
    host_lock_guard &operator=(const host_lock_guard &) = delete;
};
