// default_app_main.cpp -- a stand-in application entry, so that programs which
// link the host without an application of their own (tests, tools) still link.
// An application's own main, renamed to vur_app_main by <vur.h>, replaces it.
#include <vur.h>

extern "C" __attribute__((weak)) int vur_app_main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    return 0;
}
