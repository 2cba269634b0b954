// utf8_text_test.cpp -- utf8_to_sjis: UTF-8 text to Shift_JIS (code page 932),
// whole characters into a buffer of the given size, the length needed returned,
// '?' for what code page 932 lacks and for malformed UTF-8.
#include <vur.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each byte becomes two hex digits and a space, so "\x82\xA0" gives "82 A0 " and a failed
// comparison prints bytes that can be read whatever the terminal's encoding.
std::string hex(const std::string &bytes) {
    std::string out;
    // Two digits, the space and the terminating 0 fill it exactly.
    char part[4];
    // The bytes are taken as unsigned: a negative char would widen to FFFFFF82 and snprintf would
    // cut it to "FFF".
    for (unsigned char b : bytes) {
        snprintf(part, sizeof part, "%02X ", b);
        out += part;
    }
    return out;
}

struct Case {
    const char *what;
    const char *utf8;
    int out_size;
    const char *expected; // what is written before the 0
    // The length of the whole conversion without the 0, even when out_size cut it short: "nothing
    // after a cut" writes "a" but needs 1 + 2 + 1 = 4.
    int needed;
};

TEST(Utf8ToSjis, TableOfCases) {
    const Case cases[] = {
        {"ASCII", "Hello, 0~\\", 64, "Hello, 0~\\", 10},
        {"empty", "", 8, "", 0},
        {"kana", "\xE3\x81\x82\xE3\x83\xB3", 8, "\x82\xA0\x83\x93", 4},             // あン
        {"kanji", "\xE6\xBC\xA2\xE5\xAD\x97", 8, "\x8A\xBF\x8E\x9A", 4},            // 漢字
        {"half-width kana", "\xEF\xBD\xB1\xEF\xBE\x9F", 8, "\xB1\xDF", 2},          // ｱﾟ
        {"full-width forms", "\xEF\xBC\xA1\xEF\xBD\x9E", 8, "\x82\x60\x81\x60", 4}, // Ａ～
        {"no CP932 form: Hangul",
         "a\xED\x95\x9C"
         "b",
         8, "a?b", 3},                                                        // 한
        {"no CP932 form: Latin with an accent", "caf\xC3\xA9", 8, "caf?", 4}, // é
        {"no CP932 form: outside the BMP", "\xF0\x9F\x98\x80!", 8, "?!", 2},  // 😀
        {"lone continuation byte", "\x80x", 8, "?x", 2},
        {"byte never in UTF-8", "\xFF\xFE", 8, "??", 2},
        {"overlong NUL", "\xC0\x80", 8, "??", 2},
        {"overlong three-byte form", "\xE0\x80\xAF", 8, "???", 3},
        {"UTF-8 surrogate", "\xED\xA0\x80", 8, "???", 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 8, "????", 4},
        {"truncated at the end", "a\xE3\x81", 8, "a?", 2},
        {"truncated four-byte at the end", "\xF0\x9F\x98", 8, "?", 1},
        {"truncated before ASCII", "\xE3\x81z", 8, "?z", 2},
        {"truncated before a character", "\xE3\xE3\x81\x82", 8, "?\x82\xA0", 3},
        {"exact fit", "a\xE3\x81\x82", 4, "a\x82\xA0", 3},
        {"double-byte character does not fit", "a\xE3\x81\x82", 3, "a", 3},
        {"nothing after a cut",
         "a\xE3\x81\x82"
         "b",
         3, "a", 4},
        {"room for the 0 only", "abc", 1, "", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Four '#' bytes lie past the size the converter is told, so a write beyond out_size shows
        // up in the last loop.
        std::vector<char> buffer(size_t(c.out_size) + 4, '#');
        int needed = utf8_to_sjis(buffer.data(), c.out_size, c.utf8);
        EXPECT_EQ(needed, c.needed);
        // Reads up to the first 0, so the text has to be terminated even when it was cut.
        std::string written(buffer.data());
        EXPECT_EQ(hex(written), hex(c.expected));
        for (size_t i = size_t(c.out_size); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
}

// A size of 0 or less only measures: the three-byte kana and z need 2 + 1 = 3, and out keeps its
// '#'. A null text counts as an empty one, so with room its 0 is still written.
TEST(Utf8ToSjis, NoBufferGivesTheLengthAndNoneIsEmpty) {
    EXPECT_EQ(utf8_to_sjis(nullptr, 0, "\xE3\x81\x82z"), 3);
    char out[4] = "###";
    EXPECT_EQ(utf8_to_sjis(out, 0, "abc"), 3);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(utf8_to_sjis(out, -5, "abc"), 3);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(utf8_to_sjis(out, sizeof out, nullptr), 0);
    EXPECT_EQ(out[0], '\0');
}

// A text longer than the pieces it goes through in: characters, malformed
// runs and truncated characters at every offset convert as they do alone.
TEST(Utf8ToSjis, LongTextsConvertAsTheirParts) {
    const struct {
        const char *unit, *sjis;
    } units[] = {
        {"\xE3\x81\x82", "\x82\xA0"},
        {"\xF0\x9F\x98\x80", "?"},
        {"\x80\x80\x80\x80\x80", "?????"},
        {"\xE3\x81", "?"},
        {"x", "x"},
        {"\xEF\xBD\xB1", "\xB1"},
    };
    std::string utf8, expected;
    for (int i = 0; i < 700; ++i) {
        utf8 += units[i % 6].unit;
        expected += units[i % 6].sjis;
        // 7 shares no factor with the 6 units, so the extra y comes after each unit in turn (i =
        // 0, 7, 14 follow units 0, 1, 2) and shifts the offsets of all that comes later. The whole
        // text is about 2200 bytes.
        if (i % 7 == 0) {
            utf8 += "y";
            expected += "y";
        }
    }
    // One more byte for the terminating 0, which the returned length leaves out.
    std::vector<char> out(expected.size() + 1);
    EXPECT_EQ(utf8_to_sjis(out.data(), int(out.size()), utf8.c_str()), int(expected.size()));
    EXPECT_EQ(std::string(out.data()), expected);
}

} // namespace
