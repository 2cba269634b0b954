// threads.cpp -- threads, their termination, critical sections, condition
// variables and the global heap.
//
// TerminateThread stops a thread at once, wherever it is, without unwinding: it
// sends the thread a signal whose handler parks it for good (sigsuspend with every
// signal blocked).  The parked thread keeps whatever it held, so:
//  - the core's own locks are only taken inside a termination_guard; a signal that
//    arrives inside one only marks the thread, which parks when its outermost
//    guard ends, and every wait inside a guard is cut into short slices that
//    notice the mark;
//  - a critical section whose owner was parked is taken over by the next thread
//    that enters it, instead of waiting for ever;
//  - TerminateThread returns only once the thread is parked (or after a second at
//    most), so nothing it was doing overlaps what the caller does next;
//  - the global heap (GlobalAlloc) and DIB pixels use mmap, not malloc, so they
//    can be released after a thread was stopped inside malloc;
//  - a thread stopped outside every guard may have been anywhere, inside the C
//    library's allocator or stdio too: that is remembered, so that the end of the
//    process can bound exit processing, which may need those locks.
#include "platform/core/core.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace vur_platform {

pthread_mutex_t core_mutex = PTHREAD_MUTEX_INITIALIZER;

namespace {

enum { MAX_THREADS = 64, SLICE_MS = 10, SPIN_ROUNDS = 2000 };
// How long a thread woken by core_input_coming looks for the key's wake.
constexpr uint64_t INPUT_LOOK_NS = 100000;

uint64_t steady_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

thread_record thread_pool[MAX_THREADS];
std::atomic<DWORD> next_thread_id{1};

__thread int guard_depth __attribute__((tls_model("initial-exec")));
__thread volatile sig_atomic_t stop_pending __attribute__((tls_model("initial-exec")));
__thread thread_record *self_record;

// Set when a thread was stopped at a point the layer does not know.
std::atomic<bool> stopped_anywhere{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

int stop_signal() { return SIGRTMAX - 1; }

// In WebAssembly a signal does not interrupt a worker's code (pthread_kill ends
// the worker outright, whatever it held, and there is no sigsuspend): there the
// stop is a request in the thread's record, which the thread takes as its
// outermost guard ends or as it waits inside one, like a signal that arrived
// inside a guard.  A thread that never calls the layer again is not stopped;
// the page's end takes it.
bool stop_asked() {
#ifdef __EMSCRIPTEN__
    if (self_record && self_record->stop_requested.load(std::memory_order_relaxed)) return true;
#endif
    return stop_pending != 0;
}

[[noreturn]] void park_forever() {
    if (self_record) self_record->parked.store(true);
#ifdef __EMSCRIPTEN__
    static pthread_mutex_t parking = PTHREAD_MUTEX_INITIALIZER;
    static pthread_cond_t never = PTHREAD_COND_INITIALIZER;
    pthread_mutex_lock(&parking);
    for (;;) pthread_cond_wait(&never, &parking);
#endif
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    for (;;) sigsuspend(&all);
}

void on_stop_signal(int) {
    if (guard_depth > 0) {
        stop_pending = 1;
        return;
    }
    stopped_anywhere.store(true);
    park_forever();
}

pthread_once_t handler_once = PTHREAD_ONCE_INIT;
void install_handler() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_stop_signal;
    sa.sa_flags = SA_RESTART;
    sigfillset(&sa.sa_mask);
    sigaction(stop_signal(), &sa, nullptr);
}

// Its own lock, so that current_thread() can be called with core_mutex held.
pthread_mutex_t pool_mutex = PTHREAD_MUTEX_INITIALIZER;

thread_record *claim_record(bool by_layer) {
    termination_guard guard;
    pthread_mutex_lock(&pool_mutex);
    thread_record *found = nullptr;
    for (auto &t : thread_pool) {
        if (!t.in_use) {
            t.id = next_thread_id.fetch_add(1);
            t.made_by_layer = by_layer;
            t.in_use = true;
            found = &t;
            break;
        }
    }
    pthread_mutex_unlock(&pool_mutex);
    return found;
}

void *thread_trampoline(void *arg) {
    auto *t = static_cast<thread_record *>(arg);
    self_record = t;
    // The creator blocked the stop signal around pthread_create so that a stop
    // sent before this point waits until the thread knows its record.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, stop_signal());
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    t->start(t->param);
    t->finished.store(true);
    return nullptr;
}

// ---- critical sections -----------------------------------------------------

struct cs_impl {
    pthread_mutex_t mutex; // held by the owner for as long as it owns the section
    std::atomic<thread_record *> owner;
    int count;
    // The mutex stays with a stopped thread for good: from then on ownership
    // passes through `owner` alone (compare-and-swap, waits in slices).
    std::atomic<bool> taken_over;
};
static_assert(sizeof(cs_impl) <= sizeof(CRITICAL_SECTION), "critical section storage");
static_assert(alignof(cs_impl) <= alignof(CRITICAL_SECTION), "critical section alignment");

cs_impl *cs_of(CRITICAL_SECTION *cs) { return reinterpret_cast<cs_impl *>(cs); }

// ---- condition variables ---------------------------------------------------

struct cs_impl;
struct cv_waiter {
    thread_record *thread;
    std::atomic<bool> woken; // set under core_mutex; read without it while spinning
    cv_waiter *next;
    cs_impl *section; // the section it takes again on waking
};
struct cv_impl {
    cv_waiter *head;
    cv_waiter *tail;
};
static_assert(sizeof(cv_impl) <= sizeof(CONDITION_VARIABLE), "condition variable storage");

cv_impl *cv_of(CONDITION_VARIABLE *cv) { return reinterpret_cast<cv_impl *>(cv); }

// A thread woken while the waker holds the section it needs would only wake to
// block on that section: its signal waits until the waker leaves the section.
enum { MAX_DEFERRED = 8 };
__thread thread_record *deferred_thread[MAX_DEFERRED];
__thread cs_impl *deferred_section[MAX_DEFERRED];
__thread int deferred_count;

void signal_thread(thread_record *t) { pthread_cond_signal(&t->wakeup); }

void flush_deferred(cs_impl *c) {
    int kept = 0;
    for (int i = 0; i < deferred_count; ++i) {
        if (deferred_section[i] == c) {
            signal_thread(deferred_thread[i]);
        } else {
            deferred_thread[kept] = deferred_thread[i];
            deferred_section[kept++] = deferred_section[i];
        }
    }
    deferred_count = kept;
}

// Gives up a section whose count has reached 0: a section taken over from a
// stopped owner holds no mutex of ours, so only its owner is cleared.  Wakes that
// waited for the section to be left are signalled now.
void release_section(cs_impl *c) {
    if (c->taken_over.load(std::memory_order_acquire)) {
        c->owner.store(nullptr, std::memory_order_release);
    } else {
        c->owner.store(nullptr, std::memory_order_relaxed);
        pthread_mutex_unlock(&c->mutex);
    }
    if (deferred_count) flush_deferred(c);
}

void remove_waiter(cv_impl *cv, cv_waiter *w) {
    cv_waiter **link = &cv->head;
    cv_waiter *prev = nullptr;
    while (*link && *link != w) {
        prev = *link;
        link = &(*link)->next;
    }
    if (!*link) return;
    *link = w->next;
    if (cv->tail == w) cv->tail = prev;
}

} // namespace

