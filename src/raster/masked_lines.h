// masked_lines.h -- destination rows merged with lines of source bytes under
// lines of masks: the bits set in a mask byte take the line's bits, the others
// keep the destination's.  Tiling with a colour key works this way: the lines
// of the pattern, laid out on the destination's bytes, repeat down the
// rectangle, and the mask of each holds those of its pixels that differ from the
// key and lie within the rectangle's columns, so every row is one uniform merge.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vur_raster {

// masks[i] for values[i], i < n: both bits of every pixel whose value is not
// `key` (0 .. 3).
void key_masks(const uint8_t *values, uint8_t *masks, size_t n, unsigned key);

// When the block of all the lines holds at least 64 bytes, the 64 bytes after
// it (in both values and masks) repeat its first 64, so that a merge may read a
// whole vector from any place in the block.
struct repeating_lines {
    const uint8_t *values, *masks; // line l at values + l * count and masks + l * count
    size_t count;                  // bytes of a line and of a row
    size_t lines;                  // row r takes line r mod lines
};

// Rows 0 .. rows - 1, row r at dst + r * dst_stride, each merged with its line.
// Only the rows' bytes are read and written.
void merge_repeating_lines(uint8_t *dst, ptrdiff_t dst_stride, int64_t rows, const repeating_lines &lines);

} // namespace vur_raster
