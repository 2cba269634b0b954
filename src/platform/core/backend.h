// backend.h -- the interface between the platform core and a display backend.
//
// The core (src/platform/core) implements the Win32 calls of win32.h: windows,
// message queues, timers, GDI, threads.  It keeps, for every window, a client
// surface of pixels that BitBlt/PatBlt write.  A display backend (GTK 3 or
// headless) puts that surface on a screen (or keeps it for tests) and feeds
// input back into the core.
//
// WHAT A BACKEND MUST PROVIDE: one `backend` record of function pointers (below),
// returned by a function named in backend_select.cpp (gtk_backend(),
// headless_backend()).  Every pointer must be set; a backend without a feature
// (pointer grab, input method) supplies a function that does nothing.
//
// Threads.  The core calls every function of a backend on ONE thread, the window
// thread: the thread that created the first top-level window (the process's first
// thread, where WinMain runs).  The only exception is `wake`, which any thread may
// call.  Calls made on other threads (SetWindowPos, SetWindowTextA, MessageBoxA,
// ImmSetOpenStatus from the application thread) are carried over to the window
// thread by the core before they reach the backend.  So a GTK backend may call
// GTK from every function except `wake` (which must only wake the main context,
// e.g. g_main_context_wakeup).
//
// The event loop.  The core's GetMessageA, when it has nothing to return, calls
// `wait_events(timeout_ms)` on the window thread.  The backend then waits for its
// own events (GTK: runs one or more iterations of the default main context,
// blocking at most timeout_ms; -1 means no limit), dispatches them -- which calls
// the core_* input functions below -- and returns as soon as it has delivered
// something, `wake` was called, or the time-out passed.  `wake` is sticky: a wake
// given before `wait_events` starts makes the next `wait_events` return at once
// (g_main_context_wakeup behaves so).  Returning early or spuriously is harmless:
// the core simply looks at its queues again.
//
// Input.  The backend reports input with the core_* functions declared at the
// end.  They may be called from any thread (the GTK backend calls them from its
// signal handlers on the window thread; the headless test driver from its own
// thread); each one only queues a message for the window's thread and wakes it.
// While a modal message box owned by the window is open, the core drops input to
// that window (keys, characters, pointer, menu commands, close requests), as
// Windows does for a disabled owner; input queued before the box opened is
// dropped too when the box's loop comes to it.
//
// Keys (the GTK backend maps GDK key values to these, keypad twins included, so
// the codes never depend on the X server's keyboard map):
//   vk        the Windows virtual-key code (VK_* of win32.h; letters 'A'..'Z' are
//             0x41..0x5A whatever the case, digits '0'..'9' are 0x30..0x39).
//             key_table.h has the table of the keys the layer knows, with their
//             scan codes and names.
//   scan      the PC scan code, set 1, without the E0 prefix (Page Up 0x49,
//             F1 0x3B, Convert 0x79, 'A' 0x1E ...); it becomes lparam bits 16..23.
//   extended  true for the E0 keys (the separate arrow and editing block, right
//             Ctrl/Alt); it becomes lparam bit 24.  The numeric-keypad twins of
//             those keys (KP_Page_Up ...) give the same vk and scan, not extended.
//   shift, ctrl, alt  modifier state at this key event, counting the key itself
//             when it is a modifier (so the Shift key's own key-down has shift).
//             GetKeyState(VK_SHIFT/VK_CONTROL) answers from the state of the input
//             message being handled.  With alt, or for F10, the key arrives as
//             WM_SYSKEYDOWN (the host ignores those).
//   chars     the code-page-932 bytes that the key yields as a character, 0, 1 or
//             2 bytes: TranslateMessage turns them into WM_CHAR messages (lead byte
//             first).  What keys give: printable keys their character (with Shift
//             applied); Return 13 (Ctrl+Return 10), BackSpace 8 (Ctrl+BackSpace
//             127), Escape 27, Tab 9 (also with Shift, the host makes Shift+Tab
//             0x0F09; Ctrl+Tab nothing), Space 32 (also with Ctrl);
//             Ctrl+letter 1..26 (with or without Shift), Ctrl with the key that
//             types @ [ \ ] ^ _ 0, 27..31 (on a US layout Ctrl+Shift with 2, 6 and
//             minus for @ ^ _).  key_table.h's control_character() is that rule,
//             for both backends.  Special keys (arrows,
//             Page Up, F-keys, Insert, Delete, Home, End, Convert, Nonconvert) and
//             modifiers yield nothing.  key_table.h's key_chars() computes this for
//             a US layout; a backend may use it.
//   A character that comes from an input method (GtkIMContext "commit") is given
//   with core_text() instead; then the key that produced it must not also carry it
//   in `chars`, and keys consumed by the input method while composing are not
//   reported as key events at all.  Deliver key releases with core_key_up (chars
//   ignored).  When the window loses the keyboard focus, call core_focus_lost:
//   the keys held then are released without key-ups, as far as the program sees.
//
// Pointer: client coordinates in pixels, (0, 0) the top-left of the client area
// (the surface); outside the client area only while the core has asked for a grab
// (set_grab true, from SetCapture), then negative or beyond the size as they are.
// Only the left button is reported: press, move (with or without the button; the
// host filters), release.
//
// The surface.  The core owns each window's client surface: width x height pixels
// of 32 bits, 0x00RRGGBB in native byte order (cairo's CAIRO_FORMAT_RGB24), row
// stride in bytes.  After the core changes pixels on the window thread it calls
// `present(window, rect)`; the backend then shows that rectangle (GTK: queue a
// redraw of the drawing area; in the draw handler take the pixels with
// core_lock_surface/core_unlock_surface and paint them at a whole scale,
// nearest-neighbour, then tell the core with core_frame_shown: see
// paced_by_display).
// A backend never needs to ask the core to repaint: the surface always holds the
// whole client area.
//
// Message boxes.  MessageBoxA is modal.  The core converts caption and text to
// UTF-8 and calls `message_box_open`, which must return at once (not run a nested
// main loop): the core runs its own nested loop meanwhile, dispatching painting,
// timers and sent messages.  When the user answers, the backend calls
// core_message_box_answer(id, IDOK) (from any thread; it may even do so inside
// message_box_open, as the headless backend does).  Until then the owner takes no
// input (the GTK backend should also make its dialog modal for the owner).
//
// Closing.  `destroy_window` may be called right after the window procedure has
// ended another thread with TerminateThread, and that thread may have been inside
// malloc or stdio: keep it to hiding the window (no allocation if at all
// possible); the process ends right after, releasing the rest.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace vur_platform {

