// winmain.cpp -- the process's entry on the window thread: cut the command text
// into argc/argv, register the window class, open the main window (which starts
// the application thread) and run the message loop until the quit message.
#include "host/main_window.h"

#include <vur.h>

#include <stdlib.h>

extern "C" {

int argc = 1;
char **argv;
char window_title[256] = "VUR for Win32";
char about_text[256];

// Words are runs of characters other than the space; tabs and double quotes are
// ordinary characters, so quotes do not group words.  Each word is cut in place
// by writing a zero over the first space after it (also after the last word, so
// that trailing spaces are never part of a word).  argv[0] is null, as no program
// name is supplied; argv[1..argc-1] point to the words.  argv also has a null
// entry after the last word (argv[argc] == NULL), as C programs may rely on.
void split_command_line(char *text) {
    static char *no_words[2] = {NULL, NULL}; // when the array cannot be allocated
    int words = 0;
    if (text != NULL) {
        for (char *p = text; *p != 0;) {
            while (*p == ' ') ++p;
            if (*p == 0) break;
            ++words;
            while (*p != 0 && *p != ' ') ++p;
        }
    }
    char **array = static_cast<char **>(calloc(size_t(words) + 2, sizeof(char *)));
    if (array == NULL) {
        argc = 1;
        argv = no_words;
        return;
    }
    int n = 1;
    if (text != NULL) {
        for (char *p = text; *p != 0;) {
            while (*p == ' ') ++p;
            if (*p == 0) break;
            array[n++] = p;
            while (*p != 0 && *p != ' ') ++p;
            if (*p == ' ') *p++ = 0;
        }
    }
    argc = 1 + words;
    argv = array;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_text, int show_state) {
    split_command_line(command_text);

    if (previous == NULL) {
        WNDCLASSEXA window_class = {};
        window_class.cbSize = sizeof window_class;
        window_class.style = 0; // no double clicks, no full redraw on resize
        window_class.lpfnWndProc = window_procedure;
        window_class.cbClsExtra = 0;
        window_class.cbWndExtra = 0;
        window_class.hInstance = instance;
        window_class.hIcon = LoadIconA(instance, "ZurIdad");
        window_class.hCursor = LoadCursorA(NULL, IDC_ARROW);
        window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        window_class.lpszMenuName = "VevUzaz";
        window_class.lpszClassName = "MainClass";
        window_class.hIconSm = LoadIconA(instance, "ZurIdad");
        if (RegisterClassExA(&window_class) == 0) return 0;
    }

    // The outer size is the screen's; init_graphics later makes the client area
    // 640 x 240.  WM_CREATE starts the application thread during this call.
    HWND window = CreateWindowExA(0, "MainClass", window_title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  SCREEN_WIDTH, SCREEN_HEIGHT, NULL, NULL, instance, NULL);
    if (window == NULL) return 0;
    ShowWindow(window, show_state);
    UpdateWindow(window);

    MSG message = {};
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return int(message.wParam);
}

} // extern "C"
