// backend_select.cpp -- which display backend runs: VUR_BACKEND ("headless" or
// "gtk") decides; otherwise headless when a VUR_SCRIPT is to be run; the web
// backend in the web build (outside a page it cannot start, and headless
// runs); otherwise headless when there is no display (neither DISPLAY
// nor WAYLAND_DISPLAY), when a VUR_SCRIPT is to be run, or when GTK was not built
// in; otherwise GTK.  A GTK backend that cannot start falls back to headless.
// A program left headless for want of a display, with no script, is told once
// when it first waits for input for ever, instead of waiting silently.  Opening
// the backend of a program (not of a run driven by a test) also starts the
// watch over the end of its process: the exit watchdog and the close signals.
#include "platform/core/core.h"
#include "platform/script/script_hooks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vur_platform {

namespace {
const backend *forced = nullptr;
const backend *opened = nullptr;
pthread_mutex_t select_mutex = PTHREAD_MUTEX_INITIALIZER;
// The headless backend runs only because there is no display to show a window
// on, and no script gives input: nothing can answer a wait for input.
bool nothing_answers = false;
std::atomic<bool> told_nothing_answers{false};

bool has_gtk() {
#ifdef VUR_HAVE_GTK
    return true;
#else
    return false;
#endif
}

// The web build's own backend: the page is its display.
const backend *web_or_null() {
#ifdef VUR_HAVE_WEB
    return web_backend();
#else
    return nullptr;
#endif
}

const backend *gtk_or_null() {
#ifdef VUR_HAVE_GTK
    return gtk_backend();
#else
    return nullptr;
#endif
}

bool set(const char *name) {
    const char *v = getenv(name);
    return v && *v;
}
// A script is played only by the headless backend and a recording is made only
// by the GTK one: said once the backend in use is known, so that it is true also
// when GTK could not start and the headless backend runs instead.
void note_ignored_settings(const backend *b, bool fell_back) {
    if (forced) return;
    if (b != headless_backend() && set("VUR_SCRIPT"))
        fprintf(stderr,
                "vur: VUR_SCRIPT: ignored: scripts are played by the headless backend (VUR_BACKEND=headless)\n");
    if (fell_back && set("VUR_SCRIPT"))
        fprintf(
            stderr,
            "vur: VUR_SCRIPT: played by the headless backend, which runs because the GTK backend could not start\n");
    if (b == headless_backend() && set("VUR_RECORD"))
        fprintf(stderr, "vur: VUR_RECORD: ignored: recordings are made by the GTK backend\n");
}

// The displays a window would have been shown on, as the environment names them,
// for the line that says the program runs headless instead.
std::string displays_named() {
    std::string names;
    for (const char *name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (!set(name)) continue;
        if (!names.empty()) names += ", ";
        names += std::string(name) + "=" + getenv(name);
    }
    return names.empty() ? "neither WAYLAND_DISPLAY nor DISPLAY is set" : names;
}

} // namespace

const char *chosen_backend_name() {
    if (forced) return forced->name;
    const char *v = getenv("VUR_BACKEND");
    if (v && strcmp(v, "headless") == 0) return "headless";
    if (v && strcmp(v, "gtk") == 0) return has_gtk() ? "gtk" : "headless";
    if (set("VUR_SCRIPT")) return "headless";
    if (web_or_null()) return "web";
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return "headless";
    return has_gtk() ? "gtk" : "headless";
}

const backend *active_backend() {
    if (opened) return opened;
    if (forced) return forced;
    if (strcmp(chosen_backend_name(), "gtk") == 0) {
        const backend *g = gtk_or_null();
        if (g) return g;
    }
    if (strcmp(chosen_backend_name(), "web") == 0) return web_or_null();
    return headless_backend();
}

void force_backend(const backend *b) { forced = b; }

const backend *opened_backend() { return opened; }

void note_wait_without_limit() {
    if (told_nothing_answers.load(std::memory_order_relaxed)) return;
    // A timer that is set ends the wait (wait_key_ms and wait_key with a time-out
    // set theirs before they sleep): nothing is missing then.
    {
        core_lock lock;
        uint64_t due = 0;
        if (next_timer_due_locked(&due)) return;
    }
    termination_guard guard; // not stopped while holding the lock or stderr's
    pthread_mutex_lock(&select_mutex);
    bool tell = opened && nothing_answers && !told_nothing_answers.exchange(true);
    pthread_mutex_unlock(&select_mutex);
    if (tell)
        fputs("vur: wait_key waits for input that nothing can give: there is no display and no VUR_SCRIPT "
              "(run it with a display, or give its input in VUR_SCRIPT, e.g. VUR_SCRIPT='key Return')\n",
              stderr);
}

const backend *open_backend() {
    termination_guard guard;
    pthread_mutex_lock(&select_mutex);
    if (!opened) {
        const char *v = getenv("VUR_BACKEND");
        if (!forced && v && *v && strcmp(v, "headless") != 0 && strcmp(v, "gtk") != 0)
            fprintf(stderr, "vur: VUR_BACKEND=%s is not a backend (headless or gtk); choosing by itself\n", v);
        if (!forced && v && strcmp(v, "gtk") == 0 && !has_gtk())
            fprintf(stderr, "vur: this build has no GTK backend; using the headless backend\n");
        const backend *b = active_backend();
        if (b->init()) {
            if (!forced && b == headless_backend()) vur_script::start_script_if_any();
            note_ignored_settings(b, false);
            if (!forced && b != headless_backend()) vur_script::start_recording_if_asked();
        } else {
            fprintf(stderr,
                    "vur: the %s backend cannot start: cannot open the display (%s); using the headless backend\n",
                    b->name, displays_named().c_str());
            b = headless_backend();
            note_ignored_settings(b, true);
            b->init();
            if (!forced) vur_script::start_script_if_any();
        }
        nothing_answers =
            !forced && b == headless_backend() && !(v && strcmp(v, "headless") == 0) && !set("VUR_SCRIPT");
        {
            core_lock lock;
            ui_thread = current_thread();
        }
        opened = b;
        if (!forced) {
            // A program's own process: its end is the layer's to watch over.
            prepare_exit_watchdog();
            turn_signals_into_close_requests();
        }
    }
    const backend *b = opened;
    pthread_mutex_unlock(&select_mutex);
    return b;
}

} // namespace vur_platform
