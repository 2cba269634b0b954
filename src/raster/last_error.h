// last_error.h -- the message vur_last_error gives: what the calling thread's
// last failed library call could not do, and why.
#pragma once

namespace vur_raster {

// Sets the calling thread's message, formatted as printf does (cut to fit).
void set_last_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// "cannot <operation> <path>: <the system's text for error>".
void set_last_system_error(const char *operation, const char *path, int error);

} // namespace vur_raster
