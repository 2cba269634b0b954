/* png_source.c -- PNG reading through libpng, normalised to 8-bit RGBA rows and
 * turned into luminances over white.
 *
 * libpng reports errors by longjmp.  Every function here that calls libpng sets
 * the jump point itself and keeps what it changes in the heap-allocated state,
 * so nothing live sits in a local variable when the jump lands. */
#define _POSIX_C_SOURCE 200809L
#include "png_source.h"

#include "grey_levels.h"

#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

struct png_source_state {
    FILE *file;
    int borrowed; /* file is the standard input: read, never closed */
    png_structp png;
    png_infop info;
    int passes;          /* more than 1 for an interlaced picture */
    uint8_t *rgba_row;   /* one row, for pictures read row by row */
    uint8_t *rgba_image; /* the whole picture, for interlaced ones */
    uint32_t next_row;
    char *error; /* the owning png_source's error buffer */
};

static void on_png_error(png_structp png, png_const_charp message) {
    struct png_source_state *st = png_get_error_ptr(png);
    snprintf(st->error, 512, "not a readable PNG picture (%s)", message);
    png_longjmp(png, 1);
}

static void on_png_warning(png_structp png, png_const_charp message) {
    /* Warnings (odd ancillary chunks, colour profiles) do not stop reading. */
    (void)png;
    (void)message;
}

void png_source_close(png_source *s) {
    struct png_source_state *st = s->state;
    if (!st) return;
    if (st->png) png_destroy_read_struct(&st->png, st->info ? &st->info : NULL, NULL);
    if (st->file && !st->borrowed) fclose(st->file);
    free(st->rgba_row);
    free(st->rgba_image);
    free(st);
    s->state = NULL;
}

/* Asks libpng for 8-bit RGBA whatever the file holds. */
static void request_rgba(png_structp png, png_infop info) {
    png_set_expand(png);   /* palette to RGB, grey below 8 bits to 8, tRNS to alpha */
    png_set_scale_16(png); /* 16 bits to 8, rounded */
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); /* opaque alpha where none is stored */
    (void)info;
}

static int read_header(png_source *s) {
    struct png_source_state *st = s->state;
    if (setjmp(png_jmpbuf(st->png))) return -1;
    png_init_io(st->png, st->file);
    png_set_sig_bytes(st->png, 8);
    /* The size check below gives its own message; lift libpng's lower limits so
     * that any size the format allows reaches it. */
    png_set_user_limits(st->png, 0x7fffffff, 0x7fffffff);
    png_read_info(st->png, st->info);
    s->width = png_get_image_width(st->png, st->info);
    s->height = png_get_image_height(st->png, st->info);
    if (s->width > 9999 || s->height > 9999) {
        snprintf(s->error, sizeof s->error, "the picture is %lu x %lu pixels; a raster file holds at most 9999 x 9999",
                 (unsigned long)s->width, (unsigned long)s->height);
        return -1;
    }
    request_rgba(st->png, st->info);
    st->passes = png_set_interlace_handling(st->png);
    png_read_update_info(st->png, st->info);
    if (png_get_rowbytes(st->png, st->info) != (size_t)s->width * 4) {
        snprintf(s->error, sizeof s->error, "unexpected PNG layout after conversion to RGBA");
        return -1;
    }
    return 0;
}

int png_source_open(png_source *s, const char *path) {
    uint8_t signature[8];
    s->width = s->height = 0;
    s->error[0] = 0;
    s->state = calloc(1, sizeof *s->state);
    if (!s->state) {
        snprintf(s->error, sizeof s->error, "out of memory");
        return -1;
    }
    s->state->error = s->error;
    s->state->borrowed = !strcmp(path, "-");
    s->state->file = s->state->borrowed ? stdin : fopen(path, "rb");
    if (!s->state->file) {
        snprintf(s->error, sizeof s->error, "cannot open it: %s", strerror(errno));
        png_source_close(s);
        return -1;
    }
    if (fread(signature, 1, 8, s->state->file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        snprintf(s->error, sizeof s->error, "not a PNG picture");
        png_source_close(s);
        return -1;
    }
    s->state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s->state, on_png_error, on_png_warning);
    if (s->state->png) s->state->info = png_create_info_struct(s->state->png);
    if (!s->state->png || !s->state->info) {
        snprintf(s->error, sizeof s->error, "out of memory");
        png_source_close(s);
        return -1;
    }
    if (read_header(s) != 0) {
        png_source_close(s);
        return -1;
    }
    return 0;
}

/* Fills st->rgba_row (non-interlaced) or, on the first call, the whole of
 * st->rgba_image (interlaced: every pass touches every row). */
static int read_rgba(png_source *s) {
    struct png_source_state *st = s->state;
    if (setjmp(png_jmpbuf(st->png))) return -1;
    if (st->passes <= 1) {
        png_read_row(st->png, st->rgba_row, NULL);
        return 0;
    }
    if (st->next_row == 0) {
        for (int pass = 0; pass < st->passes; pass++)
            for (uint32_t y = 0; y < s->height; y++)
                png_read_row(st->png, st->rgba_image + (size_t)y * s->width * 4, NULL);
    }
    return 0;
}

int png_source_read_row(png_source *s, uint8_t *luminance) {
    struct png_source_state *st = s->state;
    size_t row_bytes = (size_t)s->width * 4;
    if (!st || st->next_row >= s->height) {
        snprintf(s->error, sizeof s->error, "no more rows");
        return -1;
    }
    if (st->passes <= 1 && !st->rgba_row) st->rgba_row = malloc(row_bytes);
    if (st->passes > 1 && !st->rgba_image) st->rgba_image = calloc(s->height, row_bytes);
    if (!st->rgba_row && !st->rgba_image) {
        snprintf(s->error, sizeof s->error, "out of memory for a %lu x %lu picture", (unsigned long)s->width,
                 (unsigned long)s->height);
        return -1;
    }
    if (read_rgba(s) != 0) return -1;
    const uint8_t *rgba = st->passes <= 1 ? st->rgba_row : st->rgba_image + st->next_row * row_bytes;
    for (uint32_t x = 0; x < s->width; x++) luminance[x] = (uint8_t)luminance_over_white(rgba + 4 * x);
    st->next_row++;
    return 0;
}
