// cp932.cpp -- code page 932 through the table of cp932_table.inc: single bytes
// and lead/trail pairs index arrays; the way back is a binary search of the
// characters in code point order.
#include "encoding/cp932.h"

#include "encoding/lead_byte.h"

#include <cstddef>

namespace vur_encoding {

namespace {

#include "encoding/cp932_table.inc"

constexpr int trail_count = 188; // 0x40..0x7E, 0x80..0xFC

int lead_index(unsigned lead) { return lead <= 0x9F ? int(lead - 0x81) : int(lead - 0xE0 + 31); }

int trail_index(unsigned trail) {
    if (trail >= 0x40 && trail <= 0x7E) return int(trail - 0x40);
    if (trail >= 0x80 && trail <= 0xFC) return int(trail - 0x80 + 63);
    return -1;
}

} // namespace

uint32_t cp932_to_code_point(unsigned code) {
    if (code < 0x80) return code;
    if (code < 0x100) return single_byte_chars[code - 0x80];
    if (code > 0xFFFF) return 0;
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (!is_lead_byte((unsigned char)lead)) return 0;
    const int t = trail_index(trail);
    return t < 0 ? 0 : double_byte_chars[lead_index(lead) * trail_count + t];
}

int code_point_to_cp932(uint32_t code_point, unsigned char out[2]) {
    if (code_point < 0x80) {
        out[0] = (unsigned char)code_point;
        return 1;
    }
    if (code_point > 0xFFFF) return 0;
    // encoded_chars holds pairs (character, bytes); search the characters.
    const size_t pairs = sizeof encoded_chars / sizeof encoded_chars[0] / 2;
    size_t low = 0, high = pairs;
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (encoded_chars[2 * mid] < code_point)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == pairs || encoded_chars[2 * low] != code_point) return 0;
    const unsigned bytes = encoded_chars[2 * low + 1];
    if (bytes < 0x100) {
        out[0] = (unsigned char)bytes;
        return 1;
    }
    out[0] = (unsigned char)(bytes >> 8);
    out[1] = (unsigned char)(bytes & 0xFF);
    return 2;
}

} // namespace vur_encoding
