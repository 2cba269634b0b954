// present.cpp -- showing physical_screen in the main window.
//
// The window cannot show 2-bit pixels, so the host keeps screen_bitmap, an 8-bit
// grey copy of the screen (byte value = brightness, palette entry i = grey i).
// refresh_screen converts the part that changed since the last refresh into it and
// invalidates that part of the window; the paint handler copies from it.  A
// pixel of colour v becomes the grey byte 255 - 85 v.  Whole source bytes are
// converted, four pixels at a time.
#include "host/host.h"

#include <stdlib.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

extern "C" {

HBITMAP screen_bitmap;
uint8_t *screen_bits;
HDC screen_dc;
HBITMAP glyph_scratch;
uint8_t *glyph_bits;
HDC glyph_dc;

} // extern "C"

std::atomic<bool> screen_ready{false};

namespace {

const int SCREEN_STRIDE = SCREEN_WIDTH / 4;
const size_t SCREEN_BYTES = size_t(SCREEN_STRIDE) * SCREEN_HEIGHT; // 38,400

// The four grey bytes of each possible source byte, lowest pixel first in memory.
struct grey_table {
    uint32_t quad[256];
    grey_table() {
        for (int b = 0; b < 256; ++b) {
            uint8_t bytes[4];
            for (int k = 0; k < 4; ++k) bytes[k] = uint8_t(255 - 85 * ((b >> (2 * k)) & 3));
            memcpy(&quad[b], bytes, 4);
        }
    }
};
const grey_table greys;

inline void convert_byte(uint8_t source, uint8_t *dst) { memcpy(dst, &greys.quad[source], 4); }

#if defined(__SSE2__)
// Sixteen source bytes to 64 grey bytes.  With t = ~source each pixel field holds
// 3 - v, and (3 - v) * 85 = 255 - 85 v; the product of two such fields in a 16-bit
// lane never carries out of its byte, so one 16-bit multiply handles 16 pixels.
// The four products (pixels 0, 1, 2, 3 of each byte) are then interleaved.
inline void convert_16(const uint8_t *src, uint8_t *dst) {
    const __m128i three = _mm_set1_epi8(3);
    const __m128i k85 = _mm_set1_epi16(85);
    __m128i t = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)), _mm_set1_epi8(-1));
    __m128i p0 = _mm_mullo_epi16(_mm_and_si128(t, three), k85);
    __m128i p1 = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(t, 2), three), k85);
    __m128i p2 = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(t, 4), three), k85);
    __m128i p3 = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(t, 6), three), k85);
    __m128i q01lo = _mm_unpacklo_epi8(p0, p1), q01hi = _mm_unpackhi_epi8(p0, p1);
    __m128i q23lo = _mm_unpacklo_epi8(p2, p3), q23hi = _mm_unpackhi_epi8(p2, p3);
    __m128i *out = reinterpret_cast<__m128i *>(dst);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(q01lo, q23lo));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(q01lo, q23lo));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(q01hi, q23hi));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(q01hi, q23hi));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define VUR_WIDE_CONVERSION 1
// The same on wider registers, chosen at run time when the processor has them.
// Unpacking works within 128-bit lanes, so the source's 4-byte groups are first
// spread over the lanes (group g of lane L is source group g * lanes + L); each
// interleaved result then covers consecutive groups and is stored whole.
__attribute__((target("avx2"))) void convert_wide_avx2(const uint8_t *src, int count, uint8_t *dst) {
    const __m256i three = _mm256_set1_epi8(3);
    const __m256i k85 = _mm256_set1_epi16(85);
    const __m256i ones = _mm256_set1_epi8(-1);
    const __m256i spread = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    for (int i = 0; i + 32 <= count; i += 32, src += 32, dst += 128) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src));
        __m256i t = _mm256_xor_si256(_mm256_permutevar8x32_epi32(s, spread), ones);
        __m256i p0 = _mm256_mullo_epi16(_mm256_and_si256(t, three), k85);
        __m256i p1 = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(t, 2), three), k85);
        __m256i p2 = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(t, 4), three), k85);
        __m256i p3 = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(t, 6), three), k85);
        __m256i q01lo = _mm256_unpacklo_epi8(p0, p1), q01hi = _mm256_unpackhi_epi8(p0, p1);
        __m256i q23lo = _mm256_unpacklo_epi8(p2, p3), q23hi = _mm256_unpackhi_epi8(p2, p3);
        __m256i *out = reinterpret_cast<__m256i *>(dst);
        _mm256_storeu_si256(out + 0, _mm256_unpacklo_epi16(q01lo, q23lo));
        _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi16(q01lo, q23lo));
        _mm256_storeu_si256(out + 2, _mm256_unpacklo_epi16(q01hi, q23hi));
        _mm256_storeu_si256(out + 3, _mm256_unpackhi_epi16(q01hi, q23hi));
    }
}

