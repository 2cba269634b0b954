/* gtk_bare_keys.c -- the reference for the key figure: a bare GTK 3 window
 * whose key handler writes one byte for every key press into the file
 * descriptor in $VUR_BENCH_KEY_FD, after a first byte once the window is
 * mapped.  For bench/gtk_key_latency.sh. */
#include <gtk/gtk.h>

#include <stdlib.h>
#include <unistd.h>

static int answer_fd = -1;

static gboolean on_key(GtkWidget *widget, GdkEventKey *event, gpointer data) {
    (void)widget, (void)event, (void)data;
    if (write(answer_fd, "k", 1) != 1) gtk_main_quit();
    return TRUE;
}

static gboolean on_mapped(GtkWidget *widget, GdkEvent *event, gpointer data) {
    (void)widget, (void)event, (void)data;
    if (write(answer_fd, "R", 1) != 1) gtk_main_quit();
    return FALSE;
}

int main(int argc, char **argv) {
    const char *fd_text = getenv("VUR_BENCH_KEY_FD");
    answer_fd = fd_text ? atoi(fd_text) : -1;
    if (answer_fd < 0) return 1;
    gtk_init(&argc, &argv);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 240);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), NULL);
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
