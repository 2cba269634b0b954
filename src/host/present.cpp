// present.cpp -- showing physical_screen in the main window.
//
// The window cannot show 2-bit pixels, so the host keeps screen_bitmap, an 8-bit
// grey copy of the screen (byte value = brightness, palette entry i = grey i).
// refresh_screen converts the part that changed since the last refresh into it and
// invalidates that part of the window; the paint handler copies from it.  A
// pixel of colour v becomes the grey byte 255 - 85 v (src/grey).  Whole source
// bytes are converted, four pixels at a time.
#include "host/present.h"

#include "grey/grey_conversion.h"
#include "host/host_lock.h"
#include "host/main_window.h"

#include <vur.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {

HBITMAP screen_bitmap;
uint8_t *screen_bits;
HDC screen_dc;

} // extern "C"

std::atomic<bool> screen_ready{false};

namespace {

const int SCREEN_STRIDE = SCREEN_WIDTH / 4;
const size_t SCREEN_BYTES = size_t(SCREEN_STRIDE) * SCREEN_HEIGHT; // 38,400

} // namespace

extern "C" {

// Called again, init_graphics keeps the screen buffer and the bitmaps it made the
// first time (views and the window's copy may point into them) and starts them
// afresh: white screen, black window, new region tree.
//
// With no main window the library's entry never ran: the program was linked
// without vur_main's link option, so its main runs as a plain process with no
// window or input.  Saying so beats a silent run that draws nowhere.
int init_graphics(void) {
    if (main_window == NULL) {
        fputs("vur: init_graphics: no window, the library's entry did not start this program; link it with "
              "vur_main and -Wl,--wrap=main (the CMake package and vur.pc give both)\n",
              stderr);
        exit(1);
    }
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
        screen_bitmap = create_grey_bitmap(window_dc, SCREEN_WIDTH, SCREEN_HEIGHT, &screen_bits);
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
            grey_convert_run(src, count * (y1 - y0 + 1), dst);
        } else {
            for (int y = y0; y <= y1; ++y, src += physical_screen.stride, dst += SCREEN_WIDTH)
                grey_convert_run(src, count, dst);
        }
        RECT changed = {x0, y0, x1 + 1, y1 + 1};
        InvalidateRect(main_window, &changed, FALSE);
    }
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
