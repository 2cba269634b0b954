// host.h -- the whole host at once, for its tests, benchmarks and fuzzers.  The
// host's own files include the header of each concern they use instead.
//
// The host is the Win32 program around the library: the entry and message loop
// (winmain.cpp), the window procedure (window_proc.cpp), the application thread
// (app_thread.cpp), presentation (present.cpp) and the refresh (refresh.cpp),
// keys and key waiting (key_input.cpp), the pointer and button highlight
// (pointer.cpp) and the input method (ime.cpp).  The event queue and the click
// regions, which need no window system, are a layer of their own
// (src/host_queue).  Everything that both threads touch is guarded by the host
// lock.
#pragma once

#include "host/graphics_state.h"
#include "host/host_lock.h"
#include "host/key_input.h"
#include "host/main_window.h"
#include "host/pointer.h"
#include "host/present.h"
#include "host_queue/event_queue.h"
#include "host_queue/regions.h"
#include "platform/win32.h"

#include <vur.h>

extern "C" {
// The critical section behind lock_host, for tests that take it with the Win32
// calls themselves.
extern CRITICAL_SECTION host_lock;
}
