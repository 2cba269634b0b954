// event_stress_test.cpp -- the event queue and the wake-up under load.
//
// A producer thread plays the window thread as fast as it can: characters and keys
// through the real message handlers, pointer events, plain values, and timer
// messages, some in bursts that overrun the queue and some waiting for room.  The
// application thread takes them with wait_key, cycling through the time-outs -1,
// 0 and 1.  The producer records exactly what the queue accepted (it reads
// event_count around each post under host_lock, which is recursive); at the end the
// values the application received must be that record, in order, with the pointer
// position of every pointer event, nothing lost and nothing twice.  A wait without
// limit must never end without an event, and nothing may stall: a lost wake shows
// as a producer that waits for room that never comes.
#include "host/host.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

VUR_HEADLESS_APP_ENTRY()

namespace {

#if defined(__SANITIZE_THREAD__)
#define STRESS_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STRESS_UNDER_TSAN 1
#endif
#endif

#ifdef STRESS_UNDER_TSAN
constexpr long event_goal = 300000;
#else
constexpr long event_goal = 1200000;
#endif

constexpr int32_t end_marker = 0x7FFFFFFF;
// Without progress for this long, the run has stalled (a lost wake or a deadlock).
constexpr auto stall_limit = std::chrono::seconds(20);

struct received {
    int32_t code;
    int32_t x, y; // pointer_x, pointer_y as wait_key left them
    bool operator==(const received &o) const { return code == o.code && x == o.x && y == o.y; }
};

std::ostream &operator<<(std::ostream &out, const received &r) {
    return out << "{" << r.code << " at " << r.x << "," << r.y << "}";
}

// What the application thread hands back at the end marker.
struct outcome {
    std::mutex lock;
    std::condition_variable done_signal;
    bool done = false;
    std::vector<received> values;
    long endless_waits_ended_empty = 0; // wait_key(-1) returning -1
    long timed_outs = 0;                // wait_key(0) or (1) returning -1
};

outcome &result() {
    static outcome o;
    return o;
}

std::atomic<long> taken_count{0};

int consumer(int, char **) {
    init_graphics();
    std::vector<received> values;
    values.reserve(size_t(event_goal) + 1000);
    long endless_empty = 0, timed_outs = 0;
    static const int timeouts[] = {-1, 0, 1, -1, 0, -1};
    for (unsigned i = 0;; ++i) {
        int timeout = timeouts[i % 6];
        int code = wait_key(timeout);
        if (code == -1) {
            (timeout < 0 ? endless_empty : timed_outs)++;
            continue;
        }
        if (code == end_marker) break;
        values.push_back({code, pointer_x, pointer_y});
        taken_count.store(long(values.size()), std::memory_order_relaxed);
    }
    {
        std::lock_guard<std::mutex> hold(result().lock);
        result().values.swap(values);
        result().endless_waits_ended_empty = endless_empty;
        result().timed_outs = timed_outs;
        result().done = true;
    }
    result().done_signal.notify_all();
    for (;;) wait_key(-1);
}

// The producer: knows exactly which values the queue accepted.
struct producer {
    std::mt19937 random{20261220};
    std::vector<received> accepted;
    long dropped = 0;
    int32_t sequence = 1; // numbers plain values and pointer codes
    int32_t last_x = 0, last_y = 0;
    bool stalled = false;

    // Waits until `places` values fit; false when nothing was taken for too long.
    bool wait_for_room(int places) {
        auto last_change = std::chrono::steady_clock::now();
        long seen = taken_count.load(std::memory_order_relaxed);
        for (;;) {
            {
                host_lock_guard hold;
                if (event_count <= EVENT_QUEUE_LIMIT - places) return true;
            }
            long now_taken = taken_count.load(std::memory_order_relaxed);
            if (now_taken != seen) {
                seen = now_taken;
                last_change = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last_change > stall_limit) {
                stalled = true;
                return false;
            }
            std::this_thread::yield();
        }
    }

    // Runs `post` under host_lock and records `value` when event_count grew.
    template <class Post>
    void post_counted(received value, int places, Post &&post) {
        host_lock_guard hold;
        int before = event_count;
        post();
        if (event_count == before + places)
            accepted.push_back(value);
        else if (event_count == before)
            ++dropped;
        else
            ADD_FAILURE() << "event_count went from " << before << " to " << event_count;
    }

    int32_t next_number() {
        int32_t n = sequence;
        sequence = sequence >= 0x3FFFFFFF ? 1 : sequence + 1;
        return n;
    }

