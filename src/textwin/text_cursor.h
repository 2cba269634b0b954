// text_cursor.h -- where on the screen the text window written last has its
// cursor, for the host, which tells the input method so that its candidate window
// opens next to what the program writes.
//
// The text-window operations keep the record (they run on the application thread
// only, as all drawing does); the host reads it on the same thread when it
// refreshes the screen.  It includes nothing, so seeing it gives the host no
// other part of the text windows.
#pragma once

#include <stdint.h>

namespace vur_textwin {

// The cursor of the text window written last, in screen pixels: the next
// character's cell starts at (x, top), its line reaches down to bottom
// (exclusive), and the window's inner area ends at right (exclusive).
struct screen_cursor {
    bool valid; // false: no window on the screen was written, or it was closed
    int32_t x;
    int32_t top;
    int32_t bottom;
    int32_t right;
    bool operator==(const screen_cursor &o) const {
        return valid == o.valid && (!valid || (x == o.x && top == o.top && bottom == o.bottom && right == o.right));
    }
    bool operator!=(const screen_cursor &o) const { return !(*this == o); }
};

screen_cursor written_cursor();

} // namespace vur_textwin
