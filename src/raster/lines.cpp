// lines.cpp -- straight lines: a Bresenham walk with a tie-break that depends on
// the direction of the major axis, so that a line from A to B sets the same pixels
// as the line from B to A.
//
// A line may run far outside the target (any 32-bit end points).  Instead of
// walking every step, the walk starts at the first pixel that can lie in the
// target and stops after the last one: the minor offset of pixel k is a closed
// form (the rounding of k * minor / major, ties as the walk breaks them), which
// also gives the error term there, so the pixels set are exactly those of the
// full walk and the work is bounded by the target's size.  Those pixels all lie
// inside the target, so the walk itself moves a byte pointer and writes the
// pixels that share a byte together, with no clipping per pixel.
#include "raster/raster_internal.h"

using namespace vur_raster;

namespace {

using u128 = unsigned __int128;

struct line_walk {
    int64_t n; // major length, >= 1
    int64_t d; // minor length, 0 <= d <= n
    int64_t c; // 0 when ties step the minor coordinate, else 1
};

// Below this major length every product below fits in 64 bits, and the
// (much cheaper) 64-bit division gives the same quotients.
constexpr int64_t narrow_limit = INT64_C(1) << 30;

// Minor offset of pixel k: floor((2kd + n - c) / 2n).
int64_t minor_offset(const line_walk &w, int64_t k) {
    if (w.n < narrow_limit) {
        uint64_t num = 2 * uint64_t(k) * uint64_t(w.d) + uint64_t(w.n) - uint64_t(w.c);
        return static_cast<int64_t>(num / (2 * uint64_t(w.n)));
    }
    u128 num = u128(2) * u128(k) * u128(w.d) + u128(w.n) - u128(w.c);
    return static_cast<int64_t>(num / (u128(2) * u128(w.n)));
}

// The first k >= 0 whose minor offset is at least m, or n + 1 when none is.
int64_t first_pixel_reaching(const line_walk &w, int64_t m) {
    if (m <= 0) return 0;
    if (m > w.d) return w.n + 1;
    // 2kd + n - c >= 2nm  <=>  k >= (2nm - n + c) / 2d, rounded up.
    if (w.n < narrow_limit) {
        uint64_t num = 2 * uint64_t(w.n) * uint64_t(m) - uint64_t(w.n) + uint64_t(w.c);
        uint64_t den = 2 * uint64_t(w.d);
        return static_cast<int64_t>((num + den - 1) / den);
    }
    u128 num = u128(2) * u128(w.n) * u128(m) - u128(w.n) + u128(w.c);
    u128 den = u128(2) * u128(w.d);
    return static_cast<int64_t>((num + den - 1) / den);
}

// Range of steps k for which a0 + s*k lies in 0 .. size-1.
void steps_inside(int64_t a0, int64_t s, int64_t size, int64_t &lo, int64_t &hi) {
    if (s > 0) {
        lo = -a0;
        hi = size - 1 - a0;
    } else {
        lo = a0 - (size - 1);
        hi = a0;
    }
}

// Pixels klo .. khi of the walk, starting with minor offset m and error term e,
// each clipped to the target.
void walk_checked(raster *t, bool x_major, int64_t a0, int64_t b0, int64_t sa, int64_t sb, const line_walk &w,
                  int64_t klo, int64_t khi, int64_t m, int64_t e) {
    pixel_writer out(t);
    int64_t two_n = 2 * w.n, two_d = 2 * w.d;
    bool tie_steps = w.c == 0;
    for (int64_t k = klo;; ++k) {
        int64_t a = a0 + sa * k, b = b0 + sb * m;
        if (x_major)
            out.put(a, b);
        else
            out.put(b, a);
        if (k == khi) break;
        if (e > 0 || (e == 0 && tie_steps)) {
            ++m;
            e -= two_n;
        }
        e += two_d;
    }
}

// The pixels of one byte a walk sets, written at once: set to the colour under
// their mask, or inverted (a line sets each pixel once, so inverting them
// together is inverting them one by one).
template <bool Invert>
inline void write_byte(uint8_t *p, unsigned mask, uint8_t fill) {
    *p = Invert ? static_cast<uint8_t>(*p ^ mask) : static_cast<uint8_t>((*p & ~mask) | (fill & mask));
}

// The walk of a line whose pixels klo .. khi all lie inside the target, with a
// byte pointer and the pixel's bit position instead of coordinates.  Along x,
// the pixels that share a byte are gathered into one mask and written when the
// walk leaves the byte; along y every pixel has a byte of its own.
template <bool Invert, int Sa>
void walk_along_x(const pixel_writer &out, int64_t x, int64_t y, int64_t sb, const line_walk &w, int64_t count,
                  int64_t e) {
    uint8_t *p = out.pixels + static_cast<ptrdiff_t>(y) * out.stride + static_cast<ptrdiff_t>(x >> 2);
    const ptrdiff_t row_step = sb * out.stride;
    const int64_t two_n = 2 * w.n, two_d = 2 * w.d;
    const bool tie_steps = w.c == 0;
    const uint8_t fill = out.fill;
    int shift = 2 * static_cast<int>(x & 3);
    unsigned gathered = 0;
    for (int64_t left = count;;) {
        gathered |= 3u << shift;
        if (--left == 0) break;
        bool minor = e > 0 || (e == 0 && tie_steps);
        if (minor) e -= two_n;
        e += two_d;
        shift += 2 * Sa;
        bool leaves_byte = Sa > 0 ? shift > 6 : shift < 0;
        if (minor || leaves_byte) {
            write_byte<Invert>(p, gathered, fill);
            gathered = 0;
        }
        if (leaves_byte) {
            p += Sa;
            shift = Sa > 0 ? 0 : 6;
        }
        if (minor) p += row_step;
    }
    write_byte<Invert>(p, gathered, fill);
}

template <bool Invert>
void walk_along_y(const pixel_writer &out, int64_t x, int64_t y, int64_t sx, int64_t sy, const line_walk &w,
                  int64_t count, int64_t e) {
    uint8_t *p = out.pixels + static_cast<ptrdiff_t>(y) * out.stride + static_cast<ptrdiff_t>(x >> 2);
    const ptrdiff_t row_step = sy * out.stride;
    const int64_t two_n = 2 * w.n, two_d = 2 * w.d;
    const bool tie_steps = w.c == 0;
    const uint8_t fill = out.fill;
    int shift = 2 * static_cast<int>(x & 3);
    for (int64_t left = count;;) {
        write_byte<Invert>(p, 3u << shift, fill);
        if (--left == 0) break;
        if (e > 0 || (e == 0 && tie_steps)) {
            e -= two_n;
            shift += 2 * static_cast<int>(sx);
            if (shift > 6) {
                ++p;
                shift = 0;
            } else if (shift < 0) {
                --p;
                shift = 6;
            }
        }
        e += two_d;
        p += row_step;
    }
}

// Pixels klo .. khi of the walk, starting with minor offset m and error term e.
// The pixel coordinates are monotonic along the walk, so when its first and last
// pixels lie inside the target all of them do and none needs clipping.
void walk_from(raster *t, bool x_major, int64_t a0, int64_t b0, int64_t sa, int64_t sb, const line_walk &w, int64_t klo,
               int64_t khi, int64_t m, int64_t e) {
    int64_t m_last = khi == w.n ? w.d : minor_offset(w, khi);
    int64_t a_first = a0 + sa * klo, b_first = b0 + sb * m, a_last = a0 + sa * khi, b_last = b0 + sb * m_last;
    int64_t x_first = x_major ? a_first : b_first, y_first = x_major ? b_first : a_first;
    int64_t x_last = x_major ? a_last : b_last, y_last = x_major ? b_last : a_last;
    if (!inside(t, x_first, y_first) || !inside(t, x_last, y_last)) {
        walk_checked(t, x_major, a0, b0, sa, sb, w, klo, khi, m, e);
        return;
    }
    pixel_writer out(t);
    int64_t count = khi - klo + 1;
    if (x_major) {
        if (out.invert)
            sa > 0 ? walk_along_x<true, 1>(out, x_first, y_first, sb, w, count, e)
                   : walk_along_x<true, -1>(out, x_first, y_first, sb, w, count, e);
        else
            sa > 0 ? walk_along_x<false, 1>(out, x_first, y_first, sb, w, count, e)
                   : walk_along_x<false, -1>(out, x_first, y_first, sb, w, count, e);
    } else if (out.invert) {
        walk_along_y<true>(out, x_first, y_first, sb, sa, w, count, e);
    } else {
        walk_along_y<false>(out, x_first, y_first, sb, sa, w, count, e);
    }
}

void walk_line(raster *t, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    bool x_major = adx > ady;

    int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
    int64_t sa = x_major ? sx : sy, sb = x_major ? sy : sx;
    int64_t a_size = x_major ? t->width : t->height;
    int64_t b_size = x_major ? t->height : t->width;
    line_walk w{x_major ? adx : ady, x_major ? ady : adx, sa > 0 ? 0 : 1};
    if (a_size <= 0 || b_size <= 0) return;

    int64_t klo, khi, mlo, mhi;
    steps_inside(a0, sa, a_size, klo, khi);
    if (klo < 0) klo = 0;
    if (khi > w.n) khi = w.n;
    steps_inside(b0, sb, b_size, mlo, mhi);
    if (mlo < 0) mlo = 0;
    if (mhi > w.d) mhi = w.d;
    if (klo > khi || mlo > mhi) return;
    if (klo == 0 && khi == w.n && mlo == 0 && mhi == w.d) {
        // Wholly inside: the plain walk from the first pixel.
        walk_from(t, x_major, a0, b0, sa, sb, w, 0, w.n, 0, 2 * w.d - w.n);
        return;
    }
    int64_t k_enter = first_pixel_reaching(w, mlo);
    int64_t k_leave = first_pixel_reaching(w, mhi + 1) - 1;
    if (klo < k_enter) klo = k_enter;
    if (khi > k_leave) khi = k_leave;
    if (klo > khi) return;

    // State of the walk at pixel klo: its minor offset and the error term that
    // decides the step after it.
    int64_t m = minor_offset(w, klo);
    int64_t e =
        static_cast<int64_t>(2 * static_cast<__int128>(w.d) * (klo + 1) - w.n - 2 * static_cast<__int128>(w.n) * m);
    walk_from(t, x_major, a0, b0, sa, sb, w, klo, khi, m, e);
}

} // namespace

extern "C" int draw_line(int x0, int y0, int x1, int y1) {
    raster *t = draw_target;
    if (!t) return 0;
    int result = 1;
    if (y0 == y1)
        result = span64(t, x0, x1, y0);
    else
        walk_line(t, x0, y0, x1, y1);
    mark_dirty64(x0, y0);
    mark_dirty64(x1, y1);
    return result;
}
