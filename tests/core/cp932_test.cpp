// cp932_test.cpp -- the library's own code page 932 table, which every platform
// converts text with: the characters where Windows' code page 932 differs from
// plain Shift_JIS, the NEC and IBM duplicates, and that every character the table
// decodes encodes back to a code of the same character.
#include "encoding/cp932.h"
#include "platform/core/code_pages/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vur_encoding::code_point_to_cp932;
using vur_encoding::cp932_to_code_point;

unsigned encoded(uint32_t code_point) {
    unsigned char bytes[2];
    const int n = code_point_to_cp932(code_point, bytes);
    return n == 0 ? 0 : n == 1 ? bytes[0] : unsigned(bytes[0]) << 8 | bytes[1];
}

TEST(Cp932Table, CharactersOfCodePage932RoundTrip) {
    const struct {
        const char *what;
        unsigned code;
        uint32_t code_point;
    } cases[] = {
        {"circled one (NEC row 13)", 0x8740, 0x2460},
        {"the ladder-form taka (IBM extension)", 0xFBFC, 0x9AD9},
        {"fullwidth tilde, not the wave dash", 0x8160, 0xFF5E},
        {"fullwidth not sign", 0x81CA, 0xFFE2},
        {"fullwidth hyphen-minus, not the minus sign", 0x817C, 0xFF0D},
        {"hiragana a", 0x82A0, 0x3042},
        {"halfwidth katakana a", 0xB1, 0xFF71},
        {"ASCII backslash stays", 0x5C, 0x5C},
        {"the first user-defined character", 0xF040, 0xE000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cp932_to_code_point(c.code), c.code_point);
        EXPECT_EQ(encoded(c.code_point), c.code);
    }
}

TEST(Cp932Table, DuplicatesAndGapsAnswerAsWindowsDoes) {
    // Pairs that decode to a character another pair also has encode to one choice.
    EXPECT_EQ(cp932_to_code_point(0xED40), 0x7E8Au) << "NEC-selected IBM extension";
    EXPECT_EQ(encoded(0x7E8A), 0xFA5Cu) << "the IBM extension's code";
    EXPECT_EQ(cp932_to_code_point(0x8790), 0x2252u);
    EXPECT_EQ(encoded(0x2252), 0x81E0u) << "the JIS code before the NEC row";
    EXPECT_EQ(encoded(0x301C), 0x8160u) << "the wave dash too is written as 0x8160";
    for (unsigned none : {0x80u, 0xA0u, 0xFDu, 0xFFu, 0x81u, 0x8540u, 0x817Fu, 0x10000u})
        EXPECT_EQ(cp932_to_code_point(none), 0u) << std::hex << none;
    for (uint32_t none : {0xD55Cu, 0x1F600u, 0xD800u}) EXPECT_EQ(encoded(none), 0u) << std::hex << none;
}

TEST(Cp932Table, EveryDecodedCharacterEncodesBackToItself) {
    int decoded = 0;
    for (unsigned code = 0x80; code <= 0xFCFC; ++code) {
        if (code > 0xFF && (code & 0xFF) < 0x40) continue;
        const uint32_t cp = cp932_to_code_point(code);
        if (cp == 0) continue;
        ++decoded;
        const unsigned back = encoded(cp);
        ASSERT_NE(back, 0u) << std::hex << code;
        ASSERT_EQ(cp932_to_code_point(back), cp) << std::hex << code;
    }
    EXPECT_GT(decoded, 9000) << "the table lost most of its characters";
}

TEST(Cp932Text, Utf8AndCodePage932ConvertBothWays) {
    const std::string utf8 = "a\xE2\x91\xA0\xE9\xAB\x99\xEF\xBD\x9E\xEF\xBF\xA2\xEF\xBC\x8D"; // a①髙～￢－
    const std::string cp932 = "a\x87\x40\xFB\xFC\x81\x60\x81\xCA\x81\x7C";
    int dropped = -1;
    EXPECT_EQ(vur_platform::utf8_to_cp932(utf8.c_str(), &dropped), cp932);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(vur_platform::cp932_to_utf8(cp932.c_str()), utf8);

    // Malformed UTF-8 (an overlong form, a surrogate, a cut-off character) and a
    // character with no code page 932 form are counted and left out.
    EXPECT_EQ(vur_platform::utf8_to_cp932("x\xC0\xAFy\xED\xA0\x80z\xED\x95\x9C\xE3\x81", &dropped), "xyz");
    EXPECT_EQ(dropped, 5) << "one for each whole sequence, one for each byte of a cut-off one";
    // Bytes with no character, and a lead byte at the end, become U+FFFD.
    EXPECT_EQ(vur_platform::cp932_to_utf8("\x80q\x85\x40\x82"), "\xEF\xBF\xBDq\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
