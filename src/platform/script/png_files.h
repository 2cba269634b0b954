// png_files.h -- pictures of the client area as PNG files (8-bit RGB), for the
// snap step, reference pictures and tests that compare pictures.  On failure the
// message says why.
#pragma once

#include "platform/headless/headless.h"

#include <string>

namespace vur_script {

// Written whole (whole_files.h): complete or absent.
bool write_png(const vur_headless::picture &p, const std::string &path, std::string *error = nullptr);
bool read_png(const std::string &path, vur_headless::picture *p, std::string *error = nullptr);

} // namespace vur_script
