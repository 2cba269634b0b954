// main_window.h -- start-up, the main window and the application thread: what
// WinMain makes and the window procedure and the application thread share.
#pragma once

#include "platform/win32.h"

extern "C" {

extern HWND main_window;
extern HANDLE app_thread;
extern DWORD app_thread_id;
extern int argc;
extern char **argv;
extern const char about_banner[];

void split_command_line(char *text);
DWORD WINAPI app_thread_entry(LPVOID window);
// The application's entry as the application thread calls it: the process entry
// (vur_main) defines it to call the program's own main; a weak stand-in that
// returns 0 serves programs that run the host with no application (tests).
int vur_app_main(int argc, char **argv);
// The exit status that WM_DESTROY posts with the quit message: main's result
// once main has returned, 0 until then (a close while main runs ends with 0).
int app_exit_status(void);
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Menu command ids of the menu resource.
enum {
    MENU_RESTART = 100,
    MENU_STOP = 101,
    MENU_EXIT = 102,
    MENU_ABOUT = 103,
};

} // extern "C"
