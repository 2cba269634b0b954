/* im_server.h -- which input method serves a window's GtkIMContext, whether its
 * server is really there, and switching the engine itself where the input method
 * lets a program do that.
 *
 * GTK picks an input method module from GTK_IM_MODULE (or the desktop's
 * settings) whether or not its server runs: the XIM module with no XIM server,
 * or the IBus and Fcitx modules with no daemon, convert nothing.  A window counts
 * as having an input method only when the module's server answers.
 */
#ifndef VUR_PLATFORM_GTK_IM_SERVER_H
#define VUR_PLATFORM_GTK_IM_SERVER_H

#include <gtk/gtk.h>

namespace vur_gtk {

enum class im_kind {
    none,    /* GTK's plain context (compose sequences only), its "none" context, or nothing */
    builtin, /* one of GTK's own table methods (cyrillic_translit, thai, ipa ...): always there */
    xim,     /* the X Input Method protocol: a server named on the X root window */
    ibus,    /* IBus: its daemon on the D-Bus session */
    fcitx,   /* Fcitx 5: its daemon on the D-Bus session, switched through its controller */
    wayland, /* the compositor's text-input protocol: an input method behind it is not visible */
};

/* The kind of a GtkIMMulticontext's context id (gtk_im_multicontext_get_context_id). */
im_kind classify_input_method(const char *context_id);

/* Whether the server of that kind of input method is running for this display.
 * Asks the X server or the D-Bus session; a missing bus reads as no server. */
bool input_method_server_running(im_kind kind, GdkDisplay *display);

/* Which daemon serves the compositor's text-input relay: the compositor does not
 * say which input method it runs, so the desktop's daemon on the D-Bus session
 * stands for it (fcitx or ibus), or none. */
im_kind daemon_behind_relay();

/* Whether the program can switch the engine itself on and off (Fcitx 5's
 * controller): then the window's open status is the engine's own. */
bool engine_switchable(im_kind kind);

/* Switches the engine of the input context that has the focus: Fcitx 5's
 * Activate or Deactivate, made again until the engine reports that state (for a
 * few seconds at most).  Does not wait. */
void engine_set_active(bool active);

/* The engine's state now (Fcitx 5's Controller1.State: 0 no input context has
 * the focus, 1 off, 2 on), read at once; -1 while a switch of the program's own
 * is being made (the state may still be the old one) or when Fcitx does not
 * answer.  The user may switch the engine with its own hotkey, which Fcitx tells
 * only GTK's module, on a bus connection of the module's own. */
int engine_state_now();

} // namespace vur_gtk

#endif
