/* grey_levels.h -- maps picture colours onto the four greys of a Vur raster.
 *
 * Pixel value v shows as grey 255 - 85*v: 0 white (255), 1 light grey (170),
 * 2 dark grey (85), 3 black (0).  Colours become a luminance first (Rec. 601
 * weights on the stored values, alpha composited over white), then either the
 * nearest of the four greys or a Floyd-Steinberg error diffusion over them. */
#ifndef VUR_QIM_GREY_LEVELS_H
#define VUR_QIM_GREY_LEVELS_H

#include <stdint.h>

/* Luminance 0..255 of one RGBA pixel (8 bits a channel) laid over white. */
int luminance_over_white(const uint8_t rgba[4]);

/* The pixel value 0..3 whose grey lies nearest to a luminance 0..255. */
int nearest_value(int luminance);

/* The grey 0..255 that pixel value v (0..3) shows as. */
int grey_of_value(int v);

/* Error diffusion carries error from each row into the next; this holds it.
 * Both rows have width + 2 entries so that neighbours need no bounds tests. */
typedef struct dither_state {
    int width;
    float *this_row;
    float *next_row;
} dither_state;

/* 0 on success, -1 when memory runs out. */
int dither_begin(dither_state *d, int width);
void dither_end(dither_state *d);

/* Quantize one row of luminances into packed 2-bit pixels (4 a byte, pixel 0
 * in the lowest bits).  packed must hold (width + 3) / 4 zeroed bytes. */
void quantize_row_nearest(const uint8_t *luminance, int width, uint8_t *packed);
void quantize_row_dithered(dither_state *d, const uint8_t *luminance, uint8_t *packed);

#endif
