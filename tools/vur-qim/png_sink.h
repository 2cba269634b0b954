/* png_sink.h -- writes a Vur raster as an 8-bit grey PNG picture, each pixel
 * grown to a scale x scale block.  The picture is written to a temporary file
 * beside the output and renamed over it only when complete (output_file.h), so
 * a failure never leaves a partial picture under the output's name. */
#ifndef VUR_QIM_PNG_SINK_H
#define VUR_QIM_PNG_SINK_H

#include <stddef.h>

#include <vur.h>

/* 0 on success; -1 with a message for the user in error. */
int write_png_picture(const char *path, const raster *r, int scale, char *error, size_t error_size);

#endif
