// blit.cpp -- block transfer between rasters: whole-byte rows, same-phase rows
// with masked end bytes, and the general path for tiling, transparency, clipping
// and mismatched alignment, which moves shifted bytes (row_transfer) wherever the
// result is that of going pixel by pixel.  Copies within one raster run in the
// order that makes them read every source pixel before overwriting it.
#include "raster/masked_lines.h"
#include "raster/raster_internal.h"
#include "raster/row_transfer.h"
#include "raster/target_visit.h"

#include <cstring>

using namespace vur_raster;

namespace vur_raster {
const uint8_t left_edge_masks[4] = {0x00, 0xC0, 0xF0, 0xFC};
const uint8_t right_edge_masks[4] = {0x00, 0x03, 0x0F, 0x3F};
} // namespace vur_raster

namespace {

struct transfer {
    raster *dst;
    const raster *src;
    int64_t dx, dy, sx, sy, w, h;
    uint32_t mode;
    bool backward;
};

inline uint8_t *row_of(const raster *r, int64_t y) { return r->pixels + static_cast<ptrdiff_t>(y) * r->stride; }

inline void merge(uint8_t *d, const uint8_t *s, uint8_t mask) { *d = static_cast<uint8_t>((*d & ~mask) | (*s & mask)); }

inline int64_t wrap(int64_t v, int64_t n) {
    int64_t r = v % n;
    return r < 0 ? r + n : r;
}

// Bytes that pixels of r can occupy.
void byte_extent(const raster *r, uintptr_t &begin, uintptr_t &end) {
    begin = reinterpret_cast<uintptr_t>(r->pixels);
    end = begin;
    if (r->width > 0 && r->height > 0)
        end = begin + static_cast<uintptr_t>(r->height - 1) * static_cast<uintptr_t>(r->stride) +
              (static_cast<uintptr_t>(r->width) + 3) / 4;
}

bool disjoint(const raster *a, const raster *b) {
    uintptr_t ab, ae, bb, be;
    byte_extent(a, ab, ae);
    byte_extent(b, bb, be);
    return ae <= bb || be <= ab;
}

inline uint16_t load_pair(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void store_pair(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }

// Masks for the pair of bytes where one row ends and the next begins, read as one
// 16-bit value in the machine's byte order: `last` masks the byte lower in memory
// (the end of a row), `first` the byte after it (the start of the next row).
struct seam_masks {
    uint16_t take, keep;
    seam_masks(uint8_t last, uint8_t first) {
        const uint8_t bytes[2] = {last, first};
        std::memcpy(&take, bytes, 2);
        keep = static_cast<uint16_t>(~take);
    }
};

// Rows whose runs fill the whole stride of two rasters with equal strides lie end
// to end in memory.  When the rasters share no memory such rows are copied as one
// block; the bits of the edge bytes that lie outside the rectangle are kept
// beforehand and merged back over the block's copy of those bytes, so every pixel
// ends as the row-by-row copy leaves it.
// left and right are the masks of the bits that the first and the last byte of a
// row receive from the source (0xFF for a whole byte).
bool block_copy(const transfer &t, int64_t first_byte_x_src, int64_t first_byte_x_dst, int64_t run, uint8_t left,
                uint8_t right) {
    if (t.src->stride != t.dst->stride || run != t.dst->stride || !disjoint(t.src, t.dst)) return false;
    size_t stride = static_cast<size_t>(t.dst->stride);
    uint8_t *d = row_of(t.dst, t.dy) + first_byte_x_dst;
    const uint8_t *s = row_of(t.src, t.sy) + first_byte_x_src;
    size_t rows = static_cast<size_t>(t.h);
    if (left == 0xFF && right == 0xFF) {
        std::memcpy(d, s, rows * stride);
        return true;
    }
    // Partial edge bytes make run at least 2, so a row's first and last bytes
    // differ.  Where one row ends and the next begins, the two edge bytes are
    // neighbours and are handled as one 16-bit pair; the block's first and last
    // bytes stand alone.  The destination bits that the rectangle leaves alone are
    // kept before the block is copied and merged with the source bits after it,
    // so the work beyond the one large copy is a load of each seam before it and
    // a merge after it (the source bits are read from the source: measured
    // faster than reading them back from the copy).  Long blocks go in chunks so
    // that the kept bits fit a small buffer.
    constexpr size_t chunk = 256;
    uint16_t kept[chunk];
    const seam_masks m(right, left);
    const uint8_t keep_left = static_cast<uint8_t>(~left), keep_right = static_cast<uint8_t>(~right);
    for (size_t r0 = 0; r0 < rows; r0 += chunk) {
        size_t n = rows - r0 < chunk ? rows - r0 : chunk;
        uint8_t *dc = d + r0 * stride;
        const uint8_t *sc = s + r0 * stride;
        size_t end = n * stride - 1;
        uint8_t head = dc[0] & keep_left, tail = dc[end] & keep_right;
        for (size_t k = 1; k < n; ++k) kept[k] = load_pair(dc + k * stride - 1) & m.keep;
        std::memcpy(dc, sc, n * stride);
        dc[0] = static_cast<uint8_t>(head | (sc[0] & left));
        dc[end] = static_cast<uint8_t>(tail | (sc[end] & right));
        for (size_t k = 1; k < n; ++k) {
            size_t at = k * stride - 1;
            store_pair(dc + at, static_cast<uint16_t>(kept[k] | (load_pair(sc + at) & m.take)));
        }
    }
    return true;
}

__attribute__((noinline)) void whole_byte_rows(const transfer &t) {
    size_t n = static_cast<size_t>(t.w / 4);
    if (block_copy(t, t.sx / 4, t.dx / 4, t.w / 4, 0xFF, 0xFF)) return;
    if (t.src == t.dst && t.w / 4 == t.dst->stride) {
        // Whole rows within one raster lie end to end: one move of the block
        // leaves them as the moves row by row, in either order, would.
        std::memmove(row_of(t.dst, t.dy), row_of(t.src, t.sy), n * static_cast<size_t>(t.h));
        return;
    }
    for (int64_t k = 0; k < t.h; ++k) {
        int64_t i = t.backward ? t.h - 1 - k : k;
        std::memmove(row_of(t.dst, t.dy + i) + t.dx / 4, row_of(t.src, t.sy + i) + t.sx / 4, n);
    }
}

__attribute__((noinline)) void same_phase_rows(const transfer &t) {
    int64_t p = t.sx & 3;
    int64_t lead = p > 0 ? 4 - p : 0;
    int64_t trail = (t.sx + t.w) & 3;
    size_t n = static_cast<size_t>((t.w - lead - trail) / 4);
    uint8_t left = left_edge_masks[lead], right = right_edge_masks[trail];
    int64_t run = static_cast<int64_t>(n) + (lead ? 1 : 0) + (trail ? 1 : 0);
    if (block_copy(t, t.sx / 4, t.dx / 4, run, lead ? left : 0xFF, trail ? right : 0xFF)) return;
    for (int64_t k = 0; k < t.h; ++k) {
        int64_t i = t.backward ? t.h - 1 - k : k;
        const uint8_t *s = row_of(t.src, t.sy + i);
        uint8_t *d = row_of(t.dst, t.dy + i);
        if (!t.backward) {
            s += t.sx / 4;
            d += t.dx / 4;
            if (lead) merge(d++, s++, left);
            std::memmove(d, s, n);
            if (trail) merge(d + n, s + n, right);
        } else {
            s += (t.sx + t.w) / 4;
            d += (t.dx + t.w) / 4;
            if (trail) merge(d, s, right);
            s -= n;
            d -= n;
            std::memmove(d, s, n);
            if (lead) merge(d - 1, s - 1, left);
        }
    }
}

// Period of a tiled row in destination bytes: lcm(source width, 4) / 4.
int64_t tile_period_bytes(int64_t sw) {
    if (sw % 4 == 0) return sw / 4;
    if (sw % 2 == 0) return sw / 2;
    return sw;
}

constexpr int64_t max_tile_period = 256;

// Tiling from a source that shares no memory with the destination: the first
// source-height rows are built from one period of their pattern, doubled by
// copies; every later row is a copy of the row one source height above it.
// Sets exactly the pixels the per-pixel path would.
void tiled_rows(const transfer &t, int64_t ilo, int64_t ihi, int64_t jlo, int64_t jhi) {
    const raster *src = t.src;
    raster *dst = t.dst;
    int64_t sw = src->width, sh = src->height;
    int64_t x0 = t.dx + jlo, x1 = t.dx + jhi;
    int64_t f0 = (x0 + 3) / 4, f1 = (x1 + 1) / 4 - 1; // whole bytes f0 .. f1
    int64_t period = tile_period_bytes(sw);
    uint8_t pattern[max_tile_period];
    // Rows whose whole bytes fill the stride, with no single pixels at the ends.
    bool whole_rows = x0 == 4 * f0 && x1 == 4 * f1 + 3 && f1 - f0 + 1 == dst->stride;

    for (int64_t i = ilo; i <= ihi; ++i) {
        int64_t y = t.dy + i;
        int64_t r = wrap(t.sy + i, sh);
        uint8_t *d = row_of(dst, y);
        auto source_value = [&](int64_t x) { return get_pixel_value(src, wrap(t.sx + (x - t.dx), sw), r); };

        if (f0 > f1) {
            for (int64_t x = x0; x <= x1; ++x) set_pixel_value(dst, x, y, source_value(x));
            continue;
        }
        for (int64_t x = x0; x < 4 * f0; ++x) set_pixel_value(dst, x, y, source_value(x));
        for (int64_t x = 4 * (f1 + 1); x <= x1; ++x) set_pixel_value(dst, x, y, source_value(x));

        size_t count = static_cast<size_t>(f1 - f0 + 1);
        if (i - ilo >= sh) {
            if (whole_rows) {
                // The rows built so far lie end to end: copy them as blocks, each
                // as long as everything before it (a multiple of the source
                // height), until the rectangle is full.
                size_t stride = static_cast<size_t>(dst->stride);
                uint8_t *start = row_of(dst, t.dy + ilo);
                size_t done = static_cast<size_t>(i - ilo), total = static_cast<size_t>(ihi - ilo + 1);
                size_t unit = static_cast<size_t>(sh);
                size_t have = done - done % unit;
                while (done < total) {
                    size_t more = have < total - done ? have : total - done;
                    std::memcpy(start + done * stride, start + (done - have) * stride, more * stride);
                    done += more;
                    have = done - done % unit;
                }
                return;
            }
            std::memcpy(d + f0, row_of(dst, y - sh) + f0, count);
            continue;
        }
        for (int64_t b = 0; b < period; ++b) {
            unsigned byte = 0;
            for (int q = 0; q < 4; ++q) byte |= source_value(4 * (f0 + b) + q) << (2 * q);
            pattern[b] = static_cast<uint8_t>(byte);
        }
        size_t filled = count < static_cast<size_t>(period) ? count : static_cast<size_t>(period);
        std::memcpy(d + f0, pattern, filled);
        while (filled < count) {
            size_t more = filled < count - filled ? filled : count - filled;
            std::memcpy(d + f0 + filled, d + f0, more);
            filled += more;
        }
    }
}

// Destination bytes first .. first + count - 1 of a tiled row whose source row is
// r, and their key masks: one period of the pattern read pixel by pixel, repeated
// to a seed of a whole number of periods (`back`, at least eight bytes) and eight
// bytes more, whose masks are worked out; the rest of both lines is copied eight
// bytes at a time from the seed, whose bytes are all written before the copies
// begin.
void build_keyed_line(const transfer &t, int64_t r, int64_t first, size_t count, unsigned key, uint8_t *values,
                      uint8_t *masks) {
    const raster *src = t.src;
    int64_t sw = src->width;
    size_t period = static_cast<size_t>(tile_period_bytes(sw));
    if (period > count) period = count;
    int64_t c = wrap(t.sx + 4 * first - t.dx, sw); // source column of the first byte's pixel 0
    for (size_t b = 0; b < period; ++b) {
        unsigned byte = 0;
        for (int q = 0; q < 4; ++q) {
            byte |= get_pixel_value(src, c, r) << (2 * q);
            if (++c == sw) c = 0;
        }
        values[b] = static_cast<uint8_t>(byte);
    }
    const size_t back = period * ((8 + period - 1) / period);
    size_t seed = back + 8 < count ? back + 8 : count;
    for (size_t i = period, from = 0; i < seed; ++i) {
        values[i] = values[from];
        if (++from == period) from = 0;
    }
    key_masks(values, masks, seed, key);
    size_t i = seed;
    for (size_t from = i - back; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, values + from, 8);
        std::memcpy(values + i, &word, 8);
        std::memcpy(&word, masks + from, 8);
        std::memcpy(masks + i, &word, 8);
        from += 8;
        if (from >= back) from -= back;
    }
    for (; i < count; ++i) {
        values[i] = values[i - back];
        masks[i] = masks[i - back];
    }
}

constexpr size_t tile_line_bytes = 8192;

// Transparent tiling from a source that shares no memory with the destination:
// the pattern's lines, laid out on the destination's bytes, and their masks (the
// pixels that differ from the key, within the rectangle's columns) are built
// once, for as many rows as the pattern has (all of them when they fit, else one
// row at a time), and every row is merged with its line under its mask.  False
// when one row does not fit.
bool tiled_transparent_rows(const transfer &t, int64_t ilo, int64_t ihi, int64_t jlo, int64_t jhi) {
    raster *dst = t.dst;
    int64_t sh = t.src->height;
    int64_t x0 = t.dx + jlo, x1 = t.dx + jhi;
    int64_t first = x0 >> 2;
    size_t count = static_cast<size_t>((x1 >> 2) - first + 1);
    if (count > tile_line_bytes) return false;
    // The lines start at the destination's alignment within 64 bytes, so that
    // the merge's aligned destination vectors read aligned line vectors too.
    // Each holds 64 bytes more after the block of lines: its first 64 again.
    alignas(64) uint8_t value_space[tile_line_bytes + 128], mask_space[tile_line_bytes + 128];
    uint8_t *start = row_of(dst, t.dy + ilo) + first;
    const size_t phase = reinterpret_cast<uintptr_t>(start) & 63;
    uint8_t *values = value_space + phase, *masks = mask_space + phase;
    unsigned key = t.mode & BLIT_KEY_MASK;
    // Line l serves the rows l, l + lines, ... of the rectangle (from ilo).
    const uint8_t first_mask = static_cast<uint8_t>(0xFF << (2 * (x0 & 3)));
    const uint8_t last_mask = static_cast<uint8_t>(0xFF >> (6 - 2 * (x1 & 3)));
    auto build = [&](size_t l, int64_t source_row) {
        uint8_t *v = values + l * count, *m = masks + l * count;
        build_keyed_line(t, source_row, first, count, key, v, m);
        m[0] &= first_mask;
        m[count - 1] &= last_mask;
    };
    auto repeat_start = [&](size_t block) {
        if (block < 64) return;
        std::memcpy(values + block, values, 64);
        std::memcpy(masks + block, masks, 64);
    };
    int64_t rows = ihi - ilo + 1;
    size_t lines = static_cast<size_t>(sh < rows ? sh : rows);
    repeating_lines job{values, masks, count, lines};
    if (lines * count <= tile_line_bytes) {
        for (size_t l = 0; l < lines; ++l) build(l, wrap(t.sy + ilo + static_cast<int64_t>(l), sh));
        repeat_start(lines * count);
        merge_repeating_lines(start, dst->stride, rows, job);
        return true;
    }
    job.lines = 1;
    for (int64_t i = 0; i < rows; ++i) {
        build(0, wrap(t.sy + ilo + i, sh));
        repeat_start(count);
        merge_repeating_lines(start + i * static_cast<ptrdiff_t>(dst->stride), dst->stride, 1, job);
    }
    return true;
}

// Kept out of line, like the byte paths, so that the call that takes none of
// them (a small stamp) stays short.
__attribute__((noinline)) void per_pixel(transfer &t) {
    const raster *src = t.src;
    raster *dst = t.dst;
    int64_t sw = src->width, sh = src->height;
    if (sw <= 0 || sh <= 0) return;
    bool tile = t.mode & BLIT_TILE;
    if (!tile) {
        if (t.w > sw - t.sx) t.w = sw - t.sx;
        if (t.h > sh - t.sy) t.h = sh - t.sy;
        if (t.w <= 0 || t.h <= 0) return;
    }
    // Only rectangle positions that land in the destination do anything; the
    // order among them is kept, so the result is that of the whole walk.
    int64_t jlo = t.dx < 0 ? -t.dx : 0, jhi = t.w - 1;
    if (jhi > dst->width - 1 - t.dx) jhi = dst->width - 1 - t.dx;
    int64_t ilo = t.dy < 0 ? -t.dy : 0, ihi = t.h - 1;
    if (ihi > dst->height - 1 - t.dy) ihi = dst->height - 1 - t.dy;
    if (jlo > jhi || ilo > ihi) return;

    bool transparent = t.mode & BLIT_TRANSPARENT;
    unsigned key = t.mode & BLIT_KEY_MASK;
    bool separate = disjoint(src, dst);
    // Without tiling every source pixel is read before the destination pixels
    // that could share its byte are written, when the rasters share no memory or
    // are one record (whose order reads each pixel before overwriting it); other
    // sharing, and tiling within one raster, read pixels the walk has already
    // written and go pixel by pixel below.
    if (!tile && (separate || src == dst)) {
        row_job job{dst->pixels + (t.dy + ilo) * static_cast<ptrdiff_t>(dst->stride),
                    dst->stride,
                    src->pixels + (t.sy + ilo) * static_cast<ptrdiff_t>(src->stride),
                    src->stride,
                    t.dx + jlo,
                    t.dx + jhi,
                    t.sx + jlo,
                    ihi - ilo + 1,
                    t.backward,
                    transparent,
                    key,
                    separate};
        transfer_rows(job);
        return;
    }
    if (tile && separate && tile_period_bytes(sw) <= max_tile_period) {
        if (!transparent) {
            tiled_rows(t, ilo, ihi, jlo, jhi);
            return;
        }
        if (tiled_transparent_rows(t, ilo, ihi, jlo, jhi)) return;
    }

    int64_t istep = t.backward ? -1 : 1, jstep = istep;
    int64_t ifirst = t.backward ? ihi : ilo, jfirst = t.backward ? jhi : jlo;
    int64_t rows = ihi - ilo + 1, cols = jhi - jlo + 1;
    const uint8_t *src_pixels = src->pixels;
    uint8_t *dst_pixels = dst->pixels;
    ptrdiff_t src_stride = src->stride, dst_stride = dst->stride;
    for (int64_t ni = 0, i = ifirst; ni < rows; ++ni, i += istep) {
        const uint8_t *src_row = src_pixels + wrap(t.sy + i, sh) * src_stride;
        uint8_t *dst_row = dst_pixels + (t.dy + i) * dst_stride;
        int64_t c = wrap(t.sx + jfirst, sw);
        int64_t x = t.dx + jfirst;
        for (int64_t nj = 0; nj < cols; ++nj, x += jstep) {
            unsigned v = (src_row[c >> 2] >> (2 * (c & 3))) & 3u;
            if (!(transparent && v == key)) {
                uint8_t &b = dst_row[x >> 2];
                int shift = 2 * static_cast<int>(x & 3);
                b = static_cast<uint8_t>((b & ~(3u << shift)) | (v << shift));
            }
            c += jstep;
            if (c == sw) c = 0;
            if (c < 0) c = sw - 1;
        }
    }
}

void run_transfer(transfer &t) {
    const raster *src = t.src;
    raster *dst = t.dst;
    bool tile = t.mode & BLIT_TILE;
    bool plain = !(t.mode & (BLIT_TILE | BLIT_TRANSPARENT));

    if (t.w < 0 || t.h < 0) {
        t.w = src->width - t.sx;
        t.h = src->height - t.sy;
    }
    // A negative source origin starts the rectangle at source column or row 0
    // (moving its destination along) unless the source repeats.
    if (!tile) {
        if (t.sx < 0) {
            t.dx -= t.sx;
            t.w += t.sx;
            t.sx = 0;
        }
        if (t.sy < 0) {
            t.dy -= t.sy;
            t.h += t.sy;
            t.sy = 0;
        }
    }
    if (t.w <= 0 || t.h <= 0) return;

    t.backward = src == dst && (t.dy > t.sy || (t.dy == t.sy && t.dx > t.sx));
    bool inside_both = t.sx >= 0 && t.sx + t.w <= src->width && t.sy >= 0 && t.sy + t.h <= src->height && t.dx >= 0 &&
                       t.dx + t.w <= dst->width && t.dy >= 0 && t.dy + t.h <= dst->height;
    if (plain && inside_both && (t.sx & 3) == 0 && (t.dx & 3) == 0 && (t.w & 3) == 0)
        whole_byte_rows(t);
    else if (plain && inside_both && (t.sx & 3) == (t.dx & 3) && t.w >= 4)
        same_phase_rows(t);
    else if (inside_both && !tile && src != dst && disjoint(src, dst))
        // Nothing to clamp or clip (stamps, mostly): straight to the rows.
        transfer_rows(row_job{row_of(dst, t.dy), dst->stride, row_of(src, t.sy), src->stride, t.dx, t.dx + t.w - 1,
                              t.sx, t.h, false, (t.mode & BLIT_TRANSPARENT) != 0, t.mode & BLIT_KEY_MASK, true});
    else
        per_pixel(t);
}

// The rows of a stamp longer than a register holds; out of line, so that the
// short rows' call keeps its values in registers.
__attribute__((noinline)) void long_stamp(raster *dst, int dy, const raster *src, int sx, int sy, int dx, int w, int h,
                                          uint32_t mode) {
    transfer_long_rows(row_job{row_of(dst, dy), dst->stride, row_of(src, sy), src->stride, dx,
                               static_cast<int64_t>(dx) + w - 1, sx, h, false, (mode & BLIT_TRANSPARENT) != 0,
                               mode & BLIT_KEY_MASK, true});
}

// A rectangle inside both rasters, without tiling, between rasters that share no
// memory, that neither whole-byte nor same-phase rows take: transparent stamps,
// mostly.  Nothing is clamped or clipped and the rows go straight to
// transfer_rows, with the values in registers.  True when it was done.
inline bool stamp(raster *dst, const raster *src, int dx, int dy, int sx, int sy, int w, int h, uint32_t mode) {
    if (!dst || !src || (mode & BLIT_TILE) || w <= 0 || h <= 0 || sx < 0 || sy < 0 || dx < 0 || dy < 0 ||
        static_cast<int64_t>(sx) + w > src->width || static_cast<int64_t>(sy) + h > src->height ||
        static_cast<int64_t>(dx) + w > dst->width || static_cast<int64_t>(dy) + h > dst->height || src == dst)
        return false;
    if (!(mode & BLIT_TRANSPARENT) && (sx & 3) == (dx & 3) && (w >= 4 || (w & 3) == 0)) return false;
    if (!disjoint(src, dst)) return false;
    const row_job job{row_of(dst, dy),
                      dst->stride,
                      row_of(src, sy),
                      src->stride,
                      dx,
                      static_cast<int64_t>(dx) + w - 1,
                      sx,
                      h,
                      false,
                      (mode & BLIT_TRANSPARENT) != 0,
                      mode & BLIT_KEY_MASK,
                      true};
    if (!transfer_short_rows(job)) long_stamp(dst, dy, src, sx, sy, dx, w, h, mode);
    return true;
}

// Every other transfer: into a given raster, clamped to the source, clipped to
// the destination, tiled, or within one raster.  Out of line, so that a stamp's
// call does not set up its frame.
__attribute__((noinline)) void general_blit(raster *dest, int dx, int dy, const raster *src, int sx, int sy, int w,
                                            int h, uint32_t mode) {
    vur_raster::target_visit visit{};
    if (dest) visit = vur_raster::begin_target_visit(dest);

    transfer t{draw_target, src, dx, dy, sx, sy, w, h, mode, false};
    if (t.dst && t.src) run_transfer(t);
    mark_dirty_corners64(t.dx, t.dy, t.dx + t.w - 1, t.dy + t.h - 1);

    if (dest) vur_raster::end_target_visit(visit);
}

} // namespace

extern "C" void blit(raster *dest, int dx, int dy, const raster *src, int sx, int sy, int w, int h, uint32_t mode) {
    if (!src) src = draw_target;
    if (!dest && stamp(draw_target, src, dx, dy, sx, sy, w, h, mode)) {
        mark_dirty_inside(dx, dy, static_cast<int64_t>(dx) + w - 1, static_cast<int64_t>(dy) + h - 1);
        return;
    }
    general_blit(dest, dx, dy, src, sx, sy, w, h, mode);
}
