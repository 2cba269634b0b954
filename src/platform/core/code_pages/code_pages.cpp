// code_pages.cpp -- MultiByteToWideChar (from UTF-8) and WideCharToMultiByte (to
// code page 932): the two calls through which text written in UTF-8 becomes the
// library's Shift_JIS text.  Decoding UTF-8 is done here; each character's CP932
// form comes from the library's code page 932 table (cp932.h).
#include "platform/win32.h"

#include "platform/core/code_pages/cp932.h"

#include <cstdint>
#include <cstring>

namespace {

const uint32_t replacement_character = 0xFFFD;

// Decodes the UTF-8 sequence at text[0..left): its code point, or U+FFFD for a
// malformed one, and in *used the bytes it takes.  A malformed sequence takes its
// longest start that could still have begun a character (at least one byte), so
// a truncated character is one replacement and the byte after it starts afresh;
// nothing at or beyond text[left] is read.
uint32_t decode_utf8(const unsigned char *text, size_t left, size_t *used) {
    unsigned char b = text[0];
    *used = 1;
    if (b < 0x80) return b;
    size_t length;
    uint32_t cp;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        if (b == 0xE0) low = 0xA0;  // no overlong forms
        if (b == 0xED) high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        if (b == 0xF0) low = 0x90;  // no overlong forms
        if (b == 0xF4) high = 0x8F; // nothing above U+10FFFF
    } else {
        return replacement_character; // a continuation byte, C0, C1 or F5..FF
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= left) return replacement_character;
        unsigned char c = text[i];
        unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi) return replacement_character;
        cp = cp << 6 | (c & 0x3F);
        *used = i + 1;
    }
    return cp;
}

// The text's length for a length argument: -1 counts up to and with the NUL.
template <class T>
size_t text_length(const T *text, int length) {
    if (length >= 0) return size_t(length);
    size_t n = 0;
    while (text[n]) ++n;
    return n + 1;
}

} // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT code_page, DWORD, LPCSTR text, int length, WCHAR *wide, int size) {
    if (code_page != CP_UTF8 || !text || length < -1 || size < 0 || (size > 0 && !wide)) return 0;
    // A buffer too small for the whole text is left as it was.
    if (size > 0 && MultiByteToWideChar(code_page, 0, text, length, nullptr, 0) > size) return 0;
    const unsigned char *in = reinterpret_cast<const unsigned char *>(text);
    size_t left = text_length(in, length);
    size_t needed = 0;
    WCHAR units[2];
    while (left > 0) {
        size_t used;
        uint32_t cp = decode_utf8(in, left, &used);
        in += used;
        left -= used;
        size_t n = 1;
        if (cp >= 0x10000) {
            units[0] = WCHAR(0xD800 + ((cp - 0x10000) >> 10));
            units[1] = WCHAR(0xDC00 + ((cp - 0x10000) & 0x3FF));
            n = 2;
        } else {
            units[0] = WCHAR(cp);
        }
        if (size > 0) {
            if (needed + n > size_t(size)) return 0;
            memcpy(wide + needed, units, n * sizeof(WCHAR));
        }
        needed += n;
        if (needed > 0x7FFFFFFF) return 0;
    }
    return int(needed);
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD, const WCHAR *wide, int length, LPSTR text, int size,
                               LPCSTR default_char, BOOL *used_default) {
    if (used_default) *used_default = FALSE;
    if (code_page != 932 || !wide || length < -1 || size < 0 || (size > 0 && !text)) return 0;
    // A buffer too small for the whole text is left as it was.
    if (size > 0 && WideCharToMultiByte(code_page, 0, wide, length, nullptr, 0, default_char, nullptr) > size) return 0;
    size_t left = text_length(wide, length);
    unsigned char fallback = default_char && default_char[0] ? static_cast<unsigned char>(default_char[0]) : '?';
    size_t needed = 0;
    while (left > 0) {
        uint32_t cp = wide[0];
        size_t used = 1;
        if (cp >= 0xD800 && cp <= 0xDBFF && left > 1 && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[1] - 0xDC00u);
            used = 2;
        }
        wide += used;
        left -= used;
        unsigned char bytes[2];
        int n = vur_platform::code_point_to_cp932(cp, bytes);
        if (n == 0) {
            bytes[0] = fallback;
            n = 1;
            if (used_default) *used_default = TRUE;
        }
        if (size > 0) {
            if (needed + size_t(n) > size_t(size)) return 0;
            memcpy(text + needed, bytes, size_t(n));
        }
        needed += size_t(n);
        if (needed > 0x7FFFFFFF) return 0;
    }
    return int(needed);
}

} // extern "C"
