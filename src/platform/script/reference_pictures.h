// reference_pictures.h -- the expect step's pictures: reading a reference (a PNG
// file as snap writes it, or a raster file), comparing it with what the window
// shows, and the actual and difference pictures written beside it.
#pragma once

#include "platform/headless/headless.h"

#include <string>

namespace vur_script {

// A regular file holding a PNG picture or a raster file ("#QIM", chosen by its
// first bytes; raster pixel v reads as the grey 255 - 85 v).  false with *error
// naming the file; *missing is set when there is no such file.
bool read_reference(const std::string &path, vur_headless::picture *p, bool *missing, std::string *error);
// Writes `p` whole as `path`: a raster file when the name ends in .qim (any
// letter case; each pixel the nearest of the four greys), otherwise PNG.
bool write_reference(const std::string &path, const vur_headless::picture &p, std::string *error);

struct difference {
    long pixels = 0;                      // how many differ (every pixel when the sizes differ)
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // their bounding box, inclusive
};
difference compare_pictures(const vur_headless::picture &actual, const vur_headless::picture &reference);

// The actual picture with every differing pixel red and the rest dimmed
// towards white, so that the differences stand out.
vur_headless::picture difference_picture(const vur_headless::picture &actual, const vur_headless::picture &reference);

// "dir/name.png" gives "dir/name.actual.png" and "dir/name.diff.png" (the
// actual picture keeps the reference's kind; the difference is always PNG).
std::string actual_name(const std::string &reference);
std::string difference_name(const std::string &reference);

} // namespace vur_script
