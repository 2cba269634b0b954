// resource_table.cpp -- the program's resources, found by name through
// platform/core/resources/resources.h.
#include "platform/core/resources/resources.h"

namespace vur_platform {

extern const menu_resource vevuzaz_menu;
extern const icon_resource zuridad_icon;

const menu_resource *const menu_resources[] = {&vevuzaz_menu};
const size_t menu_resource_count = 1;
const icon_resource *const icon_resources[] = {&zuridad_icon};
const size_t icon_resource_count = 1;

} // namespace vur_platform
