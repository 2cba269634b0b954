// event_queue.cpp -- the queue of input values between the window thread and the
// application thread, and the wake-up that ends a wait for it.
//
// Values greater than 0 are key, character and region codes; 0 or less are
// pointer coordinates stored negated, two of them before the code of each pointer
// event.  The queue has 100 slots of which at most 99 are used.  Everything here
// runs under the host lock and needs no window system: the wake-up is the
// condition variable bound to that lock.  A code that finds the queue full is
// dropped and counted, and the count is reported on the standard error stream,
// so that a program that does not read in time learns why codes are missing.
#include "host_queue/event_queue.h"

#include "host/host_lock.h"

#include <vur.h>

#include <stdio.h>
#include <string.h>

extern "C" {

int32_t event_queue[EVENT_QUEUE_SLOTS];
int event_count;
bool wake_pending;
bool timed_wait;
bool app_blocked;

} // extern "C"

std::atomic<int> queued_values{0};

namespace {
// Codes dropped since the last report (a pointer event counts as one code).
std::atomic<long> dropped_codes{0};
} // namespace

namespace {

int queue_front; // index of the oldest value held

void append(int32_t value) {
    event_queue[(queue_front + event_count) % EVENT_QUEUE_SLOTS] = value;
    ++event_count;
    queued_values.store(event_count, std::memory_order_release);
}

int32_t remove_oldest() {
    int32_t value = event_queue[queue_front];
    queue_front = (queue_front + 1) % EVENT_QUEUE_SLOTS;
    --event_count;
    queued_values.store(event_count, std::memory_order_release);
    return value;
}

} // namespace

extern "C" {

void post_event(int32_t value) {
    host_lock_guard hold;
    if (event_count <= EVENT_QUEUE_LIMIT - 1)
        append(value);
    else if (value > 0)
        dropped_codes.fetch_add(1, std::memory_order_relaxed);
}

void post_pointer_event(int x, int y, int32_t code) {
    host_lock_guard hold;
    // The three values go in as one unit or not at all, so that a full queue never
    // leaves a coordinate without its code.
    if (event_count <= EVENT_QUEUE_LIMIT - 3) {
        append(-x);
        append(-y);
        append(code);
    } else {
        dropped_codes.fetch_add(1, std::memory_order_relaxed);
    }
}

void report_dropped_codes(void) {
    if (dropped_codes.load(std::memory_order_relaxed) == 0) return;
    long n = dropped_codes.exchange(0, std::memory_order_relaxed);
    if (n > 0)
        fprintf(stderr, "vur: the event queue was full: %ld code%s dropped (the program did not read in time)\n", n,
                n == 1 ? " was" : "s were");
}

int take_event(void) {
    host_lock_guard hold;
    bool next_is_x = true;
    while (event_count > 0) {
        int32_t value = remove_oldest();
        if (value > 0) return value;
        if (next_is_x)
            pointer_x = -value;
        else
            pointer_y = -value;
        next_is_x = !next_is_x;
    }
    return 0;
}

void wake_application(void) {
    host_lock_guard hold;
    wake_pending = true;
    signal_host_wake();
}

void wait_for_wake(void) {
    app_blocked = true;
    while (!wake_pending) wait_on_host_lock();
    app_blocked = false;
}

} // extern "C"
