/* ibus_context.h -- an input context of the backend's own on IBus, for Wayland.
 *
 * GTK's IBus module keeps the engine's candidate list from the program: IBus
 * gives it to its panel, which places its popup at the text cursor under X but
 * cannot place one on Wayland, and Mozc's own candidate window is an X program.
 * An input context that tells IBus it shows the candidates itself
 * (IBUS_CAP_LOOKUP_TABLE) is given them instead.  This one is a GtkIMContext,
 * so that the backend's key path is the same as with GTK's module: keys go to
 * the engine through filter_keypress, the committed text comes as "commit", the
 * composition as "preedit-changed", and the candidates as "candidates-changed".
 * filter_keypress takes every key and does not wait for the engine's answer: a
 * key the engine lets pass, or sends itself, reaches the window again later as
 * a key event that filter_keypress lets by.
 */
#ifndef VUR_PLATFORM_GTK_IBUS_CONTEXT_H
#define VUR_PLATFORM_GTK_IBUS_CONTEXT_H

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace vur_gtk {

/* The page of candidates the engine shows, with the one it points at. */
struct candidate_page {
    std::vector<std::string> labels; /* what selects each ("1", "2" ...) */
    std::vector<std::string> texts;
    int cursor = -1;  /* the row pointed at, or -1 */
    std::string note; /* the engine's line under the list ("2/90"), or empty */
};

/* A new input context on IBus, asking for the candidates once the process's
 * connection to IBus is up (made when it connects, again after IBus restarts);
 * null only when built without libibus. */
GtkIMContext *ibus_context_new();

/* Takes a key that does not go to the engine while keys before it still wait
 * for the engine's answer, to give it to the window again after them; false
 * when none wait (or the key is being given again), and for any other context. */
bool ibus_context_hold_behind(GtkIMContext *im, GdkEventKey *e);

/* What the context shows now: null when no candidates are shown. */
const candidate_page *ibus_context_candidates(GtkIMContext *im);

} // namespace vur_gtk

#endif
