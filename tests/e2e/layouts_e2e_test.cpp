// Dead keys and the keyboard layouts of other countries, with GTK's plain input
// method: a key that types no character after a dead key arrives as without it,
// a dead key then Space gives the accent (in code page 932 where it has one),
// and a letter with no code page 932 form arrives as '?', as utf8_to_sjis
// converts it.  The layout is set with setxkbmap under X, and on Wayland given
// to the tests' keyboard as its keymap.
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace {

struct LayoutCase {
    const char *name;
    const char *layout; // setxkbmap's, under X
    const char *keys;   // xdotool's key names
    std::vector<int> codes;
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

const int kMarker = 27; // Escape ends each case

class Layout : public EndToEnd, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void TearDown() override {
        EndToEnd::TearDown();
        if (layout_set) e2e::keyboard_layout("us");
    }
    bool layout_set = false;
};

TEST_P(Layout, KeysAfterDeadKeysAndLettersBeyondCodePage932ArriveAsOnWindows) {
    const LayoutCase &c = GetParam();
    if (!e2e::on_wayland() && e2e::shell("command -v setxkbmap").empty())
        GTEST_SKIP() << "setxkbmap is missing (Debian package x11-xkb-utils)";
    ASSERT_TRUE(layout_set = e2e::keyboard_layout(c.layout)) << "layout " << c.layout;
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::keys(std::string(c.keys) + " Escape");
    std::vector<int> expected = c.codes;
    expected.push_back(kMarker);
    EXPECT_EQ(codes_until(kMarker), expected) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    DeadKeysAndLayouts, Layout,
    ::testing::Values(
        // The special key arrives; the dead key still waits for its letter (é: '?').
        LayoutCase{"GermanDeadAcuteThenF9", "de", "dead_acute F9 e", {0x4300, '?'}},
        LayoutCase{"GermanDeadAcuteThenLeft", "de", "dead_acute Left space", {0x4B00, 0x81, 0x4C}},
        LayoutCase{"GermanDeadCircumflexThenReturn", "de", "dead_circumflex Return a", {13, '?'}},
        LayoutCase{"GermanDeadAcuteThenSpace", "de", "dead_acute space", {0x81, 0x4C}},
        LayoutCase{"GermanDeadCircumflexThenSpace", "de", "dead_circumflex space", {'^'}},
        LayoutCase{"GermanDeadGraveThenSpace", "de", "dead_grave space", {'`'}},
        LayoutCase{
            "GermanLetters", "de", "adiaeresis odiaeresis udiaeresis ssharp z y", {'?', '?', '?', '?', 'z', 'y'}},
        LayoutCase{"FrenchLetters",
                   "fr",
                   "eacute egrave agrave ccedilla ugrave twosuperior a q",
                   {'?', '?', '?', '?', '?', '?', 'a', 'q'}},
        LayoutCase{"FrenchDeadDiaeresisThenSpace", "fr", "dead_diaeresis space", {0x81, 0x4E}},
        LayoutCase{"FrenchDeadCircumflexThenE", "fr", "dead_circumflex e", {'?'}},
        LayoutCase{"JapaneseKeys", "jp", "at quotedbl Henkan_Mode Muhenkan", {'@', '"', 0x7900, 0x7B00}}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

} // namespace
