/* menu_text.cpp -- conversion of '&' mnemonics to GTK's '_' form. */
#include "platform/gtk/menu_text.h"

namespace vur_gtk {

// Walks the text once, turning a single '&' into '_' and doubling each underscore. A "&&" pair is
// consumed together, so "&&&File" becomes "&_File". Null gives an empty string.
std::string gtk_mnemonic_text(const char *resource_text) {
    std::string out;
    if (!resource_text) return out;
    for (const char *p = resource_text; *p; p++) {
        if (*p == '&') {
            if (p[1] == '&') {
                out += '&';
                p++;
            } else if (p[1] != '\0') {
                out += '_';
            }
        } else if (*p == '_') {
            out += "__";
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace vur_gtk
