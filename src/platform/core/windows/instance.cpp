// instance.cpp -- the module's instance handle, which the process entry hands to
// WinMain (the layer has one module: the program, so GetModuleHandleA knows no
// other name).
#include "platform/core/core.h"

struct vur_instance_s {
    int unused;
};

namespace vur_platform {
HINSTANCE module_instance() {
    static vur_instance_s the_module{0};
    return &the_module;
}
} // namespace vur_platform

HMODULE WINAPI GetModuleHandleA(LPCSTR name) { return name == nullptr ? vur_platform::module_instance() : nullptr; }
