/* png_source.h -- reads a PNG picture of any kind (grey, palette, RGB, with or
 * without alpha, 1 to 16 bits, interlaced or not) one row of luminances at a
 * time, alpha laid over white. */
#ifndef VUR_QIM_PNG_SOURCE_H
#define VUR_QIM_PNG_SOURCE_H

#include <stdint.h>
#include <stdio.h>

struct png_source_state; /* libpng's structures and the rows in flight */

typedef struct png_source {
    uint32_t width, height;
    char error[512]; /* why the last call failed, for the user */
    struct png_source_state *state;
} png_source;

/* Opens the picture ("-": the standard input) and reads its header.  0 on success; -1 with error set
 * (the source is then closed already). */
int png_source_open(png_source *s, const char *path);

/* The next row, top to bottom: width luminances 0..255.  0 on success; -1
 * with error set when the picture turns out damaged or cut short. */
int png_source_read_row(png_source *s, uint8_t *luminance);

/* Releases everything; safe after a failed open and when called twice. */
void png_source_close(png_source *s);

#endif
