/* png_sink.h -- writes a Vur raster as an 8-bit grey PNG picture, each pixel
 * grown to a scale x scale block.  The picture is written to a temporary file
 * beside the output and renamed over it only when complete (output_file.h), so
 * a failure never leaves a partial picture under the output's name. */
#ifndef VUR_QIM_PNG_SINK_H
#define VUR_QIM_PNG_SINK_H

#include <stddef.h>
#include <stdio.h>

#include <vur.h>

/* 0 when the picture of r grown by scale is one the tool writes: at least one
 * pixel, no side beyond libpng's limit and at most 2^28 pixels.  -1 with a
 * message for the user in error otherwise. */
int png_picture_fits(const raster *r, int scale, char *error, size_t error_size);

/* 0 on success; -1 with a message for the user in error.  Nothing is written
 * when the picture does not fit. */
int write_png_picture(const char *path, const raster *r, int scale, char *error, size_t error_size);

/* The same onto an open stream (the standard output), which is flushed; a
 * failure part way leaves what was written. */
int write_png_stream(FILE *file, const raster *r, int scale, char *error, size_t error_size);

#endif
