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

void set_last_system_error(const char *operation, const char *path, int error) {
    char reason[256];
    // The GNU strerror_r returns its text, which may not be in the buffer.
    const char *text = strerror_r(error, reason, sizeof reason);
    set_last_error("cannot %s %s: %s", operation, path, text);
}

} // namespace vur_raster

extern "C" const char *vur_last_error(void) { return message; }
