// host_harness.h -- running the whole host on the headless backend in a test.
//
// A test gives the application's main (run on the application thread) and a
// driver (run on a thread of its own); the driver injects input, waits until the
// application is idle and reads what it recorded.  The application records the
// codes that wait_key returns, with the pointer position at that moment, in a
// mailbox that the driver can wait on.
#pragma once

#include "platform/headless/headless.h"

#include <vur.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace host_test {

struct taken {
    int code;
    int x, y; // pointer_x, pointer_y as wait_key returned
    bool operator==(const taken &o) const { return code == o.code && x == o.x && y == o.y; }
};

inline std::ostream &operator<<(std::ostream &out, const taken &t) {
    return out << "{" << t.code << " at " << t.x << "," << t.y << "}";
}

// What the application thread hands to the driver.
class mailbox {
public:
    void put(int code) {
        std::lock_guard<std::mutex> hold(lock_);
        items_.push_back({code, pointer_x, pointer_y});
        changed_.notify_all();
    }
    // Waits until `count` items are there (or the time-out), then takes them all.
    std::vector<taken> take(size_t count = 0, int timeout_ms = 10000) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return items_.size() >= count; });
        std::vector<taken> out;
        out.swap(items_);
        return out;
    }
    std::vector<int> take_codes(size_t count = 0, int timeout_ms = 10000) {
        std::vector<int> codes;
        for (const taken &t : take(count, timeout_ms)) codes.push_back(t.code);
        return codes;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<taken> items_;
};

inline mailbox &inbox() {
    static mailbox box;
    return box;
}

// An application that shows a white screen and records every code forever.
inline int record_keys(int, char **) {
    init_graphics();
    for (;;) inbox().put(wait_key(-1));
}

// Marks the whole screen changed, so the next refresh shows all of it.
inline void mark_whole_screen() {
    mark_dirty(0, 0);
    mark_dirty(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
}

// Runs the host with `app` and `driver`; the driver's last act should end the
// program (vur_headless::close or a menu command).  Returns WinMain's result.
// The command text of tests that do not look at their arguments.  vur_headless::run
// keeps its copy of the text only through argv, so a text with a word in it
// keeps that copy reachable for the leak checker.
constexpr const char *plain_command = "test";

template <class Driver>
int run_host(vur_headless::app_entry app, Driver driver, const char *command_text = plain_command) {
    return vur_headless::run(app, command_text, [driver]() mutable {
        EXPECT_TRUE(vur_headless::wait_window());
        driver();
        // In case the driver ended early (a failed ASSERT): a close is dropped
        // while a box is open, so boxes left open are answered and the close is
        // asked again until the window goes, and the run ends whatever happened.
        vur_headless::close();
        for (int i = 0; i < 50 && !vur_headless::wait_closed(200); ++i) {
            while (vur_headless::answer_message_box()) {}
            vur_headless::close();
        }
    });
}

} // namespace host_test

namespace host_test {

// An application that runs the test's steps one by one: each step waits for a
// key from the driver (next_step), then runs on the application thread; the
// next wait_key shows what it drew.
inline std::vector<std::function<void()>> &app_steps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

inline int run_steps(int, char **) {
    init_graphics();
    for (auto &step : app_steps()) {
        inbox().put(wait_key(-1));
        step();
    }
    for (;;) inbox().put(wait_key(-1));
}

// Lets the application run its next step and waits until it is shown.
inline bool next_step() {
    vur_headless::key("Space");
    bool idle = vur_headless::wait_idle();
    inbox().take(1);
    return idle;
}

// A pixel of physical_screen, written directly.
inline void set_screen_pixel(int x, int y, int v) {
    uint8_t &b = physical_screen.pixels[y * physical_screen.stride + x / 4];
    b = uint8_t((b & ~(3 << (2 * (x % 4)))) | (v << (2 * (x % 4))));
}

inline void set_dirty(int min_x, int min_y, int max_x, int max_y) {
    dirty_rect.min_x = min_x;
    dirty_rect.max_x = max_x;
    dirty_rect.min_y = min_y;
    dirty_rect.max_y = max_y;
    dirty_rect.valid = 1;
}

} // namespace host_test
