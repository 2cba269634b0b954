/* grey_levels.c -- luminance, nearest grey and Floyd-Steinberg diffusion onto
 * Vur's four greys. */
#include "grey_levels.h"

#include <stdlib.h>
#include <string.h>

int luminance_over_white(const uint8_t rgba[4]) {
    /* Luminance in thousandths, then laid over white (255000) by alpha, then
     * rounded back to 0..255.  The largest intermediate is 255000 * 255. */
    int32_t y = 299 * rgba[0] + 587 * rgba[1] + 114 * rgba[2];
    int32_t a = rgba[3];
    return (int)((y * a + 255000 * (255 - a) + 127500) / 255000);
}

int nearest_value(int luminance) {
    if (luminance <= 0) return 3;
    if (luminance >= 255) return 0;
    /* Halfway points 212.5, 127.5, 42.5: each level takes the luminances that
     * lie nearer to it than to its neighbours. */
    return (255 - luminance + 42) / 85;
}

int grey_of_value(int v) { return 255 - 85 * v; }

static void put_value(uint8_t *packed, int x, int v) { packed[x >> 2] |= (uint8_t)(v << (2 * (x & 3))); }

void quantize_row_nearest(const uint8_t *luminance, int width, uint8_t *packed) {
    for (int x = 0; x < width; x++) put_value(packed, x, nearest_value(luminance[x]));
}

int dither_begin(dither_state *d, int width) {
    d->width = width;
    d->this_row = calloc((size_t)width + 2, sizeof(float));
    d->next_row = calloc((size_t)width + 2, sizeof(float));
    if (!d->this_row || !d->next_row) {
        dither_end(d);
        return -1;
    }
    return 0;
}

void dither_end(dither_state *d) {
    free(d->this_row);
    free(d->next_row);
    d->this_row = d->next_row = NULL;
}

void quantize_row_dithered(dither_state *d, const uint8_t *luminance, uint8_t *packed) {
    /* Entry x + 1 of a row holds the error owed to pixel x. */
    float *here = d->this_row, *below = d->next_row;
    for (int x = 0; x < d->width; x++) {
        float wanted = luminance[x] + here[x + 1];
        int level = wanted <= 0.0f ? 0 : wanted >= 255.0f ? 255 : (int)(wanted + 0.5f);
        int v = nearest_value(level);
        float error = wanted - (float)grey_of_value(v);
        put_value(packed, x, v);
        here[x + 2] += error * (7.0f / 16.0f);
        below[x] += error * (3.0f / 16.0f);
        below[x + 1] += error * (5.0f / 16.0f);
        below[x + 2] += error * (1.0f / 16.0f);
    }
    /* The row below becomes the current one; the old one starts clean. */
    memset(here, 0, ((size_t)d->width + 2) * sizeof(float));
    d->this_row = below;
    d->next_row = here;
}