struct backend_window; // defined by each backend

// A menu as a resource holds it; texts in UTF-8, '&' before the mnemonic letter.
struct menu_item {
    int id;           // command id for WM_COMMAND; 0 for a separator
    const char *text; // null for a separator
};
struct menu_popup {
    const char *text;
    const menu_item *items;
    int item_count;
};
struct menu_resource {
    const char *name; // upper-case resource name
    const menu_popup *popups;
    int popup_count;
};

// What a backend gets to open a top-level window.
struct window_desc {
    HWND hwnd;         // the core's handle: pass it back to core_* calls
    const char *title; // UTF-8
    int client_width;  // initial client (surface) size in pixels
    int client_height;
    const menu_resource *menu; // the menu bar, or null for none
    const uint32_t *icon_argb; // icon pixels 0xAARRGGBB, not premultiplied, or null
    int icon_width;
    int icon_height;
    const char *class_name = nullptr; // the window class ("MainClass"): GTK names the X window's class after it
};

struct surface_view {
    const uint32_t *pixels; // 0x00RRGGBB
    int width;
    int height;
    int stride; // bytes from one row to the next
};

struct backend {
    const char *name; // "gtk" or "headless"

    // Called once, on the window thread, before the first window.  false: the
    // backend cannot run (no display); the core then falls back to headless and
    // says so on standard error.
    bool (*init)();

    // Windows.  open_window returns the backend's record (null on failure, the
    // window creation then fails).  The window starts hidden.
    backend_window *(*open_window)(const window_desc &desc);
    void (*destroy_window)(backend_window *w);
    void (*show_window)(backend_window *w, bool visible);
    void (*set_title)(backend_window *w, const char *utf8);
    // The client area changes size; the core has already resized the surface.
    void (*set_client_size)(backend_window *w, int width, int height);
    // Pixels of the surface inside `rect` (right/bottom exclusive) changed.
    void (*present)(backend_window *w, const RECT &rect);

    // The event loop (see above).  timeout_ms -1: no limit; 0: do not block.
    void (*wait_events)(int timeout_ms);
    void (*wake)(); // any thread

    // A modal message box; answer with core_message_box_answer(id, result).
    // owner may be null.
    void (*message_box_open)(backend_window *owner, const char *caption, const char *text, int id);

    // Pointer grab between press and release (SetCapture / ReleaseCapture).
    void (*set_grab)(backend_window *w, bool on);

    // Input method.  ime_available: can this window have an input context, and is
    // its input method open from the start (*starts_open)?  Asked once after
    // open_window, before the window procedure sees WM_CREATE, so the status is
    // right from the application's first call.  ime_set_open: switch the input
    // method on or off (ImmSetOpenStatus).  A backend whose user switches it
    // reports that with core_ime_open_changed.
    bool (*ime_available)(backend_window *w, bool *starts_open);
    void (*ime_set_open)(backend_window *w, bool open);
    // Where the text cursor is (ImmSetCompositionWindow), so that the input
    // method opens its candidate window next to it: a rectangle of client pixels
    // (right/bottom exclusive, inside the client area), or null for the
    // backend's default place, the bottom-left corner of the client area.
    void (*ime_set_cursor)(backend_window *w, const RECT *cursor);

