// window_proc.cpp -- the main window's procedure: dispatch of the messages the
// host handles, the window's creation and destruction, the menu with its About
// box, and debug_message.
//
// Destruction ends the application thread wherever it is.  It may be inside
// malloc, stdio or holding host_lock at that moment, so nothing after it may wait
// on any of those: the screen buffer, the device contexts, the bitmaps and the
// argument array are left to the end of the process (which follows at once), and
// messages that still arrive afterwards are not handled by the host.
#include "host/held_keys.h"
#include "host/key_input.h"
#include "host/main_window.h"
#include "host/pointer.h"
#include "host/present.h"
#include "host_queue/event_queue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {

HWND main_window;

// The library's banner, shown after the application's own About text.
const char about_banner[] = "Vur -- graphics and input library\n"
                            "--------------------------------\n"
                            "Written by the Vur developers.";

// A text of none shows an empty box, as an empty text would.
int debug_message(const char *text) { return MessageBoxA(main_window, text ? text : "", "Vur Debug Message", MB_OK); }

} // extern "C"

namespace {

// "Not implemented yet. m(__)m" in Shift_JIS.
const char not_implemented[] = "\x96\xA2\x8E\xC0\x91\x95\x82\xC5\x82\xB7\x81\x42 m(__)m";

bool window_destroyed; // window thread only

void show_about(HWND window) {
    const size_t text_length = strnlen(about_text, sizeof about_text - 1);
    const size_t size = text_length + strlen(about_banner) + 5;
    char *buffer = static_cast<char *>(malloc(size));
    if (buffer == NULL) return;
    snprintf(buffer, size, "%.*s\n\n%s", int(text_length), about_text, about_banner);
    MessageBoxA(window, buffer, "About", MB_OK);
    free(buffer);
}

LRESULT on_command(HWND window, WPARAM wparam) {
    switch (LOWORD(wparam)) {
    case MENU_RESTART:
    case MENU_STOP: debug_message(not_implemented); break;
    case MENU_EXIT: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case MENU_ABOUT: show_about(window); break;
    default: break;
    }
    return 0;
}

LRESULT on_create(HWND window) {
    main_window = window;
    app_thread = CreateThread(NULL, 0, app_thread_entry, window, 0, &app_thread_id);
    return 0;
}

LRESULT on_destroy() {
    window_destroyed = true;
    // Before the application thread is stopped: it cannot then be holding the
    // standard error stream's lock for good.
    report_dropped_codes();
    if (app_thread != NULL) TerminateThread(app_thread, 1);
    // main's result when main has returned (its close brought us here), else 0.
    PostQuitMessage(app_exit_status());
    return 0;
}

} // namespace

extern "C" LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (window_destroyed) return DefWindowProcA(window, message, wparam, lparam);
    note_key_message(message, wparam, lparam);
    switch (message) {
    case WM_CREATE: return on_create(window);
    case WM_DESTROY: return on_destroy();
    case WM_COMMAND: return on_command(window, wparam);
    case WM_PAINT: return on_paint(window);
    case WM_KEYDOWN: return on_key_down(wparam, lparam);
    case WM_CHAR: return on_char(wparam);
    case WM_TIMER: return on_timer(wparam);
    case WM_MOUSEMOVE: return on_mouse_move(lparam);
    case WM_LBUTTONDOWN: return on_left_button_down(window, lparam);
    case WM_LBUTTONUP: return on_left_button_up(lparam);
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}
