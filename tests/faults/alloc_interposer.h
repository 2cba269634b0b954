// alloc_interposer.h -- failed allocations on demand, and a count of what stays
// allocated, for the programs that test how the library meets them.
//
// The program that links alloc_interposer.cpp defines malloc, calloc, realloc and
// free itself; they pass every call to the C library's own allocator except the
// one the test has armed to fail.  Only allocation calls that match the filter
// count: a request of one size, or any size.  While watching, every matching block
// that is handed out is remembered until it is freed, so that a test can see what
// an operation kept.  Such programs cannot run under AddressSanitizer, which
// brings its own allocator (they are built only without sanitizers).
#pragma once

#include <cstddef>

namespace alloc_faults {

struct filter {
    size_t size = 0; // 0: any size
};

// The nth matching allocation call from now (1 = the next) returns none with
// errno ENOMEM; the calls before and after it succeed.  Also starts watching.
void fail_nth(long n, filter f = {});
// Watches matching allocations without failing any.
void watch(filter f = {});
// Stops failing and watching; the remembered blocks are forgotten.
void disarm();

// Whether the armed failure has happened since fail_nth.
bool failure_injected();
// Matching allocation calls since fail_nth or watch.
long matching_calls();
// Blocks handed out while watching and not freed since.
long live_blocks();
// Every failure injected in this process.
long total_failures_injected();

} // namespace alloc_faults
