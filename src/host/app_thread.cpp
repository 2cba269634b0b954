// app_thread.cpp -- the application thread: it runs the application's main and,
// when main returns, asks the window to close, which ends the process with main's
// result as its status.
#include "host/main_window.h"

#include <atomic>

namespace {
// Written by the application thread before it asks for the close, read by the
// window thread while it handles the close.
std::atomic<int> main_result{0};
} // namespace

extern "C" {

HANDLE app_thread;
DWORD app_thread_id;

int app_exit_status(void) { return main_result.load(std::memory_order_acquire); }

DWORD WINAPI app_thread_entry(LPVOID window) {
    (void)window; // main_window is already recorded
    main_result.store(vur_app_main(argc, argv), std::memory_order_release);
    // The window thread destroys the window while this call waits, and ends this
    // thread there; the return below is reached only if it did not.
    SendMessageA(main_window, WM_CLOSE, 0, 0);
    return 1;
}

} // extern "C"