__attribute__((target("avx512f,avx512bw"))) void convert_wide_avx512(const uint8_t *src, int count, uint8_t *dst) {
    const __m512i three = _mm512_set1_epi8(3);
    const __m512i k85 = _mm512_set1_epi16(85);
    const __m512i ones = _mm512_set1_epi8(-1);
    const __m512i spread = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int i = 0; i + 64 <= count; i += 64, src += 64, dst += 256) {
        __m512i s = _mm512_loadu_si512(src);
        __m512i t = _mm512_xor_si512(_mm512_maskz_permutexvar_epi32(0xFFFF, spread, s), ones);
        __m512i p0 = _mm512_mullo_epi16(_mm512_and_si512(t, three), k85);
        __m512i p1 = _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(t, 2), three), k85);
        __m512i p2 = _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(t, 4), three), k85);
        __m512i p3 = _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(t, 6), three), k85);
        __m512i q01lo = _mm512_unpacklo_epi8(p0, p1), q01hi = _mm512_unpackhi_epi8(p0, p1);
        __m512i q23lo = _mm512_unpacklo_epi8(p2, p3), q23hi = _mm512_unpackhi_epi8(p2, p3);
        _mm512_storeu_si512(dst + 0, _mm512_unpacklo_epi16(q01lo, q23lo));
        _mm512_storeu_si512(dst + 64, _mm512_unpackhi_epi16(q01lo, q23lo));
        _mm512_storeu_si512(dst + 128, _mm512_unpacklo_epi16(q01hi, q23hi));
        _mm512_storeu_si512(dst + 192, _mm512_unpackhi_epi16(q01hi, q23hi));
    }
}

// The widest conversion this processor offers, and the block it works in.
struct wide_conversion {
    void (*convert)(const uint8_t *, int, uint8_t *) = nullptr;
    int block = 0;
    wide_conversion() {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512bw")) {
            convert = convert_wide_avx512;
            block = 64;
        } else if (__builtin_cpu_supports("avx2")) {
            convert = convert_wide_avx2;
            block = 32;
        }
    }
};
const wide_conversion wide;
#endif

// Converts `count` source bytes (consecutive pixels) into 4 * count grey bytes.
void convert_run(const uint8_t *src, int count, uint8_t *dst) {
    int i = 0;
#if defined(VUR_WIDE_CONVERSION)
    if (wide.convert != nullptr && count >= wide.block) {
        i = count - count % wide.block;
        wide.convert(src, i, dst);
    }
#endif
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) convert_16(src + i, dst + 4 * i);
#endif
    for (; i < count; ++i) convert_byte(src[i], dst + 4 * i);
}

// Creates an 8-bit grey DIB section on `dc`; its pixel memory goes to *bits.
HBITMAP create_gray_bitmap(HDC dc, int width, int height, uint8_t **bits) {
    BITMAPINFO *info = make_gray_bitmap_info(width, height);
    void *memory = NULL;
    HBITMAP bitmap = NULL;
    if (info != NULL) {
        bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &memory, NULL, 0);
        // The description is needed only while the bitmap is made.
        GlobalFree(info);
    }
    *bits = bitmap != NULL ? static_cast<uint8_t *>(memory) : NULL;
    return bitmap;
}

} // namespace

extern "C" {

BITMAPINFO *make_gray_bitmap_info(int width, int height) {
    const size_t size = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD); // 1,064 bytes
    BITMAPINFO *info = static_cast<BITMAPINFO *>(GlobalAlloc(GMEM_ZEROINIT, size));
    if (info == NULL) return NULL;
    BITMAPINFOHEADER &h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = -height; // top-down
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    RGBQUAD *palette = info->bmiColors;
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbBlue = palette[i].rgbGreen = palette[i].rgbRed = BYTE(i);
        palette[i].rgbReserved = 0;
    }
    return info;
}

void make_glyph_scratch(HDC like) {
    if (glyph_dc != NULL) return;
    glyph_dc = CreateCompatibleDC(like);
    glyph_scratch = create_gray_bitmap(glyph_dc, GLYPH_SCRATCH_WIDTH, GLYPH_SCRATCH_HEIGHT, &glyph_bits);
    SelectObject(glyph_dc, glyph_scratch);
}

