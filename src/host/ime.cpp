// ime.cpp -- the application's control of the main window's input method: ask
// whether it is open (converting what is typed) and switch it; and the host's own
// placing of its composition window at the text cursor.
//
// The open status lives in the platform's input context of main_window; without
// an input method there is no context, which reads as closed and cannot be
// switched.  No host lock is involved: the one piece of host state, the place
// last given, belongs to the application thread.
#include "host/ime.h"
#include "host/main_window.h"
#include "textwin/text_cursor.h"

namespace {

// What the input context was last told; nothing was told at first, which is the
// default place.
vur_textwin::screen_cursor placed = {false, 0, 0, 0, 0};

} // namespace

void place_composition_window() {
    vur_textwin::screen_cursor now = vur_textwin::written_cursor();
    if (now == placed) return;
    HIMC context = ImmGetContext(main_window);
    if (context != NULL) {
        COMPOSITIONFORM form = {};
        if (now.valid) {
            // The composition starts at the cursor and may run to the window's
            // right edge, within the cursor's line.
            form.dwStyle = CFS_RECT;
            form.ptCurrentPos = {now.x, now.top};
            form.rcArea = {now.x, now.top, now.right, now.bottom};
        } else {
            form.dwStyle = CFS_DEFAULT;
        }
        ImmSetCompositionWindow(context, &form);
    }
    ImmReleaseContext(main_window, context);
    placed = now;
}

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
