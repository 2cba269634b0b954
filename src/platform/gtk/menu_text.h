/* menu_text.h -- menu texts with '&' mnemonics to GTK's '_' mnemonics.
 *
 * Resource menus mark the mnemonic letter with '&' ("&Program", "&&" for a plain
 * ampersand).  GTK marks it with '_' and doubles a plain underscore.  Pure string
 * work, testable without a display.
 */
#ifndef VUR_PLATFORM_GTK_MENU_TEXT_H
#define VUR_PLATFORM_GTK_MENU_TEXT_H

#include <string>

namespace vur_gtk {

/* "&Exit" -> "_Exit", "A&&B" -> "A&B", "a_b" -> "a__b"; a lone '&' at the end is
 * dropped. */
std::string gtk_mnemonic_text(const char *resource_text);

} // namespace vur_gtk

#endif