// ---- guards ------------------------------------------------------------------

termination_guard::termination_guard() {
    ++guard_depth;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

termination_guard::~termination_guard() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (--guard_depth == 0 && stop_asked()) park_forever();
}

bool termination_requested() { return stop_asked(); }

bool thread_stopped_anywhere() { return stopped_anywhere.load(); }

core_lock::core_lock() { pthread_mutex_lock(&core_mutex); }
core_lock::~core_lock() { pthread_mutex_unlock(&core_mutex); }

void core_wait(pthread_cond_t *cond, int ms) {
    if (stop_asked()) return;
    int slice = (ms < 0 || ms > SLICE_MS) ? SLICE_MS : ms;
    struct timespec ts = core_deadline_after(slice);
    pthread_cond_timedwait(cond, &core_mutex, &ts);
}

struct timespec core_deadline_after(int ms) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += long(ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

uint64_t steady_ms() { return steady_ns() / 1000000u; }

bool layer_threads_asleep_locked() {
    for (auto &t : thread_pool) {
        if (!t.in_use || !t.made_by_layer || t.finished.load() || t.parked.load() || t.given_up.load()) continue;
        if (!t.sleeping_on_condition) return false;
    }
    return true;
}

namespace {

// A thread the layer did not make gets its record on first use and gives it
// back when it ends, unless a window of it still lives (its queue is that
// window's).
pthread_key_t foreign_key;
pthread_once_t foreign_once = PTHREAD_ONCE_INIT;

void release_foreign(void *arg) {
    auto *t = static_cast<thread_record *>(arg);
    {
        core_lock lock;
        if (any_window_of_locked(t)) return;
        t->queue_head = t->queue_count = 0;
        t->sent_head = t->sent_tail = nullptr;
        t->quit_posted = false;
        t->close_pending = nullptr;
        t->waiting_for_messages = false;
        t->sleeping_on_condition = false;
        t->key_shift = t->key_ctrl = t->key_alt = false;
        t->last_key_char_count = 0;
    }
    termination_guard guard;
    pthread_mutex_lock(&pool_mutex);
    t->in_use = false;
    pthread_mutex_unlock(&pool_mutex);
}

void make_foreign_key() { pthread_key_create(&foreign_key, release_foreign); }

} // namespace

thread_record *current_thread() {
    if (self_record) return self_record;
    thread_record *t = claim_record(false);
    if (!t) return nullptr;
    t->pthread = pthread_self();
    self_record = t;
    pthread_once(&foreign_once, make_foreign_key);
    pthread_setspecific(foreign_key, t);
    return t;
}

void core_input_coming() {
    core_lock lock;
    for (auto &t : thread_pool)
        if (t.in_use && t.sleeping_on_condition) {
            t.input_coming = true;
            pthread_cond_signal(&t.wakeup);
        }
}

} // namespace vur_platform

