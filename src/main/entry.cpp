// entry.cpp -- the process entry (library vur_main), doing what a Windows C
// run-time does before and after WinMain.
//
// vur_main is linked with -Wl,--wrap=main: the C library's start-up calls
// __wrap_main below instead of the program's main, and the program's own main,
// in whatever form it was written (C or C++, with or without arguments), is
// reached as __real_main from the application thread.  Being a real main, it
// keeps C's implicit return of 0.
//
// The command text is the process's arguments after the program's name joined
// with single spaces, in a writable buffer, so that the host's argument split sees
// what WinMain would see; the show state is SW_SHOWDEFAULT.  WinMain's result is
// returned to the C library, which ends the process through its exit processing
// (atexit handlers, flushing every stream, static destructors), as after any main.
// That the application thread may have been stopped holding a lock which exit
// processing needs is the platform layer's business: it bounds the end then.
#include "platform/win32.h"

#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <pthread.h>
#endif

extern "C" int __real_main(int argc, char **argv);

namespace {

char *join_arguments(int argc, char **argv) {
    size_t length = 1;
    for (int i = 1; i < argc; ++i) length += strlen(argv[i]) + 1;
    char *text = static_cast<char *>(malloc(length));
    if (!text) return nullptr;
    char *p = text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) *p++ = ' ';
        size_t n = strlen(argv[i]);
        memcpy(p, argv[i], n);
        p += n;
    }
    *p = 0;
    return text;
}

} // namespace

// What the host's application thread calls: the program's own main.
extern "C" int vur_app_main(int argc, char **argv) { return __real_main(argc, argv); }

extern "C" int __wrap_main(int argc, char **argv) {
    // The host's argv points into the command text: it lives as long as the process.
    static char empty[1] = {0};
    static char *command_text = join_arguments(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_text ? command_text : empty, SW_SHOWDEFAULT);
}

#ifdef __EMSCRIPTEN__
// In a page the runtime starts on the browser's own thread, which must never
// block, and calls no main: the page's script calls vur_web_start once the
// runtime is ready, with the command text (the page's VUR_ARGS).  WinMain then
// runs on a worker of its own, the library's window thread, and its result ends
// the program through exit(), with exit processing as after main.
namespace {
char *web_command_text;

void *run_web_main(void *) { exit(WinMain(GetModuleHandleA(nullptr), nullptr, web_command_text, SW_SHOWDEFAULT)); }
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int vur_web_start(const char *command_text) {
    static bool started = false;
    if (started) return 0;
    started = true;
    web_command_text = strdup(command_text ? command_text : "");
    if (!web_command_text) return 0;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 4 << 20);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, run_web_main, nullptr);
    pthread_attr_destroy(&attr);
    return rc == 0;
}
#endif
