// entry.cpp -- the process entry (library vur_main), doing what a Windows C
// run-time does before and after WinMain.
//
// The command text is the process's arguments after the program's name joined
// with single spaces, in a writable buffer, so that the host's argument split sees
// what WinMain would see; the show state is SW_SHOWDEFAULT.  When WinMain returns,
// the application thread has been stopped wherever it was, perhaps holding the
// allocator's or stdio's locks: so the streams are flushed only when their lock
// can be had at once, and the process ends with _exit, running nothing that could
// wait on such a lock.
#include "platform/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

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

void flush_if_free(FILE *stream) {
    if (ftrylockfile(stream) != 0) return;
    fflush_unlocked(stream);
    funlockfile(stream);
}

} // namespace

int main(int argc, char **argv) {
    static char empty[1] = {0};
    char *text = join_arguments(argc, argv);
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, text ? text : empty, SW_SHOWDEFAULT);
    flush_if_free(stdout);
    flush_if_free(stderr);
    _exit(result);
}
