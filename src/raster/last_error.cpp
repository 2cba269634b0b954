// last_error.cpp -- the calling thread's last failure, kept as text for
// vur_last_error.  One buffer a thread, so that threads that fail at once each
// read their own; a call that succeeds leaves the message as it was.
#include "raster/last_error.h"

#include <vur.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

thread_local char message[512];

} // namespace

namespace vur_raster {

void set_last_error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
}

namespace {
// strerror_r's result in either form: the GNU one returns its text, which may
// not be in the buffer; the POSIX one (musl, the web build's C library) returns
// a status and writes the buffer.
[[maybe_unused]] const char *error_text(const char *gnu, const char *) { return gnu; }
[[maybe_unused]] const char *error_text(int posix, const char *buffer) { return posix == 0 ? buffer : "unknown error"; }
} // namespace

void set_last_system_error(const char *operation, const char *path, int error) {
    char reason[256];
    const char *text = error_text(strerror_r(error, reason, sizeof reason), reason);
    set_last_error("cannot %s %s: %s", operation, path, text);
}

} // namespace vur_raster

extern "C" const char *vur_last_error(void) { return message; }
