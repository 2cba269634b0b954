// regions.h -- the click-region tree's own state beside the operations of vur.h.
// It needs the host lock and nothing of the window system.
#pragma once

#include <vur.h>

extern "C" {

extern region *region_free_list;
extern region *last_hit;

} // extern "C"
