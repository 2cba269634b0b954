// ime.cpp -- the application's control of the main window's input method: ask
// whether it is open (converting what is typed) and switch it.
//
// The open status lives in the platform's input context of main_window; without
// an input method there is no context, which reads as closed and cannot be
// switched.  No host state and no lock are involved.
#include "host/main_window.h"

extern "C" {

void toggle_ime(void) {
    HIMC context = ImmGetContext(main_window);
    if (context != NULL) ImmSetOpenStatus(context, ImmGetOpenStatus(context) ? FALSE : TRUE);
    ImmReleaseContext(main_window, context);
}

int ime_is_open(void) {
    HIMC context = ImmGetContext(main_window);
    int open = context != NULL && ImmGetOpenStatus(context) ? 1 : 0;
    ImmReleaseContext(main_window, context);
    return open;
}

} // extern "C"
