// backend_select.cpp -- which display backend runs: VUR_BACKEND ("headless" or
// "gtk") decides; otherwise headless when there is no display (neither DISPLAY
// nor WAYLAND_DISPLAY), when a VUR_SCRIPT is to be run, or when GTK was not built
// in; otherwise GTK.  A GTK backend that cannot start falls back to headless.
#include "platform/core/core.h"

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
        if (!forced && set("VUR_SCRIPT") && strcmp(b->name, "headless") != 0)
            fprintf(stderr, "vur: VUR_SCRIPT: ignored: scripts are played by the headless backend (VUR_BACKEND=headless)\n");
        if (!b->init()) {
            fprintf(stderr, "vur: the %s backend cannot start (no display?); using the headless backend\n", b->name);
            b = headless_backend();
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
