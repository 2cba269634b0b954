// target_visit.h -- a raster made current for the length of one operation (a
// block transfer into a given destination, a text window's drawing), with the
// caller's target current again at its end.  The visit goes through the target
// stack while it has room; with the stack full the raster is made current
// directly and the caller's target put back by hand, so the stack is never
// overrun and the caller never loses its target.
#pragma once

#include "vur.h"

namespace vur_raster {

struct target_visit {
    raster *caller; // the target current before the visit
    bool pushed;    // saved on the target stack (false: the stack was full)
};

inline target_visit begin_target_visit(raster *r) {
    target_visit v{draw_target, target_stack.count >= 0 && target_stack.count < TARGET_STACK_DEPTH};
    if (v.pushed)
        push_target(r);
    else
        draw_target = r;
    return v;
}

inline void end_target_visit(const target_visit &v) {
    if (v.pushed)
        pop_target();
    else
        draw_target = v.caller;
}

} // namespace vur_raster
