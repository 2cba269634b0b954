// event_queue.h -- the queue of input values between the window thread and the
// application thread, and the wake-up that ends a wait for it.  It needs the host
// lock and nothing of the window system.
#pragma once

#include <atomic>
#include <stdint.h>

extern "C" {

enum { EVENT_QUEUE_SLOTS = 100, EVENT_QUEUE_LIMIT = 99 };

extern int32_t event_queue[EVENT_QUEUE_SLOTS];
extern int event_count;
extern bool wake_pending;
extern bool timed_wait;
// True while wait_key is blocked waiting for a wake; the application draws
// nothing then (see pointer.cpp).
extern bool app_blocked;

void post_event(int32_t value);
void post_pointer_event(int x, int y, int32_t code);
// When codes were dropped because the queue was full, says how many on the
// standard error stream (once for each run of drops).  Called without the host
// lock: by wait_key, when the program reads again, and when the window goes.
void report_dropped_codes(void);
void wake_application(void);
int take_event(void);
// Blocks the calling thread until wake_pending is set; the host lock must be held
// (once) by the caller and is released while blocked.
void wait_for_wake(void);

} // extern "C"

// event_count as last written under the host lock, for a look without the lock.
extern std::atomic<int> queued_values;
