// cp932.cpp -- CP932 <-> UTF-8 through the library's own code page 932 table
// (encoding/cp932.h): no converter of the C library, no lock.
#include "platform/core/code_pages/cp932.h"

#include "encoding/cp932.h"
#include "encoding/lead_byte.h"

#include <cstring>

namespace vur_platform {

namespace {

void append_utf8(uint32_t cp, std::string &out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The character that starts at s (at most `left` bytes), and its length in n.
// 0 for a malformed sequence: a sequence cut off or a stray continuation byte
// (n 1), a whole sequence of an overlong form, a surrogate or beyond U+10FFFF
// (n its length).
uint32_t read_utf8(const unsigned char *s, size_t left, size_t &n) {
    n = 1;
    const unsigned b = s[0];
    if (b < 0x80) return b;
    size_t length;
    uint32_t cp, least;
    if ((b & 0xE0) == 0xC0) {
        length = 2, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, cp = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (length > left) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (s[k] & 0x3F);
    }
    n = length;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return cp;
}

} // namespace

std::string cp932_to_utf8(const char *bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count;) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        unsigned code = b;
        size_t n = 1;
        if (is_lead_byte(b) && i + 1 < count) {
            code = unsigned(b) << 8 | static_cast<unsigned char>(bytes[i + 1]);
            n = 2;
        }
        const uint32_t cp = vur_encoding::cp932_to_code_point(code);
        if (cp || code == 0)
            append_utf8(cp, out);
        else
            out += "\xEF\xBF\xBD"; // U+FFFD
        i += n;
    }
    return out;
}

std::string utf8_to_cp932(const char *utf8, int *dropped, char replacement) {
    std::string out;
    int lost = 0;
    if (utf8) {
        const auto *s = reinterpret_cast<const unsigned char *>(utf8);
        const size_t count = strlen(utf8);
        for (size_t i = 0; i < count;) {
            size_t n;
            const uint32_t cp = read_utf8(s + i, count - i, n);
            unsigned char bytes[2];
            const int length = cp ? vur_encoding::code_point_to_cp932(cp, bytes) : 0;
            if (length) {
                out.append(reinterpret_cast<const char *>(bytes), size_t(length));
            } else {
                ++lost;
                if (replacement) out += replacement;
            }
            i += n;
        }
    }
    if (dropped) *dropped = lost;
    return out;
}

int code_point_to_cp932(uint32_t code_point, unsigned char out[2]) {
    return vur_encoding::code_point_to_cp932(code_point, out);
}

} // namespace vur_platform
