/* main.c -- checks that vur.h is plain C99: draws into an off-screen raster and
 * reads the pixels back.  Exits 0 when they are right. */
#define VUR_MAIN_HANDLED
#include <vur.h>

#include <stdio.h>

int main(void)
{
    raster *r = create_raster(16, 8, NULL);
    raster *previous;
    int ok;
    if (!r) return 1;
    previous = push_target(r);
    select_color(2);
    draw_line(0, 0, 15, 7);
    fill_box(4, 6, 3, 1);
    ok = read_pixel(0, 0) == 2 && read_pixel(15, 7) == 2 && read_pixel(5, 6) == 2 && read_pixel(0, 1) == 0;
    pop_target();
    ok = ok && draw_target == previous && r->stride == 4;
    destroy_raster(r);
    if (!ok) fprintf(stderr, "c_header: unexpected pixels\n");
    return ok ? 0 : 1;
}