    // true: what `present` passes on is shown at the display's next frame, and
    // the backend calls core_frame_shown each time it took the surface to show
    // it.  Until then the core holds back the window's next WM_PAINT, so that a
    // program that refreshes faster than the display has its pixels converted
    // into the surface once a shown frame rather than once a refresh.  false (the
    // headless backend): WM_PAINT follows every invalidation.
    bool paced_by_display;
};

// The two backends; gtk_backend exists only when built with GTK, and then the
// core is compiled with VUR_HAVE_GTK (src/platform/core/CMakeLists.txt).
const backend *headless_backend();
const backend *gtk_backend();
// The web build's backend (src/platform/web); the core is then compiled with
// VUR_HAVE_WEB.
const backend *web_backend();

// The backend in use: chosen on first use from VUR_BACKEND ("headless" or "gtk"),
// otherwise headless when neither DISPLAY nor WAYLAND_DISPLAY is set, when
// VUR_SCRIPT is set, or when GTK was not built in; otherwise gtk.
const backend *active_backend();
// "headless" or "gtk": the choice active_backend() makes (or made).
const char *chosen_backend_name();

// ---------------------------------------------------------------------------
// Input into the core.  Any thread.  A null or destroyed window is ignored.

struct key_event {
    unsigned vk;
    unsigned scan;
    bool extended;
    bool shift;
    bool ctrl;
    bool alt;
    unsigned char chars[2]; // code-page-932 bytes the key yields
    int char_count;         // 0, 1 or 2
};

void core_key_down(HWND w, const key_event &key);
void core_key_up(HWND w, const key_event &key);
// A key is on its way (the backend has its event and works out what it
// gives): threads asleep on a condition variable, as the application in
// wait_key, wake to look for their wake for a moment before sleeping on.
// Nothing else changes.  Any thread.
void core_input_coming();
void core_focus_lost(HWND w);
// Characters typed (input method commit, pasted text): WM_CHAR per CP932 byte.
// A character with no CP932 form (or a malformed sequence) gives '?', as
// utf8_to_sjis converts it.  Returns the number so replaced.
int core_text(HWND w, const char *utf8);
void core_text_cp932(HWND w, const unsigned char *bytes, size_t count);

enum class pointer_kind { press, move, release };
void core_pointer_event(HWND w, pointer_kind kind, int x, int y, bool shift, bool ctrl);

void core_close_request(HWND w); // the close button: WM_CLOSE
// The connection to the window system is gone.  The backend still asks each
// window to close (core_close_request), so the program ends as after a close,
// exit processing and all, but with status 1: it did not end by its own will.
void core_display_lost();
void core_menu_command(HWND w, int id); // a menu item: WM_COMMAND with the id
void core_message_box_answer(int id, int result);
void core_ime_open_changed(HWND w, bool open);

// Read the client surface (any thread).  Between lock and unlock the pixels stay
// where they are and unchanged.  false (and nothing locked) for a bad window.
bool core_lock_surface(HWND w, surface_view *out);
void core_unlock_surface(HWND w);

// A backend paced by the display took the window's surface to show it (or will
// not show what was presented, the window being gone): the window may be painted
// again.  Any thread.
void core_frame_shown(HWND w);

// ---------------------------------------------------------------------------
// The driver section: what a backend that also drives whole programs (the
// headless backend, for tests and VUR_SCRIPT) asks of the core beyond input.
// Any thread.

// Makes the next choice of backend `b`, whatever the settings say.
void core_force_backend(const backend *b);
// The most recent live top-level window, or null: where a driver's input goes.
HWND core_newest_window();
// True when the program waits for input: the window thread is blocked in
// GetMessageA with nothing queued, sent or to paint, a window lives, and every
// thread made with CreateThread sleeps on a condition variable.
bool core_idle();
// True when the window thread is blocked in GetMessageA with nothing queued or
// sent: it has handled all input so far (the application may still be busy).
bool core_input_handled();
// Milliseconds of the monotonic clock, for a driver's own deadlines (never the
// virtual clock below).
uint64_t core_now_ms();
// The real-time clock's reading `ms` milliseconds from now: the deadline that
// pthread_cond_timedwait takes, for a backend's wait for events.
struct timespec core_deadline_after(int ms);

// The virtual clock: from core_use_virtual_clock on, message times, timers and
// GetTickCount64 follow a clock that starts at 0 and moves only with
// core_set_clock, which wakes the window thread so that timers due by then
// fire.  The clock never goes back (an earlier time is ignored).
void core_use_virtual_clock();
void core_set_clock(uint64_t ms);
// The time message times and timers follow now (virtual or not).
uint64_t core_clock_ms();
// The earliest time a timer is due; false when no timer runs.
bool core_next_timer_due(uint64_t *due);

} // namespace vur_platform