using namespace vur_platform;

extern "C" {

HANDLE WINAPI CreateThread(SECURITY_ATTRIBUTES *, SIZE_T stack_size, LPTHREAD_START_ROUTINE start, LPVOID param,
                           DWORD flags, DWORD *thread_id) {
    if (!start || flags != 0) return nullptr;
    pthread_once(&handler_once, install_handler);
    thread_record *t = claim_record(true);
    if (!t) return nullptr;
    t->start = start;
    t->param = param;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack_size) pthread_attr_setstacksize(&attr, stack_size < 65536 ? 65536 : stack_size);
    sigset_t stop, old;
    sigemptyset(&stop);
    sigaddset(&stop, stop_signal());
    pthread_sigmask(SIG_BLOCK, &stop, &old);
    int rc = pthread_create(&t->pthread, &attr, thread_trampoline, t);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        core_lock lock;
        t->finished.store(true);
        return nullptr;
    }
    if (thread_id) *thread_id = t->id;
    return reinterpret_cast<HANDLE>(t);
}

BOOL WINAPI TerminateThread(HANDLE thread, DWORD) {
    auto *t = reinterpret_cast<thread_record *>(thread);
    bool valid = false;
    for (auto &r : thread_pool)
        if (&r == t && r.in_use && r.made_by_layer) valid = true;
    if (!valid) return FALSE;
    if (t == self_record) park_forever();
    if (t->finished.load() || t->parked.load() || t->given_up.load()) return TRUE;
    t->stop_requested.store(true);
#ifndef __EMSCRIPTEN__
    pthread_kill(t->pthread, stop_signal());
#endif
    // Wait until it is parked; a thread inside a termination_guard gets there
    // within a slice.  Never wait for ever.
    for (int i = 0; i < 300 && !t->parked.load() && !t->finished.load(); ++i) {
        struct timespec ms = {0, 1000000L};
        nanosleep(&ms, nullptr);
    }
    if (!t->parked.load()) {
        t->given_up.store(true);
        // It goes on somewhere, or is parked where nobody knows.
        if (!t->finished.load()) stopped_anywhere.store(true);
    }
    {
        // Wake it if it sleeps on a condition variable or waits for messages, so
        // that it notices the request at once (its slices would anyway).
        core_lock lock;
        pthread_cond_signal(&t->wakeup);
    }
    return TRUE;
}

