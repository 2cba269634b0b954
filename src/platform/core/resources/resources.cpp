// resources.cpp -- LoadIconA, LoadCursorA and the lookup of menus and icons by
// name, matched without regard to case.
#include "platform/core/resources/resources.h"

#include "platform/win32.h"

#include <cctype>
#include <cstdint>

char vur_int_resource_ids[0x10000];

namespace vur_platform {

bool same_name(const char *a, const char *b) {
    for (;; ++a, ++b) {
        int ca = std::toupper(static_cast<unsigned char>(*a)), cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

const menu_resource *find_menu_resource(const char *name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (size_t i = 0; i < menu_resource_count; ++i)
        if (same_name(menu_resources[i]->name, name)) return menu_resources[i];
    return nullptr;
}

const icon_resource *find_icon_resource(const char *name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (size_t i = 0; i < icon_resource_count; ++i)
        if (same_name(icon_resources[i]->name, name)) return icon_resources[i];
    return nullptr;
}

} // namespace vur_platform

struct vur_cursor_s {
    int shape;
};

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) {
    const vur_platform::icon_resource *icon = vur_platform::find_icon_resource(name);
    return reinterpret_cast<HICON>(const_cast<vur_platform::icon_resource *>(icon));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // The system's arrow is the one cursor there is.
    static vur_cursor_s arrow{32512};
    if (instance == nullptr && name == IDC_ARROW) return &arrow;
    return nullptr;
}

} // extern "C"
