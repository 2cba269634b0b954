// script_runner.cpp -- plays VUR_SCRIPT's steps against the program's window
// through the headless test interface.  The player starts when the headless
// backend opens (the program's first window) unless a test drives the program
// with headless::run; after the last step the program goes on by itself.
#include "platform/headless/headless.h"
#include "platform/headless/headless_state.h"
#include "platform/headless/script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace vur_headless {

namespace {

const char *script_text() {
    const char *s = getenv("VUR_SCRIPT");
    return s && *s ? s : nullptr;
}

void say(const std::string &text) {
    std::string line = "vur: VUR_SCRIPT: " + text + "\n";
    if (write(2, line.data(), line.size()) < 0) return;
}

void play(const std::vector<vur_script::step> &steps) {
    using vur_script::step_kind;
    headless::wait_window(60000);
    for (const auto &s : steps) {
        switch (s.kind) {
        case step_kind::snap: {
            if (!headless::wait_idle(30000)) {
                if (headless::wait_closed(0)) {
                    say("snap " + s.argument + ": the window is gone");
                    continue;
                }
                say("snap " + s.argument + ": the program did not wait for input within 30 s; taken anyway");
            }
            std::string error;
            if (!headless::write_png(headless::client_area(), s.argument, &error)) say(error);
            break;
        }
        case step_kind::key: headless::key(s.argument); break;
        case step_kind::text:
            if (int lost = headless::text(s.argument)) say("text: " + std::to_string(lost) + " character(s) have no Shift_JIS form; left out");
            break;
        case step_kind::click: headless::click(s.x, s.y); break;
        case step_kind::press: headless::press(s.x, s.y); break;
        case step_kind::move: headless::move(s.x, s.y); break;
        case step_kind::release: headless::release(s.x, s.y); break;
        case step_kind::menu: headless::menu(s.x); break;
        case step_kind::close: headless::close(); break;
        case step_kind::wait: {
            struct timespec ts = {s.x / 10, long(s.x % 10) * 100000000L};
            nanosleep(&ts, nullptr);
            break;
        }
        }
    }
}

void *play_and_free(void *steps) {
    auto *owned = static_cast<std::vector<vur_script::step> *>(steps);
    play(*owned);
    delete owned;
    return nullptr;
}

} // namespace

void start_script_if_any() {
    const char *text = script_text();
    {
        state_lock lock;
        if (!text || the_state().driven) return; // a test drives this program
    }
    vur_script::parse_result r = vur_script::parse_script(text);
    if (!r.ok) {
        say("refused: " + r.error);
        _exit(2);
    }
    // The player is born detached: a script that closes the window at once can
    // end the process before a detach made after the start would run, and a
    // finished thread that was never detached counts as leaked.
    auto *steps = new std::vector<vur_script::step>(std::move(r.steps));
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

} // namespace vur_headless
