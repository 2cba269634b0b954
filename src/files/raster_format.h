/* raster_format.h -- the raster file's header: "#QIM", then the version, the
 * width and the height as four decimal digits each (16 bytes, no terminator),
 * followed by the rows, (width + 3) / 4 bytes each, four pixels a byte with the
 * first pixel in the lowest two bits.  C linkage, for the library and vur-qim. */
#ifndef VUR_FILES_RASTER_FORMAT_H
#define VUR_FILES_RASTER_FORMAT_H

#ifdef __cplusplus
extern "C" {
#endif

enum { VUR_RASTER_HEADER_SIZE = 16, VUR_RASTER_MAX_SIDE = 9999 };

/* The header of a raster of width x height into out (VUR_RASTER_HEADER_SIZE
 * bytes); 0 when done, -1 for a side the format cannot hold. */
int vur_raster_header_write(char out[VUR_RASTER_HEADER_SIZE], int width, int height);

/* Reads a header's sides; 0 when the bytes are one (each side 0..9999), -1
 * otherwise. */
int vur_raster_header_read(const char in[VUR_RASTER_HEADER_SIZE], int *width, int *height);

#ifdef __cplusplus
}
#endif

#endif
