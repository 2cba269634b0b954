// vevuzaz_menu.cpp -- the menu VEVUZAZ: a menu bar with "&Program" (Restart,
// Stop, a separator, Exit) and "&Help" (About), with the command ids that the
// host's WM_COMMAND handler answers.
#include "platform/core/resources/resources.h"

namespace {

const vur_platform::menu_item program_items[] = {
    {100, "&Restart"},
    {101, "&Stop"},
    {0, nullptr},
    {102, "&Exit"},
};

const vur_platform::menu_item help_items[] = {
    {103, "&About"},
};

const vur_platform::menu_popup popups[] = {
    {"&Program", program_items, 4},
    {"&Help", help_items, 1},
};

} // namespace

namespace vur_platform {
extern const menu_resource vevuzaz_menu = {"VEVUZAZ", popups, 2};
} // namespace vur_platform
