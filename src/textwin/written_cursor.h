// written_cursor.h -- how the text-window operations keep the record that
// text_cursor.h gives the host: a write notes its window, moving that window's
// cursor notes it again, closing it forgets it.
#pragma once

#include <vur.h>

namespace vur_textwin {

void note_written(const text_window *w);
void note_cursor_moved(const text_window *w);
void forget_window(const text_window *w);

} // namespace vur_textwin
