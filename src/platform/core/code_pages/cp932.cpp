// cp932.cpp -- CP932 <-> UTF-8 with iconv; one descriptor per direction, opened
// on first use and kept (iconv_open is costly and allocates).
#include "platform/core/code_pages/cp932.h"

#include "encoding/lead_byte.h"
#include "platform/core/core.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace vur_platform {

namespace {

pthread_mutex_t conv_mutex = PTHREAD_MUTEX_INITIALIZER;
iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);
iconv_t to_cp932 = reinterpret_cast<iconv_t>(-1);

struct conv_lock {
    termination_guard guard;
    conv_lock() { pthread_mutex_lock(&conv_mutex); }
    ~conv_lock() { pthread_mutex_unlock(&conv_mutex); }
};

bool open_once(iconv_t &cd, const char *to, const char *from) {
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open(to, from);
    return cd != reinterpret_cast<iconv_t>(-1);
}

// Converts one piece; false when it has no form in the target.
bool convert(iconv_t cd, const char *in, size_t n, std::string &out) {
    char buffer[64];
    char *src = const_cast<char *>(in);
    size_t left = n;
    std::string piece;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
        char *dst = buffer;
        size_t room = sizeof buffer;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        piece.append(buffer, size_t(dst - buffer));
        if (r == size_t(-1) && errno != E2BIG) return false;
    }
    out += piece;
    return true;
}

// The length of the CP932 character starting with byte b.
size_t cp932_length(unsigned char b) { return is_lead_byte(b) ? 2 : 1; }

size_t utf8_length(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

} // namespace

std::string cp932_to_utf8(const char *bytes, size_t count) {
    std::string out;
    conv_lock lock;
    bool ok = open_once(to_utf8, "UTF-8", "CP932");
    for (size_t i = 0; i < count;) {
        size_t n = cp932_length(static_cast<unsigned char>(bytes[i]));
        if (i + n > count) n = count - i;
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out += bytes[i];
        } else if (!ok || !convert(to_utf8, bytes + i, n, out)) {
            out += "\xEF\xBF\xBD"; // U+FFFD
        }
        i += n;
    }
    return out;
}

std::string utf8_to_cp932(const char *utf8, int *dropped) {
    std::string out;
    int lost = 0;
    if (utf8) {
        conv_lock lock;
        bool ok = open_once(to_cp932, "CP932", "UTF-8");
        size_t count = strlen(utf8);
        for (size_t i = 0; i < count;) {
            size_t n = utf8_length(static_cast<unsigned char>(utf8[i]));
            bool whole = n > 0 && i + n <= count;
            for (size_t k = 1; whole && k < n; ++k)
                if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) whole = false;
            if (!whole) {
                ++lost;
                ++i;
                continue;
            }
            if (n == 1)
                out += utf8[i];
            else if (!ok || !convert(to_cp932, utf8 + i, n, out))
                ++lost;
            i += n;
        }
    }
    if (dropped) *dropped = lost;
    return out;
}

int code_point_to_cp932(uint32_t code_point, unsigned char out[2]) {
    if (code_point < 0x80) {
        out[0] = static_cast<unsigned char>(code_point);
        return 1;
    }
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
    char utf8[4];
    size_t n;
    if (code_point < 0x800) {
        utf8[0] = char(0xC0 | code_point >> 6);
        n = 2;
    } else if (code_point < 0x10000) {
        utf8[0] = char(0xE0 | code_point >> 12);
        n = 3;
    } else {
        utf8[0] = char(0xF0 | code_point >> 18);
        n = 4;
    }
    for (size_t i = 1; i < n; ++i) utf8[i] = char(0x80 | ((code_point >> (6 * (n - 1 - i))) & 0x3F));
    std::string bytes;
    {
        conv_lock lock;
        if (!open_once(to_cp932, "CP932", "UTF-8") || !convert(to_cp932, utf8, n, bytes)) return 0;
    }
    if (bytes.empty() || bytes.size() > 2) return 0;
    memcpy(out, bytes.data(), bytes.size());
    return int(bytes.size());
}

} // namespace vur_platform