HGLOBAL WINAPI GlobalAlloc(UINT, SIZE_T bytes) {
    // mmap memory is zero-filled, and mmap takes no lock that a stopped thread
    // could hold.
    size_t total = bytes + 16;
    if (total < bytes) return nullptr;
    void *p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    *static_cast<size_t *>(p) = total;
    return static_cast<char *>(p) + 16;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    if (!mem) return nullptr;
    char *base = static_cast<char *>(mem) - 16;
    munmap(base, *reinterpret_cast<size_t *>(base));
    return nullptr;
}

void WINAPI InitializeCriticalSection(CRITICAL_SECTION *cs) {
    memset(cs, 0, sizeof *cs);
    cs_impl *c = cs_of(cs);
    pthread_mutex_init(&c->mutex, nullptr);
    new (&c->owner) std::atomic<thread_record *>(nullptr);
    new (&c->taken_over) std::atomic<bool>(false);
    c->count = 0;
}

namespace {

bool stopped(thread_record *t) { return t && (t->parked.load() || t->given_up.load()); }

// Ownership once the mutex is lost to a stopped thread.
void enter_taken_over(cs_impl *c, thread_record *me) {
    for (;;) {
        {
            termination_guard guard;
            thread_record *owner = c->owner.load(std::memory_order_acquire);
            if ((!owner || stopped(owner)) && c->owner.compare_exchange_strong(owner, me, std::memory_order_acq_rel)) {
                c->count = 1;
                return;
            }
        }
        struct timespec ms = {0, 200000L};
        nanosleep(&ms, nullptr);
    }
}

} // namespace

void WINAPI EnterCriticalSection(CRITICAL_SECTION *cs) {
    cs_impl *c = cs_of(cs);
    thread_record *me = current_thread();
    if (me && c->owner.load(std::memory_order_relaxed) == me) {
        ++c->count;
        return;
    }
    for (;;) {
        if (c->taken_over.load(std::memory_order_acquire)) return enter_taken_over(c, me);
        {
            termination_guard guard;
            struct timespec ts = core_deadline_after(SLICE_MS);
            int rc = pthread_mutex_timedlock(&c->mutex, &ts);
            if (rc == 0) {
                if (stop_asked()) {
                    pthread_mutex_unlock(&c->mutex);
                    continue; // the guard ends: the thread parks
                }
                c->owner.store(me, std::memory_order_relaxed);
                c->count = 1;
                return;
            }
            // Still owned: by a thread that was stopped?  Then the mutex is lost
            // with it, and the section goes on without it.
            if (stopped(c->owner.load(std::memory_order_relaxed))) c->taken_over.store(true, std::memory_order_release);
        }
    }
}

void WINAPI LeaveCriticalSection(CRITICAL_SECTION *cs) {
    cs_impl *c = cs_of(cs);
    termination_guard guard;
    if (c->count <= 0) return;
    if (--c->count == 0) {
        release_section(c);
    }
}

