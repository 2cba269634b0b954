// row_transfer.h -- the rows of a block transfer moved byte-wise whatever the
// phases of source and destination: source bytes are shifted to the
// destination's position within its bytes, the end bytes merged under masks, and
// a colour key turned into a mask of the pixels to keep.  This is how the
// transfer copies without going pixel by pixel.
#pragma once

#include <array>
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
    bool backward;    // rows bottom to top, each right to left
    bool transparent; // source pixels of value `key` are left out
    unsigned key;
    bool separate; // source and destination share no memory
};

// Rows of at most seven destination and seven source bytes, for the loops that
// hold each row in one 64-bit register.
struct register_rows {
    uint8_t *dst;
    const uint8_t *src;
    ptrdiff_t dst_step, src_step;
    int64_t rows;
    unsigned right;   // 8 + bit of the first pixel in the source byte - bit in the destination's
    bool wide_loads;  // rows but the last may read a whole 4- or 8-byte word of source
    uint64_t mask;    // the rectangle's bits in the destination bytes
    uint64_t keyword; // the key in every pixel
};

using register_loop = void (*)(const register_rows &);

// Loop (S - 1) * 7 + (D - 1) moves rows of S source and D destination bytes.
extern const std::array<register_loop, 49> opaque_register_loops, keyed_register_loops;

// Rows of more than seven bytes.
void transfer_long_rows(const row_job &job);

// Rows of at most seven destination and seven source bytes moved with one of
// the register loops, set up here, inline, so that the caller's values reach
// the loop without going through memory.  False, with nothing done, for longer
// rows.
inline bool transfer_short_rows(const row_job &j) {
    const int64_t first = j.x0 >> 2, source_first = j.c0 >> 2;
    const int64_t dst_bytes = (j.x1 >> 2) - first + 1;
    const int64_t src_bytes = ((j.c0 + (j.x1 - j.x0)) >> 2) - source_first + 1;
    if (dst_bytes > 7 || src_bytes > 7) return false;
    const unsigned pixels = static_cast<unsigned>(j.x1 - j.x0 + 1);
    const unsigned to = 2 * static_cast<unsigned>(j.x0 & 3);
    const int64_t start = j.backward ? j.rows - 1 : 0;
    // A wide load of a row other than the last in memory ends no later than the
    // last row's own bytes, when the rows run forward.
    const bool wide = !j.backward && j.src_stride + src_bytes >= (src_bytes <= 4 ? 4 : 8);
    const register_rows r{j.dst + start * j.dst_stride + first,
                          j.src + start * j.src_stride + source_first,
                          j.backward ? -j.dst_stride : j.dst_stride,
                          j.backward ? -j.src_stride : j.src_stride,
                          j.rows,
                          8 + 2 * static_cast<unsigned>(j.c0 & 3) - to,
                          wide,
                          ((uint64_t(1) << (2 * pixels)) - 1) << to,
                          (j.key & 3u) * 0x5555555555555555ull};
    const size_t loop = static_cast<size_t>((src_bytes - 1) * 7 + (dst_bytes - 1));
    (j.transparent ? keyed_register_loops : opaque_register_loops)[loop](r);
    return true;
}

// Moves the rows.  Each destination byte is written after the source bytes it
// takes are read, in the job's order; so a job within one row of one raster
// whose order is the one that reads each source pixel before it is overwritten
// (forward when the source lies to the right, backward when to the left) gives
// the result of reading the whole source first.
inline void transfer_rows(const row_job &j) {
    if (j.rows <= 0 || j.x1 < j.x0) return;
    if (!transfer_short_rows(j)) transfer_long_rows(j);
}

} // namespace vur_raster