// Called again, init_graphics keeps the screen buffer and the bitmaps it made the
// first time (views and the window's copy may point into them) and starts them
// afresh: white screen, black window, new region tree.
int init_graphics(void) {
    if (physical_screen.pixels == NULL) {
        uint8_t *pixels = static_cast<uint8_t *>(malloc(SCREEN_BYTES));
        if (pixels == NULL) {
            debug_message("malloc of physical_screen");
            exit(1);
        }
        physical_screen.pixels = pixels;
    }
    physical_screen.flags = 0;
    physical_screen.stride = SCREEN_STRIDE;
    physical_screen.width = SCREEN_WIDTH;
    physical_screen.height = SCREEN_HEIGHT;
    memset(physical_screen.pixels, 0, SCREEN_BYTES);
    draw_target = &physical_screen;

    PAINTSTRUCT paint;
    HDC window_dc = BeginPaint(main_window, &paint);
    if (screen_dc == NULL) {
        screen_dc = CreateCompatibleDC(window_dc);
        screen_bitmap = create_gray_bitmap(window_dc, SCREEN_WIDTH, SCREEN_HEIGHT, &screen_bits);
        SelectObject(screen_dc, screen_bitmap);
        make_glyph_scratch(screen_dc);
    }
    {
        // The window thread may already paint from the bitmap on a second call.
        host_lock_guard hold;
        SelectObject(screen_dc, GetStockObject(BLACK_BRUSH));
        PatBlt(screen_dc, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, PATCOPY);
    }
    EndPaint(main_window, &paint);

    // Make the client area exactly the screen; these calls wait for the window
    // thread, so no lock is held across them.
    RECT frame;
    GetWindowRect(main_window, &frame);
    frame.right = frame.left + SCREEN_WIDTH;
    frame.bottom = frame.top + SCREEN_HEIGHT;
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    SetWindowPos(main_window, NULL, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE);
    char title[sizeof window_title];
    memcpy(title, window_title, sizeof title);
    title[sizeof title - 1] = 0; // an unterminated title is cut at 255 bytes
    SetWindowTextA(main_window, title);
    InvalidateRect(main_window, NULL, FALSE);

    select_color(3);
    reset_regions();
    screen_ready.store(true, std::memory_order_release);
    // Paint requests that came before the screen was ready were answered with
    // nothing; ask for the whole client area again now that it can be painted.
    InvalidateRect(main_window, NULL, FALSE);
    return 1;
}

void present_rect(int x0, int y0, int x1, int y1) {
    if (!screen_ready.load(std::memory_order_acquire)) return;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > SCREEN_WIDTH - 1) x1 = SCREEN_WIDTH - 1;
    if (y1 > SCREEN_HEIGHT - 1) y1 = SCREEN_HEIGHT - 1;
    if (x0 > x1 || y0 > y1) return;
    {
        host_lock_guard hold;
        if (screen_bits == NULL || physical_screen.pixels == NULL) return;
        const int first = x0 / 4, count = x1 / 4 - first + 1;
        const uint8_t *src = physical_screen.pixels + size_t(y0) * physical_screen.stride + first;
        uint8_t *dst = screen_bits + size_t(y0) * SCREEN_WIDTH + 4 * first;
        if (count == SCREEN_STRIDE && physical_screen.stride == SCREEN_STRIDE) {
            // Whole rows lie end to end in both copies: one run.
            convert_run(src, count * (y1 - y0 + 1), dst);
        } else {
            for (int y = y0; y <= y1; ++y, src += physical_screen.stride, dst += SCREEN_WIDTH)
                convert_run(src, count, dst);
        }
        RECT changed = {x0, y0, x1 + 1, y1 + 1};
        InvalidateRect(main_window, &changed, FALSE);
    }
}

void refresh_screen(void) {
    apply_pending_highlights();
    if (!dirty_rect.valid) return;
    dirty_rect.valid = 0;
    present_rect(dirty_rect.min_x, dirty_rect.min_y, dirty_rect.max_x, dirty_rect.max_y);
}

LRESULT on_paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Before the screen is ready the request is answered with nothing painted;
    // init_graphics invalidates the whole client area again once it is.
    if (screen_ready.load(std::memory_order_acquire)) {
        const RECT &r = paint.rcPaint;
        host_lock_guard hold;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, screen_dc, r.left, r.top, SRCCOPY);
    }
    EndPaint(window, &paint);
    return 0;
}

} // extern "C"
