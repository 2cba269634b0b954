// code_pages_test.cpp -- the layer's MultiByteToWideChar (UTF-8 to UTF-16) and
// WideCharToMultiByte (UTF-16 to code page 932): lengths with and without the
// NUL, the size query, a buffer too small, replacements and bad arguments.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Malformed input becomes one U+FFFD for each broken piece, not for each byte: in C0 80 E3 81 the
// C0 and the 80 count alone and the cut-off E3 81 counts once, which makes three units from four
// bytes.
TEST(MultiByteToWideChar, Utf8BecomesUtf16) {
    const struct {
        const char *what;
        const char *utf8;
        int length;
        std::vector<WCHAR> wide;
    } cases[] = {
        {"ASCII", "ab", 2, {'a', 'b'}},
        {"with its NUL", "ab", -1, {'a', 'b', 0}},
        {"kana", "\xE3\x81\x82", 3, {0x3042}},
        {"a surrogate pair", "\xF0\x9F\x98\x80", 4, {0xD83D, 0xDE00}},
        {"malformed: one U+FFFD each", "\xC0\x80\xE3\x81", 4, {0xFFFD, 0xFFFD, 0xFFFD}},
        {"the length ends the text", "\xE3\x81\x82", 2, {0xFFFD}},
        {"nothing", "", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.utf8, c.length, nullptr, 0), int(c.wide.size()));
        // One unit more room than the text needs, so a call that returned the buffer's size
        // instead of the units written would fail.
        std::vector<WCHAR> out(c.wide.size() + 1, 0x2323);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.utf8, c.length, out.data(), int(out.size())), int(c.wide.size()));
        out.pop_back();
        EXPECT_EQ(out, c.wide);
    }
}

TEST(WideCharToMultiByte, Utf16BecomesCodePage932) {
    const struct {
        const char *what;
        std::vector<WCHAR> wide;
        int length; // -2: the vector's size
        const char *default_char;
        std::string bytes;
        bool used_default;
    } cases[] = {
        {"ASCII and kana", {'a', 0x3042, 0xFF71}, -2, nullptr, "a\x82\xA0\xB1", false},
        {"with its NUL", {'a', 0}, -1, nullptr, std::string("a\0", 2), false},
        {"no CP932 form", {0xD55C}, -2, nullptr, "?", true},
        {"a pair is one character", {0xD83D, 0xDE00}, -2, nullptr, "?", true},
        {"lone surrogates", {0xDE00, 'x', 0xD83D}, -2, nullptr, "?x?", true},
        {"a default character of its own", {0xD55C}, -2, "*", "*", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // -2 belongs to this table alone and is replaced here; -1 goes through to the call, which
        // then reads up to the NUL and counts it.
        int length = c.length == -2 ? int(c.wide.size()) : c.length;
        // 2 is neither TRUE nor FALSE, so the comparison below fails unless the calls set the
        // flag, also when no character was replaced.
        BOOL used = 2;
        EXPECT_EQ(WideCharToMultiByte(932, 0, c.wide.data(), length, nullptr, 0, c.default_char, &used),
                  int(c.bytes.size()));
        // The extra '#' must survive: "ASCII and kana" makes four bytes in a buffer of five, and a
        // NUL added after them would overwrite it.
        std::string out(c.bytes.size() + 1, '#');
        EXPECT_EQ(WideCharToMultiByte(932, 0, c.wide.data(), length, &out[0], int(out.size()), c.default_char, &used),
                  int(c.bytes.size()));
        EXPECT_EQ(used, c.used_default ? TRUE : FALSE);
        EXPECT_EQ(out, c.bytes + "#");
    }
}

TEST(CodePages, ABufferTooSmallOrABadArgumentWritesNothing) {
    WCHAR wide[2] = {0x2323, 0x2323};
    // Three units are needed and two offered; writing the first before failing would overwrite the
    // 0x2323 mark.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(wide[0], 0x2323);
    EXPECT_EQ(MultiByteToWideChar(932, 0, "abc", 3, wide, 2), 0) << "only UTF-8 is read";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", -2, wide, 2), 0);

    const WCHAR kana[2] = {0x3042, 0x3044};
    // The two kana need four bytes and three are offered. The '#' marks would show a first
    // character written before the room ran out.
    char bytes[4] = "###";
    EXPECT_EQ(WideCharToMultiByte(932, 0, kana, 2, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(bytes), "###");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kana, 2, bytes, 3, nullptr, nullptr), 0) << "only 932 is written";
    EXPECT_EQ(WideCharToMultiByte(932, 0, nullptr, 2, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(932, 0, kana, 2, bytes, -1, nullptr, nullptr), 0);
}

} // namespace
