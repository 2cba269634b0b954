// host.h -- the whole host at once, for its tests, benchmarks and fuzzers.  The
// host's own files include the header of each concern they use instead.
//
// The host is the Win32 program around the library: the entry and message loop
// (winmain.cpp), the window procedure (window_proc.cpp), the application thread
// (app_thread.cpp), presentation (present.cpp), the event queue (event_queue.cpp,
// no window system), keys and key waiting (input.cpp), click regions (regions.cpp,
// no window system), the pointer and button highlight (pointer.cpp) and the input
// method (ime.cpp).  Everything that both threads touch is guarded by the host lock.
#pragma once

#include "host/event_queue.h"
#include "host/graphics_state.h"
#include "host/host_lock.h"
#include "host/input.h"
#include "host/main_window.h"
#include "host/pointer.h"
#include "host/present.h"
#include "host/regions.h"
#include "platform/win32.h"

#include <vur.h>

extern "C" {
// The critical section behind lock_host, for tests that take it with the Win32
// calls themselves.
extern CRITICAL_SECTION host_lock;
}