void WINAPI InitializeConditionVariable(CONDITION_VARIABLE *cv) { memset(cv, 0, sizeof *cv); }

BOOL WINAPI SleepConditionVariableCS(CONDITION_VARIABLE *cv, CRITICAL_SECTION *cs, DWORD ms) {
    cs_impl *c = cs_of(cs);
    thread_record *me = current_thread();
    if (!me || c->owner.load(std::memory_order_relaxed) != me) return FALSE;
    if (ms == INFINITE) note_wait_without_limit();
    cv_impl *v = cv_of(cv);
    cv_waiter node{me, false, nullptr, c};
    int saved_count = c->count;
    bool woken;
    {
        termination_guard guard;
        pthread_mutex_lock(&core_mutex);
        // Registered before the section is released: a wake given after the
        // caller looked at its condition finds this waiter.
        if (v->tail)
            v->tail->next = &node;
        else
            v->head = &node;
        v->tail = &node;
        me->sleeping_on_condition = true;
        c->count = 0;
        release_section(c);
        pthread_mutex_unlock(&core_mutex);

        // A wake often follows within microseconds (a key handed over while the
        // application is between two waits): look for it briefly before sleeping,
        // which would cost a trip through the scheduler.
        for (int i = 0; i < SPIN_ROUNDS && !node.woken.load(std::memory_order_acquire) && !stop_asked(); ++i)
            spin_pause();

        pthread_mutex_lock(&core_mutex);
        uint64_t deadline = ms == INFINITE ? 0 : steady_ms() + ms;
        while (!node.woken && !stop_asked()) {
            int left = -1;
            if (ms != INFINITE) {
                uint64_t now = steady_ms();
                if (now >= deadline) break;
                left = int(deadline - now);
            }
            core_wait(&me->wakeup, left);
            if (me->input_coming && !node.woken) {
                // A key is on its way (core_input_coming): its wake follows
                // within microseconds.
                me->input_coming = false;
                pthread_mutex_unlock(&core_mutex);
                const uint64_t until = steady_ns() + INPUT_LOOK_NS;
                while (!node.woken.load(std::memory_order_acquire) && !stop_asked() && steady_ns() < until)
                    for (int i = 0; i < 16; ++i) spin_pause();
                pthread_mutex_lock(&core_mutex);
            }
        }
        me->input_coming = false;
        woken = node.woken;
        if (!woken) remove_waiter(v, &node);
        me->sleeping_on_condition = false;
        pthread_mutex_unlock(&core_mutex);
        if (stop_asked()) return FALSE; // parks as the guard ends, owning nothing
    }
    // The waker may still hold the section (a wake given inside it): wait for
    // it briefly too, rather than sleep on the section's mutex.
    for (int i = 0; i < SPIN_ROUNDS && c->owner.load(std::memory_order_relaxed) && !stop_asked(); ++i) spin_pause();
    EnterCriticalSection(cs);
    c->count = saved_count;
    return woken ? TRUE : FALSE;
}

void WINAPI WakeConditionVariable(CONDITION_VARIABLE *cv) {
    cv_impl *v = cv_of(cv);
    thread_record *target;
    cs_impl *section;
    {
        core_lock lock;
        cv_waiter *w = v->head;
        if (!w) return;
        v->head = w->next;
        if (!v->head) v->tail = nullptr;
        w->woken.store(true, std::memory_order_release);
        w->thread->sleeping_on_condition = false;
        target = w->thread;
        section = w->section;
        // w lives on the waiter's stack and may be gone once the lock is left.
    }
    thread_record *me = current_thread();
    if (me && section->owner.load(std::memory_order_relaxed) == me && deferred_count < MAX_DEFERRED) {
        deferred_thread[deferred_count] = target;
        deferred_section[deferred_count++] = section;
        return;
    }
    signal_thread(target);
}

} // extern "C"
