// row_transfer.h -- the rows of a block transfer moved byte-wise whatever the
// phases of source and destination: source bytes are shifted to the
// destination's position within its bytes, the end bytes merged under masks, and
// a colour key turned into a mask of the pixels to keep.  This is how the
// transfer copies without going pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vur_raster {

// Rows of pixels to move: destination columns x0 .. x1 of `rows` rows starting at
// dst (row 0) and src (row 0), destination pixel x0 receiving source pixel c0 of
// its row, and so on to the right.  Every pixel named lies inside its raster;
// nothing outside the named pixels is read or written.
struct row_job {
    uint8_t *dst;
    ptrdiff_t dst_stride;
    const uint8_t *src;
    ptrdiff_t src_stride;
    int64_t x0, x1, c0;
    int64_t rows;
    bool backward;     // rows bottom to top, each right to left
    bool transparent;  // source pixels of value `key` are left out
    unsigned key;
    bool separate;     // source and destination share no memory
};

// Moves the rows.  Each destination byte is written after the source bytes it
// takes are read, in the job's order; so a job within one row of one raster
// whose order is the one that reads each source pixel before it is overwritten
// (forward when the source lies to the right, backward when to the left) gives
// the result of reading the whole source first.
void transfer_rows(const row_job &job);

} // namespace vur_raster
