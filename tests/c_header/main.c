/* main.c -- checks that vur.h is plain C99: draws into an off-screen raster and
 * reads the pixels back, copies it through a const pointer, and converts a UTF-8
 * text.  Exits 0 when they are right. */
#define VUR_MAIN_HANDLED
#include <vur.h>

#include <stdio.h>

int main(void) {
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
    {
        /* blit only reads its source: a const raster is one. */
        const raster *source = r;
        raster *copy = create_raster(16, 8, NULL);
        if (!copy) return 1;
        blit(copy, 0, 0, source, 0, 0, -1, -1, 0);
        ok = ok && copy->pixels[0] == r->pixels[0] && copy->pixels[31] == r->pixels[31];
        destroy_raster(copy);
    }
    destroy_raster(r);
    if (!ok) fprintf(stderr, "c_header: unexpected pixels\n");
    {
        /* UTF-8 text to Shift_JIS through the C interface: "あ" is 82 A0. */
        char text[4];
        int converted = utf8_to_sjis(text, (int)sizeof text, "\xE3\x81\x82") == 2 && (unsigned char)text[0] == 0x82 &&
                        (unsigned char)text[1] == 0xA0 && text[2] == 0;
        if (!converted) fprintf(stderr, "c_header: utf8_to_sjis gave the wrong bytes\n");
        ok = ok && converted;
    }
    return ok ? 0 : 1;
}
