/* plain_gtk_window -- a plain GTK 3 window with the menu bar that Vur's windows
 * have ("Program" and "Help"), above a white area of WIDTH x HEIGHT, painted
 * all by GTK: what the tests compare the window's own parts with.
 *   plain_gtk_window TITLE WIDTH HEIGHT
 * Prints "ready" once the window is shown. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

static GtkWidget *menu_of(const char *title, const char *const *items) {
    GtkWidget *top = gtk_menu_item_new_with_mnemonic(title);
    GtkWidget *menu = gtk_menu_new();
    for (; *items; items++) {
        GtkWidget *item = **items ? gtk_menu_item_new_with_mnemonic(*items) : gtk_separator_menu_item_new();
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    return top;
}

static gboolean paint_white(GtkWidget *area, cairo_t *cr, gpointer unused) {
    (void)area, (void)unused;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return TRUE;
}

static gboolean say_ready(gpointer unused) {
    (void)unused;
    printf("ready\n");
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    if (argc != 4) {
        fprintf(stderr, "usage: plain_gtk_window TITLE WIDTH HEIGHT\n");
        return 2;
    }
    static const char *const program[] = {"_Restart", "_Stop", "", "_Exit", NULL};
    static const char *const help[] = {"_About", NULL};
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argv[1]);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget *bar = gtk_menu_bar_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), menu_of("_Program", program));
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), menu_of("_Help", help));
    GtkWidget *area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, atoi(argv[2]), atoi(argv[3]));
    g_signal_connect(area, "draw", G_CALLBACK(paint_white), NULL);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    g_idle_add(say_ready, NULL);
    gtk_main();
    return 0;
}
