/* gtk_keys.c -- a Vur program that answers every key: each code wait_key
 * gives writes one byte into the file descriptor in $VUR_BENCH_KEY_FD, after
 * a first byte once the window is up.  For bench/gtk_key_latency.sh. */
#include <vur.h>

#include <stdlib.h>
#include <unistd.h>

int main(void) {
    const char *fd_text = getenv("VUR_BENCH_KEY_FD");
    const int fd = fd_text ? atoi(fd_text) : -1;
    init_graphics();
    draw_string(8, 100, "Keys");
    refresh_screen();
    if (fd < 0 || write(fd, "R", 1) != 1) return 1;
    for (;;) {
        if (wait_key(-1) > 0 && write(fd, "k", 1) != 1) return 1;
    }
}
