// script_runner.cpp -- VUR_SCRIPT's check and its player's thread.  The player
// (script_player.cpp) starts when the headless backend of a program opens (the
// program's first window, before main runs; never in a run a test drives with
// vur_headless::run); after the last step the program goes on by itself.
#include "platform/headless/headless.h"
#include "platform/script/script.h"
#include "platform/script/script_hooks.h"
#include "platform/script/script_player.h"
#include "platform/script/whole_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace vur_script {

namespace {

const char *script_text() {
    const char *s = getenv("VUR_SCRIPT");
    return s && *s ? s : nullptr;
}

void say(const std::string &text) {
    std::string line = "vur: VUR_SCRIPT: " + text + "\n";
    if (write(2, line.data(), line.size()) < 0) return;
}

void *play_and_free(void *steps) {
    auto *owned = static_cast<std::vector<step> *>(steps);
    play_script(*owned);
    delete owned;
    return nullptr;
}

} // namespace

void start_script_if_any() {
    const char *text = script_text();
    if (!text) return;
    parse_result r = parse_script(text);
    std::string why;
    if (r.ok && !script_settings_ok(&why)) r.error = why, r.ok = false;
    if (!r.ok) {
        say("refused: " + r.error);
        _exit(2);
    }
    // Before main runs, so that the program never reads another clock.
    if (script_uses_virtual_time()) vur_headless::use_virtual_clock();
    // A snap or expect being written when the program ends by exit() is finished
    // first (the window's end waits for it too).
    atexit(finish_file_writes);
    // The player is born detached: a script that closes the window at once can
    // end the process before a detach made after the start would run, and a
    // finished thread that was never detached counts as leaked.
    auto *steps = new std::vector<step>(std::move(r.steps));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t player;
    int failed = pthread_create(&player, &attr, play_and_free, steps);
    pthread_attr_destroy(&attr);
    if (failed) {
        delete steps;
        say("refused: no thread to play the script");
        _exit(2);
    }
}

} // namespace vur_script
