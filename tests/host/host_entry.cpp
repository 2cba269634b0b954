// host_entry.cpp -- the application entry of the host test program: each test
// hands its own main to vur_headless::run.
#include "platform/headless/headless.h"

VUR_HEADLESS_APP_ENTRY()