    // One event of a random kind.  With room known (the producer waited for it),
    // keys and characters go through their handlers just as the window thread
    // calls them; in a burst the handler runs under our hold of host_lock so that
    // we see whether it was accepted.  Plain values and pointer events are posted
    // under one hold and woken under another.
    void one_event(bool room_known) {
        switch (random() % 8) {
        case 0:
        case 1: { // a character through the message handler
            WPARAM ch = 1 + random() % 0xFFFE;
            if (ch == VK_TAB) ch = 'T';
            if (room_known) {
                // Only the application takes values out, so the room stays: the
                // handler runs as it does on the window thread, without our hold.
                on_char(ch);
                accepted.push_back({int32_t(ch), last_x, last_y});
            } else {
                post_counted({int32_t(ch), last_x, last_y}, 1, [&] { on_char(ch); });
            }
            break;
        }
        case 2: { // a key of the table through the message handler
            static const unsigned keys[] = {VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT, VK_F1, VK_F1 + 4, VK_CONVERT};
            unsigned vk = keys[random() % 7];
            unsigned scan = 1 + random() % 255;
            LPARAM lparam = LPARAM(1 | (scan << 16));
            if (room_known) {
                on_key_down(vk, lparam);
                accepted.push_back({int32_t(scan * 256), last_x, last_y});
            } else {
                post_counted({int32_t(scan * 256), last_x, last_y}, 1, [&] { on_key_down(vk, lparam); });
            }
            break;
        }
        case 3:
        case 4: { // a pointer event: position and a numbered code
            int32_t x = int32_t(random() % 640), y = int32_t(random() % 240), code = next_number();
            bool was_accepted;
            {
                host_lock_guard hold;
                size_t before = accepted.size();
                post_counted({code, x, y}, 3, [&] { post_pointer_event(x, y, code); });
                was_accepted = accepted.size() > before;
            }
            if (was_accepted) {
                last_x = x;
                last_y = y;
            }
            wake_application();
            break;
        }
        case 5:
        case 6: { // a plain numbered value
            int32_t code = next_number();
            post_counted({code, last_x, last_y}, 1, [&] { post_event(code); });
            wake_application();
            break;
        }
        default: // the wait timer's message, which counts only during a timed wait
            on_timer(WAIT_TIMER_ID);
            break;
        }
    }

    void run() {
        while (long(accepted.size()) < event_goal && !stalled) {
            // Bursts overrun the queue; otherwise each event waits for its room.
            bool burst = random() % 4 == 0;
            int count = 1 + int(random() % 200);
            for (int i = 0; i < count && !stalled; ++i) {
                if (!burst && !wait_for_room(3)) break;
                one_event(!burst);
            }
        }
        if (wait_for_room(1)) {
            post_event(end_marker);
            wake_application();
        }
    }
};

struct stress_run {
    producer p;
    bool finished = false;
    int status = -1;
};

// Runs the producer against the application once; call it once per process.
void run_stress(stress_run &run) {
    run.status = vur_headless::run(consumer, "", [&] {
        ASSERT_TRUE(vur_headless::wait_window());
        ASSERT_TRUE(vur_headless::wait_idle());
        run.p.run();
        std::unique_lock<std::mutex> hold(result().lock);
        run.finished = result().done_signal.wait_for(hold, stall_limit, [] { return result().done; });
        hold.unlock();
        vur_headless::close();
    });
    std::printf("events accepted %zu, dropped by a full queue %ld, timed waits ended empty %ld, "
                "waits without limit ended empty %ld\n",
                run.p.accepted.size(), run.p.dropped, result().timed_outs, result().endless_waits_ended_empty);
}

TEST(EventStress, EveryAcceptedEventArrivesOnceInOrderWhateverTheWait) {
    stress_run run;
    run_stress(run);
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.p.stalled) << "the application stopped taking events: a lost wake or a deadlock";
    ASSERT_TRUE(run.finished) << "the end marker never arrived";

    outcome &o = result();
    EXPECT_GE(long(run.p.accepted.size()), event_goal);
    EXPECT_GT(run.p.dropped, 0) << "the bursts never filled the queue";
    ASSERT_EQ(o.values.size(), run.p.accepted.size());
    for (size_t i = 0; i < o.values.size(); ++i)
        ASSERT_EQ(o.values[i], run.p.accepted[i]) << "value " << i << " of " << o.values.size();
}

// A key handler queues its code and then wakes the application under a second
// hold of host_lock.  In between, the application can take the code (wait_key
// finds it queued) and block again in wait_key(-1); the late wake then ends that
// wait with nothing queued, and wait_key(-1) returns -1.
TEST(EventStress, AWaitWithoutLimitNeverEndsWithoutAnEvent) {
    stress_run run;
    run_stress(run);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(result().endless_waits_ended_empty, 0) << "wait_key(-1) returned -1 without an event";
}

// The same interleaving, step by step: the handler's post is taken at once by a
// wait_key(0), the application then blocks in wait_key(-1), and only then does the
// handler's wake arrive.  The wait must go on until an event is really queued.
std::atomic<int> late_wake_result{0};
std::atomic<int> late_wake_stage{0};
std::atomic<bool> late_wake_posted{false};

int take_then_wait(int, char **) {
    init_graphics();
    late_wake_stage = 1;
    while (!late_wake_posted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int first = wait_key(0);
    late_wake_stage = first == 'A' ? 2 : -1;
    late_wake_result = wait_key(-1);
    late_wake_stage = 3;
    for (;;) wait_key(-1);
}

bool wait_for_stage(int stage) {
    for (int i = 0; i < 5000 && late_wake_stage != stage; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return late_wake_stage == stage;
}

TEST(EventStress, AWakeArrivingAfterItsEventWasTakenDoesNotEndAWaitWithoutLimit) {
    int status = vur_headless::run(take_then_wait, "", [] {
        [] {
            ASSERT_TRUE(vur_headless::wait_window());
            ASSERT_TRUE(wait_for_stage(1));
            post_event('A'); // the handler's first hold: the value is queued
            late_wake_posted = true;
            ASSERT_TRUE(wait_for_stage(2)) << "wait_key(0) did not take the value";
            ASSERT_TRUE(vur_headless::wait_idle()) << "the application did not block in wait_key(-1)";
            wake_application(); // the handler's second hold: the wake
            vur_headless::wait_idle();
            EXPECT_EQ(late_wake_stage.load(), 2) << "wait_key(-1) ended with " << late_wake_result.load();
            vur_headless::key("PageDown");
            ASSERT_TRUE(wait_for_stage(3));
            EXPECT_EQ(late_wake_result.load(), 0x5100);
        }();
        vur_headless::close();
    });
    EXPECT_EQ(status, 0);
}

} // namespace
