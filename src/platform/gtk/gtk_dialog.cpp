/* gtk_dialog.cpp -- message boxes as modal GTK dialogs.
 *
 * The core runs its own nested loop while a box is open, so the dialog is only
 * shown here, and its answer reaches the core from the response handler.  The
 * box has one OK button; closing it otherwise also answers OK, as a Windows box
 * with only OK does. */
#include "platform/gtk/gtk_window.h"

#include <algorithm>
#include <vector>

namespace vur_gtk {
namespace {

struct OpenBox {
    int id;
    backend_window *owner;
    bool answered;
};

/* The boxes shown and not yet answered, for answer_every_box. */
std::vector<OpenBox *> unanswered;

/* Answers once, whether OK was pressed, the box was closed, or it went away
 * with its owner window. */
void answer(OpenBox *box) {
    if (box->answered) return;
    box->answered = true;
    unanswered.erase(std::remove(unanswered.begin(), unanswered.end(), box), unanswered.end());
    vur_platform::core_message_box_answer(box->id, IDOK);
    /* A close request that came while the box was open was dropped as input to
     * a disabled owner; if the owner's window has vanished meanwhile, ask again
     * now that the owner takes input, or the program would go on without it. */
    if (box->owner && !box->owner->window && !box->owner->hiding) vur_platform::core_close_request(box->owner->hwnd);
}

void on_response(GtkDialog *dialog, gint, gpointer data) {
    answer(static_cast<OpenBox *>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_box_destroy(GtkWidget *, gpointer data) {
    auto *box = static_cast<OpenBox *>(data);
    answer(box);
    delete box;
}

} // namespace

void answer_every_box() {
    while (!unanswered.empty()) {
        OpenBox *box = unanswered.back();
        unanswered.pop_back();
        if (box->answered) continue;
        box->answered = true;
        vur_platform::core_message_box_answer(box->id, IDOK);
    }
}

void message_box_open(backend_window *owner, const char *caption, const char *text, int id) {
    /* With the display gone no box can be shown or answered: it is answered at
     * once, and the close that the box would keep out is asked for again. */
    if (display_lost()) {
        vur_platform::core_message_box_answer(id, IDOK);
        if (owner && !owner->hiding) vur_platform::core_close_request(owner->hwnd);
        return;
    }
    /* The owner takes no input while the box is open, so it gives up a pointer
     * grab it holds: the release would never reach it to end the grab, and
     * meanwhile every click on the display, the box's own button included,
     * would go to the owner. */
    if (owner) set_grab(owner, false);
    GtkWindow *parent = owner && owner->window ? GTK_WINDOW(owner->window) : nullptr;
    GtkWidget *dialog =
        gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text ? text : "");
    gtk_window_set_title(GTK_WINDOW(dialog), caption ? caption : "");
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    /* The text can be selected and copied, as a Windows box's can. */
    GList *labels =
        gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    for (GList *l = labels; l; l = l->next) {
        if (GTK_IS_LABEL(l->data)) gtk_label_set_selectable(GTK_LABEL(l->data), TRUE);
    }
    g_list_free(labels);
    /* Enter presses OK wherever the focus is in the box. */
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    auto *box = new OpenBox{id, owner, false};
    unanswered.push_back(box);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), box);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_box_destroy), box);
    gtk_widget_show(dialog);
}

} // namespace vur_gtk
