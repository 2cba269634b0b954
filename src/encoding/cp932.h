// cp932.h -- code page 932 (Shift_JIS as Windows reads it) to and from Unicode
// code points, from the library's own table (cp932_table.inc), the same on every
// platform: text never depends on the C library's converters.  Like
// lead_byte.h it includes nothing of the project, so any layer may see it.
#pragma once

#include <cstdint>

namespace vur_encoding {

// The character of the code page 932 character `code`: a byte below 0x100, or a
// lead byte times 256 plus a trail byte.  0 when it has none (bytes 0x80, 0xA0,
// 0xFD..0xFF, unassigned pairs, a lead byte alone).
uint32_t cp932_to_code_point(unsigned code);

// The one or two code page 932 bytes of a Unicode character in out, and their
// number; 0 when it has no code page 932 form.
int code_point_to_cp932(uint32_t code_point, unsigned char out[2]);

} // namespace vur_encoding
