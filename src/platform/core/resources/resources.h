// resources.h -- the program's resources (menus and icons) and their lookup.
//
// The resources themselves are data compiled into the library from resources/
// (resources/vur.rc describes the same resources the Win32 way).  Names are
// stored upper-case and matched without regard to case, as Windows does.
#pragma once

#include "platform/core/backend.h"

#include <cstddef>
#include <cstdint>

namespace vur_platform {

struct icon_resource {
    const char *name; // upper-case
    int width;
    int height;
    const uint8_t *pixels;   // width * height palette indices, top row first
    const uint32_t *palette; // 256 entries, 0x00RRGGBB
};

// Defined in resources/.
extern const menu_resource *const menu_resources[];
extern const size_t menu_resource_count;
extern const icon_resource *const icon_resources[];
extern const size_t icon_resource_count;

// A resource by name (case-insensitive); null for an unknown name or for a
// numeric resource id (MAKEINTRESOURCEA), which the program does not have.
const menu_resource *find_menu_resource(const char *name);
const icon_resource *find_icon_resource(const char *name);

// Case-insensitive comparison of two ASCII names.
bool same_name(const char *a, const char *b);

} // namespace vur_platform
