// headless_state.h -- what the headless backend keeps about its windows and
// message boxes, shared by the backend (called by the core on the window thread)
// and the test interface (called from any thread).
//
// One mutex guards it.  Lock order: the core's mutex may be held when `state`'s
// mutex is taken (the core calls wake with it held), never the other way round:
// nothing here calls into the core while holding state_mutex.
#pragma once

#include "platform/core/backend.h"
#include "platform/headless/headless.h"

#include <pthread.h>
#include <string>
#include <vector>

namespace vur_headless {

struct window {
    bool used;
    bool destroyed;
    HWND hwnd;
    std::string title;
    int client_width;
    int client_height;
    const vur_platform::menu_resource *menu;
    bool visible;
    bool grabbed;
    bool ime_open;
    bool ime_cursor_set; // ime_set_cursor gave a place; otherwise the default
    RECT ime_cursor;
};

enum { MAX_WINDOWS = 16 };

struct state {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER; // wakes, boxes, windows
    bool woken = false;
    window windows[MAX_WINDOWS] = {};
    bool ime_available = false;
    bool manual_boxes = false;
    std::vector<vur_headless::message_box_record> boxes;
    // The unanswered boxes in manual mode, oldest first: a box opened while
    // another is open runs inside the other's loop and is answered first.
    struct open_box {
        int id;
        size_t index; // in boxes
    };
    std::vector<open_box> open_boxes;
    bool ended = false; // vur_headless::run's WinMain has returned
    bool caps_lock = false;
    vur_headless::app_entry app = nullptr;
};

// The one state, made on first use and never destroyed (threads may still use
// it while the process exits).
state &the_state();

struct state_lock {
    state_lock() { pthread_mutex_lock(&the_state().mutex); }
    ~state_lock() { pthread_mutex_unlock(&the_state().mutex); }
    state_lock(const state_lock &) = delete;
    state_lock &operator=(const state_lock &) = delete;
};

// The record of a window by the core's handle (state_mutex held), or null.
window *find_window(HWND hwnd);

} // namespace vur_headless
