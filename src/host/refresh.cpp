// refresh.cpp -- refresh_screen: what the application thread brings up to date
// before the window shows the screen again.  It gathers the three concerns that
// meet there (the input method's place, the highlights the window thread left
// for the application thread, and the changed part of the screen) so that none
// of their files needs another.
#include "host/ime.h"
#include "host/pointer.h"
#include "host/present.h"

#include <vur.h>

extern "C" {

void refresh_screen(void) {
    place_composition_window();
    apply_pending_highlights();
    if (!dirty_rect.valid) return;
    dirty_rect.valid = 0;
    present_rect(dirty_rect.min_x, dirty_rect.min_y, dirty_rect.max_x, dirty_rect.max_y);
}

} // extern "C"
