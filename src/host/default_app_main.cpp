// default_app_main.cpp -- a stand-in application entry, so that programs which
// run the host without an application of their own (tests) still link.  The
// process entry in vur_main defines the real one, which calls the program's main.
#include "host/main_window.h"

extern "C" __attribute__((weak)) int vur_app_main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    return 0;
}
