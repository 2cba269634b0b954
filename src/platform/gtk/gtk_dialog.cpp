/* gtk_dialog.cpp -- message boxes as modal GTK dialogs.
 *
 * The core runs its own nested loop while a box is open, so the dialog is only
 * shown here, and its answer reaches the core from the response handler.  The
 * box has one OK button; closing it otherwise also answers OK, as a Windows box
 * with only OK does. */
#include "platform/gtk/gtk_window.h"

namespace vur_gtk {
namespace {

void on_response(GtkDialog *dialog, gint, gpointer data)
{
    int id = GPOINTER_TO_INT(data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    vur_platform::core_message_box_answer(id, IDOK);
}

}  // namespace

void message_box_open(backend_window *owner, const char *caption, const char *text, int id)
{
    GtkWindow *parent = owner && owner->window ? GTK_WINDOW(owner->window) : nullptr;
    GtkWidget *dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text ? text : "");
    gtk_window_set_title(GTK_WINDOW(dialog), caption ? caption : "");
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    /* The text can be selected and copied, as a Windows box's can. */
    GList *labels = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    for (GList *l = labels; l; l = l->next) {
        if (GTK_IS_LABEL(l->data)) gtk_label_set_selectable(GTK_LABEL(l->data), TRUE);
    }
    g_list_free(labels);
    /* Enter presses OK wherever the focus is in the box. */
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), GINT_TO_POINTER(id));
    gtk_widget_show(dialog);
}

}  // namespace vur_gtk
