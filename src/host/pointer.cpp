// pointer.cpp -- the left mouse button as input events, and the inverted
// highlight of a pressed button region.
//
// The handlers run on the window thread.  A press, a move while the button is
// held and a release find the deepest hittable region under the pointer and queue
// its down, move or up code with the position.  A button region (an up code, no
// down code) reports only its release and is shown inverted from the press until
// the release; the highlight follows the pointer from button to button.
//
// Decisions:
// - A press or release outside the root region (a client area made larger than
//   the screen, or a captured release beyond the window's edges) gives no event:
//   no region was found there, and the region of some earlier hit would be a
//   guess.  A release anywhere still removes the highlight.
// - A region code of 0 or less is not queued: it would read as a coordinate.
// - A press while a highlight is still shown (its release never arrived) first
//   removes that highlight, so the screen is never left inverted.
// - The application draws into physical_screen without a lock.  So that the two
//   threads never write the screen's bytes at once, the window thread inverts the
//   pixels itself only while the application is blocked in wait_key (and so draws
//   nothing); otherwise it records the rectangle, and the application thread
//   inverts it at its next refresh_screen or wait_key.  Inversions commute, so the
//   result is the same.  Either way the inversion happens under host_lock.
#include "host/pointer.h"

#include "host/host_lock.h"
#include "host/present.h"
#include "host_queue/event_queue.h"
#include "host_queue/regions.h"

#include <string.h>

extern "C" {

bool button_down;
region *pressed_region;
bool highlight_on;

} // extern "C"

namespace {

struct screen_rect {
    int x0, y0, x1, y1; // inclusive
};

const int MAX_PENDING = 64;
screen_rect pending[MAX_PENDING]; // under host_lock
int pending_count;
std::atomic<bool> any_pending{false}; // pending_count > 0, for a look without the lock

// The region's rectangle on the screen, clipped to it; false when nothing is left.
bool region_on_screen(const region *r, screen_rect *out) {
    int64_t x = 0, y = 0;
    for (const region *p = r; p != NULL; p = p->parent) {
        x += p->x;
        y += p->y;
    }
    int64_t x1 = x + r->width - 1, y1 = y + r->height - 1;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x1 > SCREEN_WIDTH - 1) x1 = SCREEN_WIDTH - 1;
    if (y1 > SCREEN_HEIGHT - 1) y1 = SCREEN_HEIGHT - 1;
    if (x > x1 || y > y1) return false;
    *out = {int(x), int(y), int(x1), int(y1)};
    return true;
}

// Each pixel v becomes v XOR 3, on physical_screen whatever the draw target is.
// The drawing context is neither used nor changed.
void invert_screen_rect(const screen_rect &r) {
    const int first = r.x0 / 4, last = r.x1 / 4;
    uint8_t first_mask = uint8_t(0xFF << (2 * (r.x0 % 4)));
    uint8_t last_mask = uint8_t(0xFF >> (2 * (3 - r.x1 % 4)));
    for (int y = r.y0; y <= r.y1; ++y) {
        uint8_t *row = physical_screen.pixels + size_t(y) * physical_screen.stride;
        if (first == last) {
            row[first] ^= first_mask & last_mask;
            continue;
        }
        row[first] ^= first_mask;
        for (int b = first + 1; b < last; ++b) row[b] ^= 0xFF;
        row[last] ^= last_mask;
    }
}

void invert_and_show(const screen_rect &r) {
    invert_screen_rect(r);
    present_rect(r.x0, r.y0, r.x1, r.y1);
}

// Records an inversion for the application thread; two of the same rectangle
// cancel.  With the record full (which takes a region moved while it is shown,
// many times over), the inversion is done at once.
void defer_inversion(screen_rect r) {
    for (int i = 0; i < pending_count; ++i) {
        if (memcmp(&pending[i], &r, sizeof r) == 0) {
            pending[i] = pending[--pending_count];
            any_pending.store(pending_count > 0, std::memory_order_release);
            return;
        }
    }
    if (pending_count < MAX_PENDING)
        pending[pending_count++] = r;
    else
        invert_and_show(r);
    any_pending.store(pending_count > 0, std::memory_order_release);
}

bool on_root(int x, int y) {
    const region *root = region_root;
    return root->x <= x && x < int64_t(root->x) + root->width && root->y <= y && y < int64_t(root->y) + root->height;
}

// The region under (x, y), or none when there is no tree, the point is outside
// the root, or it lies on bare ground.  host_lock is held by the caller.
region *region_under(int x, int y) {
    if (region_root == NULL || !on_root(x, y)) return NULL;
    if (hit_test(region_root, x, y)) return NULL;
    return last_hit;
}

void report(int x, int y, int32_t code) {
    if (code == NO_CODE || code <= 0) return;
    post_pointer_event(x, y, code);
    wake_application();
}

bool is_button(const region *r) { return r->down_code == NO_CODE && r->up_code != NO_CODE; }

void end_highlight() {
    if (pressed_region == NULL) return;
    highlight_region(pressed_region, 1);
    pressed_region = NULL;
}

} // namespace

extern "C" {

void highlight_region(region *r, int off) {
    host_lock_guard hold;
    if (r == NULL || (off == 0) == highlight_on) return;
    highlight_on = !highlight_on;
    screen_rect rect;
    if (physical_screen.pixels == NULL || !region_on_screen(r, &rect)) return;
    if (app_blocked)
        invert_and_show(rect);
    else
        defer_inversion(rect);
}

void apply_pending_highlights(void) {
    if (!any_pending.load(std::memory_order_acquire)) return;
    host_lock_guard hold;
    while (pending_count > 0) invert_and_show(pending[--pending_count]);
    any_pending.store(false, std::memory_order_release);
}

LRESULT on_left_button_down(HWND window, LPARAM lparam) {
    const int x = LOWORD(lparam), y = HIWORD(lparam);
    button_down = true;
    SetCapture(window);
    host_lock_guard hold;
    end_highlight(); // left over from a press whose release never came
    region *r = region_under(x, y);
    if (r == NULL) return 0;
    if (r->down_code == NO_CODE) {
        pressed_region = r;
        highlight_region(r, 0);
        return 0;
    }
    report(x, y, r->down_code);
    return 0;
}

LRESULT on_left_button_up(LPARAM lparam) {
    const int x = LOWORD(lparam), y = HIWORD(lparam);
    button_down = false;
    ReleaseCapture();
    host_lock_guard hold;
    end_highlight();
    region *r = region_under(x, y);
    if (r == NULL) return 0;
    report(x, y, r->up_code);
    return 0;
}

LRESULT on_mouse_move(LPARAM lparam) {
    const int x = LOWORD(lparam), y = HIWORD(lparam);
    if (!button_down) return 0;
    if (x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return 0;
    host_lock_guard hold;
    region *r = region_under(x, y);
    if (r == NULL) return 0;
    if (is_button(r) && r != pressed_region) {
        end_highlight();
        pressed_region = r;
        highlight_region(r, 0);
    }
    report(x, y, r->move_code);
    return 0;
}

} // extern "C"
