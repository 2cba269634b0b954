// cp932.h -- conversions between code page 932 (Shift_JIS as Windows reads it)
// and UTF-8, by the library's own table (encoding/cp932.h).
//
// The layer's texts (window titles, message boxes, menus, typed characters) are
// CP932 bytes above and UTF-8 towards the display.  Bytes that do not convert
// are replaced (CP932 to UTF-8: by U+FFFD) or dropped (UTF-8 to CP932: counted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vur_platform {

std::string cp932_to_utf8(const char *bytes, size_t count);
inline std::string cp932_to_utf8(const char *text) {
    return text ? cp932_to_utf8(text, std::char_traits<char>::length(text)) : std::string();
}

// Characters with no CP932 form, and malformed UTF-8 sequences, are left out,
// or written as `replacement` when one is given; *dropped (when given) counts
// them.
std::string utf8_to_cp932(const char *utf8, int *dropped = nullptr, char replacement = '\0');

// One Unicode character in CP932: its one or two bytes in out, and their number;
// 0 when it has no CP932 form.
int code_point_to_cp932(uint32_t code_point, unsigned char out[2]);

} // namespace vur_platform
