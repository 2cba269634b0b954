// app_thread.cpp -- the application thread: it runs the application's main and,
// when main returns, asks the window to close, which ends the process.
#include "host/main_window.h"

#include <vur.h>

extern "C" {

HANDLE app_thread;
DWORD app_thread_id;

DWORD WINAPI app_thread_entry(LPVOID window) {
    (void)window; // main_window is already recorded
    vur_app_main(argc, argv);
    // The window thread destroys the window while this call waits, and ends this
    // thread there; the return below is reached only if it did not.
    SendMessageA(main_window, WM_CLOSE, 0, 0);
    return 1;
}

} // extern "C"
