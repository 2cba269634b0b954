// backend_select.cpp -- which display backend runs: VUR_BACKEND ("headless" or
// "gtk") decides; otherwise headless when there is no display (neither DISPLAY
// nor WAYLAND_DISPLAY), when a VUR_SCRIPT is to be run, or when GTK was not built
// in; otherwise GTK.  A GTK backend that cannot start falls back to headless.
#include "platform/core/core.h"
#include "platform/core/recording.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vur_platform {

namespace {
const backend *forced = nullptr;
const backend *opened = nullptr;
pthread_mutex_t select_mutex = PTHREAD_MUTEX_INITIALIZER;

bool has_gtk() {
#ifdef VUR_HAVE_GTK
    return true;
#else
    return false;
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
        fprintf(stderr, "vur: VUR_SCRIPT: ignored: scripts are played by the headless backend (VUR_BACKEND=headless)\n");
    if (fell_back && set("VUR_SCRIPT"))
        fprintf(stderr, "vur: VUR_SCRIPT: played by the headless backend, which runs because the GTK backend could not start\n");
    if (b == headless_backend() && set("VUR_RECORD"))
        fprintf(stderr, "vur: VUR_RECORD: ignored: recordings are made by the GTK backend\n");
}

} // namespace

const char *chosen_backend_name() {
    if (forced) return forced->name;
    const char *v = getenv("VUR_BACKEND");
    if (v && strcmp(v, "headless") == 0) return "headless";
    if (v && strcmp(v, "gtk") == 0) return has_gtk() ? "gtk" : "headless";
    if (set("VUR_SCRIPT")) return "headless";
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
    return headless_backend();
}

void force_backend(const backend *b) { forced = b; }

const backend *opened_backend() { return opened; }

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
            note_ignored_settings(b, false);
            if (!forced && b != headless_backend()) start_recording_if_asked();
        } else {
            fprintf(stderr, "vur: the %s backend cannot start (no display?); using the headless backend\n", b->name);
            b = headless_backend();
            note_ignored_settings(b, true);
            b->init();
        }
        {
            core_lock lock;
            ui_thread = current_thread();
        }
        opened = b;
    }
    const backend *b = opened;
    pthread_mutex_unlock(&select_mutex);
    return b;
}

} // namespace vur_platform
