// alloc_interposer.cpp -- malloc, calloc, realloc and free of the test program:
// the C library's allocator with an arm-to-fail switch and a table of the blocks
// handed out while watching (see alloc_interposer.h).
//
// Everything here runs inside the allocator, possibly on several threads at once:
// no allocation, no stdio, only atomics and a spin lock around the table.
#include "alloc_interposer.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void __libc_free(void *p);
}

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> filter_size{0};
std::atomic<long> fail_at{0}; // 0: no failure armed
std::atomic<long> calls{0};
std::atomic<bool> injected{false};
std::atomic<long> injected_total{0};

// Open addressing, linear probing; a slot holds a live watched block or 0.
constexpr size_t table_size = 1 << 16;
uintptr_t table[table_size];
long table_count;
std::atomic_flag table_lock = ATOMIC_FLAG_INIT;

struct table_hold {
    table_hold() {
        while (table_lock.test_and_set(std::memory_order_acquire)) {}
    }
    ~table_hold() { table_lock.clear(std::memory_order_release); }
};

size_t slot_of(uintptr_t p) { return (p >> 4) * 2654435761u % table_size; }

void remember(void *p) {
    if (!p) return;
    table_hold hold;
    if (table_count >= long(table_size / 2)) return; // full enough: stop remembering
    size_t i = slot_of(uintptr_t(p));
    while (table[i] != 0) i = (i + 1) % table_size;
    table[i] = uintptr_t(p);
    ++table_count;
}

// Removes p if it is remembered.  Deleting from linear probing: the entries after
// it in its run move back where their probe would find them.
void forget(void *p) {
    if (!p) return;
    table_hold hold;
    if (table_count == 0) return;
    size_t i = slot_of(uintptr_t(p));
    while (table[i] != 0 && table[i] != uintptr_t(p)) i = (i + 1) % table_size;
    if (table[i] == 0) return;
    table[i] = 0;
    --table_count;
    for (size_t j = (i + 1) % table_size; table[j] != 0; j = (j + 1) % table_size) {
        uintptr_t q = table[j];
        table[j] = 0;
        size_t k = slot_of(q);
        while (table[k] != 0) k = (k + 1) % table_size;
        table[k] = q;
    }
}

bool matches(size_t size) {
    if (!watching.load(std::memory_order_acquire)) return false;
    size_t want = filter_size.load(std::memory_order_relaxed);
    return want == 0 || want == size;
}

// Counts a matching call; true when it is the one to fail.
bool count_call(size_t size) {
    if (!matches(size)) return false;
    long n = calls.fetch_add(1) + 1;
    long armed = fail_at.load();
    if (armed != 0 && n == armed) {
        injected = true;
        injected_total.fetch_add(1);
        return true;
    }
    return false;
}

void reset_table() {
    table_hold hold;
    for (size_t i = 0; i < table_size; ++i) table[i] = 0;
    table_count = 0;
}

} // namespace

extern "C" {

void *malloc(size_t size) {
    bool match = matches(size);
    if (match && count_call(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    void *p = __libc_malloc(size);
    if (match) remember(p);
    return p;
}

void *calloc(size_t count, size_t size) {
    size_t total = count * size;
    bool match = matches(total);
    if (match && count_call(total)) {
        errno = ENOMEM;
        return nullptr;
    }
    void *p = __libc_calloc(count, size);
    if (match) remember(p);
    return p;
}

void *realloc(void *old, size_t size) {
    bool match = matches(size);
    if (match && count_call(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    void *p = __libc_realloc(old, size);
    if (old && (p || size == 0)) forget(old); // moved, or freed by a size of 0
    if (match) remember(p);
    return p;
}

void free(void *p) {
    forget(p);
    __libc_free(p);
}

} // extern "C"

namespace alloc_faults {

void fail_nth(long n, filter f) {
    watching = false;
    reset_table();
    filter_size = f.size;
    calls = 0;
    injected = false;
    fail_at = n;
    watching = true;
}

void watch(filter f) { fail_nth(0, f); }

void disarm() {
    watching = false;
    fail_at = 0;
    reset_table();
}

bool failure_injected() { return injected; }
long matching_calls() { return calls; }
long live_blocks() {
    table_hold hold;
    return table_count;
}
long total_failures_injected() { return injected_total; }

} // namespace alloc_faults
