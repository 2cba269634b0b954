// layer_harness.h -- a tiny window program on the layer, for the layer's own
// tests: the test's thread creates a window on the headless backend and runs its
// message loop; a driver thread injects input and sends messages; the window
// procedure records what it receives.
#pragma once

#include "platform/core/backend.h"
#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace layer_test {

enum {
    WM_TEST_CALL = 0x0400, // lparam: a std::function<LRESULT()> * to run on the window thread
    MARK_COMMAND = 9999,   // a menu command used as an end marker in the queue
};

struct received {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    bool shift; // GetKeyState(VK_SHIFT) while it was handled
    bool ctrl;
    RECT paint; // WM_PAINT: the rectangle BeginPaint gave
};

struct recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<received> messages;
    std::atomic<bool> ignore_paint{false}; // answer WM_PAINT without BeginPaint
    // Run inside a WM_PAINT answered without BeginPaint, before the answer.
    std::function<void()> while_ignoring_paint;
    std::thread::id window_thread;

    void add(const received &r) {
        std::lock_guard<std::mutex> hold(lock);
        messages.push_back(r);
        changed.notify_all();
    }
    // Waits until `pred(messages)` holds; false after the time-out.
    bool wait_for(const std::function<bool(const std::vector<received> &)> &pred, int timeout_ms = 10000) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return pred(messages); });
    }
    void clear() {
        std::lock_guard<std::mutex> hold(lock);
        messages.clear();
    }
    std::vector<received> snapshot() {
        std::lock_guard<std::mutex> hold(lock);
        return messages;
    }
    size_t count(UINT message) {
        std::lock_guard<std::mutex> hold(lock);
        size_t n = 0;
        for (auto &m : messages) n += m.message == message;
        return n;
    }
};

inline recorder &rec() {
    static recorder *r = new recorder();
    return *r;
}

inline LRESULT CALLBACK test_procedure(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    received r{message, wp, lp, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, {0, 0, 0, 0}};
    switch (message) {
    case WM_TEST_CALL: return (*reinterpret_cast<std::function<LRESULT()> *>(lp))();
    case WM_PAINT:
        if (!rec().ignore_paint) {
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            r.paint = ps.rcPaint;
            EndPaint(w, &ps);
        } else if (rec().while_ignoring_paint) {
            rec().while_ignoring_paint();
        }
        rec().add(r);
        return 0;
    case WM_DESTROY:
        rec().add(r);
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE: rec().add(r); return DefWindowProcA(w, message, wp, lp);
    default: rec().add(r); return DefWindowProcA(w, message, wp, lp);
    }
}

// Creates the test window (client 200 x 100) on the calling thread, headless
// (or on a backend built from the headless one).
inline HWND make_window(const char *title = "Layer test",
                        const vur_platform::backend *backend = vur_platform::headless_backend()) {
    vur_platform::force_backend(backend);
    rec().window_thread = std::this_thread::get_id();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = test_procedure;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "LayerTest";
    RegisterClassExA(&wc);
    RECT r{0, 0, 200, 100};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND w = CreateWindowExA(0, "LayerTest", title, WS_OVERLAPPEDWINDOW, 10, 10, r.right - r.left, r.bottom - r.top,
                             nullptr, nullptr, vur_platform::module_instance(), nullptr);
    ShowWindow(w, SW_SHOWDEFAULT);
    return w;
}

// Runs the message loop on this thread with `driver` on another, until the
// window is destroyed (the driver's end closes it); returns WM_QUIT's code.
inline int run_loop(HWND w, const std::function<void()> &driver) {
    std::thread drive([&] {
        driver();
        SendMessageA(w, WM_CLOSE, 0, 0);
    });
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    drive.join();
    return int(m.wParam);
}

// Runs fn on the window thread (through a sent message) and returns its result.
inline LRESULT on_window_thread(HWND w, std::function<LRESULT()> fn) {
    return SendMessageA(w, WM_TEST_CALL, 0, LPARAM(&fn));
}

// The messages received up to (not including) the end marker, once it is there.
inline std::vector<received> until_marker(HWND w) {
    vur_platform::core_menu_command(w, MARK_COMMAND);
    bool seen = rec().wait_for([](const std::vector<received> &v) {
        for (auto &m : v)
            if (m.message == WM_COMMAND && m.wparam == MARK_COMMAND) return true;
        return false;
    });
    EXPECT_TRUE(seen) << "the end marker never came";
    std::vector<received> out;
    std::lock_guard<std::mutex> hold(rec().lock);
    for (auto &m : rec().messages) {
        if (m.message == WM_COMMAND && m.wparam == MARK_COMMAND) break;
        out.push_back(m);
    }
    rec().messages.clear();
    return out;
}

// Only the messages of the given kinds.
inline std::vector<received> only(const std::vector<received> &v, std::initializer_list<UINT> kinds) {
    std::vector<received> out;
    for (auto &m : v)
        for (UINT k : kinds)
            if (m.message == k) out.push_back(m);
    return out;
}

} // namespace layer_test
