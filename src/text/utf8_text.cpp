// utf8_text.cpp -- utf8_to_sjis: text written in UTF-8 (as Linux sources are)
// made into the library's Shift_JIS (code page 932) text, through the platform's
// two conversions (UTF-8 to UTF-16, UTF-16 to code page 932).
//
// The text goes through in pieces of at most piece_bytes, each cut where no
// character can be split, so that the work needs no allocation and a text of any
// length converts.
#include <vur.h>

#include "encoding/lead_byte.h"
#include "platform/win32.h"

#include <climits>
#include <cstring>

namespace {

const size_t piece_bytes = 256;

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How much of text[0..left) to convert next: at most piece_bytes, ending before
// a byte that cannot belong to the sequence before it (a byte that is no
// continuation byte, or the fourth continuation byte in a row, which no sequence
// takes).
size_t piece_length(const unsigned char *text, size_t left) {
    if (left <= piece_bytes) return left;
    for (size_t cut = piece_bytes; cut > 0; --cut) {
        if (!continuation(text[cut])) return cut;
        if (cut >= 3 && continuation(text[cut - 1]) && continuation(text[cut - 2]) && continuation(text[cut - 3]))
            return cut;
    }
    return piece_bytes; // not reached: among four bytes one always allows a cut
}

} // namespace

extern "C" int utf8_to_sjis(char *out, int out_size, const char *utf8) {
    size_t room = out && out_size > 0 ? size_t(out_size) - 1 : 0; // bytes left before the NUL
    size_t written = 0;
    bool full = false;
    size_t needed = 0;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(utf8 ? utf8 : "");
    size_t left = strlen(reinterpret_cast<const char *>(text));
    while (left > 0) {
        size_t n = piece_length(text, left);
        WCHAR wide[piece_bytes]; // each byte gives at most one unit
        int units =
            MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char *>(text), int(n), wide, int(piece_bytes));
        char bytes[2 * piece_bytes]; // each unit gives at most two bytes
        int count =
            units > 0 ? WideCharToMultiByte(932, 0, wide, units, bytes, int(sizeof bytes), nullptr, nullptr) : 0;
        for (int i = 0; i < count;) {
            size_t length = is_lead_byte(static_cast<unsigned char>(bytes[i])) && i + 1 < count ? 2 : 1;
            // Whole characters only: once one does not fit, nothing after it is written.
            if (!full && written + length <= room) {
                memcpy(out + written, bytes + i, length);
                written += length;
            } else {
                full = true;
            }
            needed += length;
            i += int(length);
        }
        text += n;
        left -= n;
    }
    if (out && out_size > 0) out[written] = '\0';
    return needed > size_t(INT_MAX) ? INT_MAX : int(needed);
}
