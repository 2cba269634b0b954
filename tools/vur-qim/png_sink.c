/* png_sink.c -- a raster to a grey PNG, through a temporary file and a rename
 * (output_file.h), or onto a stream. */
#define _POSIX_C_SOURCE 200809L
#include "png_sink.h"

#include "grey_levels.h"
#include "output_file.h"

#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct png_job {
    FILE *file;
    const raster *r;
    int scale;
    uint8_t *row; /* one output row: width * scale greys */
    char message[256];
} png_job;

static void on_png_error(png_structp png, png_const_charp message) {
    png_job *job = png_get_error_ptr(png);
    snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

static void on_png_warning(png_structp png, png_const_charp message) {
    (void)png;
    (void)message;
}

static int pixel_value(const raster *r, int x, int y) {
    return (r->pixels[(size_t)y * (size_t)r->stride + (size_t)(x >> 2)] >> (2 * (x & 3))) & 3;
}

/* The libpng part.  Only job (in the caller's frame) and libpng's own
 * structures change here, so a longjmp out of libpng loses nothing. */
static int encode(png_structp png, png_infop info, png_job *job) {
    const raster *r = job->r;
    int scale = job->scale;
    if (setjmp(png_jmpbuf(png))) return -1;
    png_init_io(png, job->file);
    png_set_IHDR(png, info, (png_uint_32)r->width * (png_uint_32)scale, (png_uint_32)r->height * (png_uint_32)scale, 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < r->height; y++) {
        for (int x = 0; x < r->width; x++)
            memset(job->row + (size_t)x * (size_t)scale, grey_of_value(pixel_value(r, x, y)), (size_t)scale);
        for (int repeat = 0; repeat < scale; repeat++) png_write_row(png, job->row);
    }
    png_write_end(png, info);
    return 0;
}

/* The largest picture written: PNG itself allows sides up to 2^31 - 1, but
 * libpng writes no side beyond its own limit, and a picture of more than 2^28
 * pixels (16384 x 16384) is more than anything shows or reads in sensible time
 * and memory. */
#ifdef PNG_USER_WIDTH_MAX
#define LARGEST_SIDE ((uint64_t)PNG_USER_WIDTH_MAX)
#else
#define LARGEST_SIDE ((uint64_t)1000000)
#endif
#define LARGEST_PICTURE ((uint64_t)1 << 28)

int png_picture_fits(const raster *r, int scale, char *error, size_t error_size) {
    if (r->width <= 0 || r->height <= 0) {
        snprintf(error, error_size, "the raster is %d x %d pixels; a PNG picture needs at least one pixel",
                 (int)r->width, (int)r->height);
        return -1;
    }
    uint64_t width = (uint64_t)r->width * (uint64_t)scale, height = (uint64_t)r->height * (uint64_t)scale;
    if (width > LARGEST_SIDE || height > LARGEST_SIDE) {
        snprintf(
            error, error_size,
            "the picture would be %llu x %llu pixels; a PNG side is at most %llu pixels here: use a smaller --scale",
            (unsigned long long)width, (unsigned long long)height, (unsigned long long)LARGEST_SIDE);
        return -1;
    }
    if (width * height > LARGEST_PICTURE) {
        snprintf(error, error_size,
                 "the picture would be %llu x %llu pixels, more than the %llu (2^28) that vur-qim writes: use a "
                 "smaller --scale",
                 (unsigned long long)width, (unsigned long long)height, (unsigned long long)LARGEST_PICTURE);
        return -1;
    }
    return 0;
}

/* Encodes the picture into file and flushes it: 0, or -1 with job->message set. */
static int encode_into(FILE *file, png_job *job) {
    job->file = file;
    int failed = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : NULL;
    if (!png || !info) {
        snprintf(job->message, sizeof job->message, "out of memory");
        failed = 1;
    } else if (encode(png, info, job) != 0) {
        failed = 1;
    }
    if (png) png_destroy_write_struct(&png, info ? &info : NULL);

    /* A full disk shows up at the latest when the buffered bytes are flushed. */
    errno = 0;
    if (fflush(file) != 0 || ferror(file)) {
        if (!failed) snprintf(job->message, sizeof job->message, "%s", strerror(errno ? errno : EIO));
        failed = 1;
    }
    return failed ? -1 : 0;
}

static int job_begin(png_job *job, const raster *r, int scale, char *error, size_t error_size) {
    memset(job, 0, sizeof *job);
    job->r = r;
    job->scale = scale;
    if (png_picture_fits(r, scale, error, error_size) != 0) return -1;
    job->row = malloc((size_t)r->width * (size_t)scale);
    if (!job->row) {
        snprintf(error, error_size, "out of memory");
        return -1;
    }
    return 0;
}

int write_png_stream(FILE *file, const raster *r, int scale, char *error, size_t error_size) {
    png_job job;
    if (job_begin(&job, r, scale, error, error_size) != 0) return -1;
    int failed = encode_into(file, &job);
    if (failed) snprintf(error, error_size, "cannot write: %s", job.message);
    free(job.row);
    return failed;
}

int write_png_picture(const char *path, const raster *r, int scale, char *error, size_t error_size) {
    png_job job;
    if (job_begin(&job, r, scale, error, error_size) != 0) return -1;
    /* A new picture gets the mode that fopen would give it. */
    vur_whole_file out;
    if (output_begin(&out, path, 0666, error, error_size) != 0) {
        output_end(&out);
        free(job.row);
        return -1;
    }
    FILE *file = output_stream(&out);
    if (!file) {
        snprintf(error, error_size, "cannot write: %s", strerror(errno));
        output_end(&out);
        free(job.row);
        return -1;
    }
    int failed = encode_into(file, &job) != 0;
    if (fclose(file) != 0 && !failed) {
        snprintf(job.message, sizeof job.message, "%s", strerror(errno));
        failed = 1;
    }
    if (failed)
        snprintf(error, error_size, "cannot write: %s", job.message);
    else if (output_commit(&out, error, error_size) != 0)
        failed = 1;
    output_end(&out);
    free(job.row);
    return failed ? -1 : 0;
}
