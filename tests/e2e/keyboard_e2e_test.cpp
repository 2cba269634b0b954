// Keys and characters typed with real X input reach the application as the
// codes of the key table, whatever the X server's keyboard map.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace {

struct TableKey {
    const char *xname; // xdotool's name: an X key symbol
    int code;          // the code alone
};

// The key table (F10 aside: a system key), the separate keys and their keypad
// twins.
const TableKey kTable[] = {
    {"Henkan_Mode", 0x7900}, {"Muhenkan", 0x7B00}, {"Prior", 0x4900},    {"Next", 0x5100},    {"End", 0x4F00},
    {"Home", 0x4700},        {"Left", 0x4B00},     {"Up", 0x4800},       {"Right", 0x4D00},   {"Down", 0x5000},
    {"Insert", 0x5200},      {"Delete", 0x5300},   {"F1", 0x3B00},       {"F2", 0x3C00},      {"F3", 0x3D00},
    {"F4", 0x3E00},          {"F5", 0x3F00},       {"F6", 0x4000},       {"F7", 0x4100},      {"F8", 0x4200},
    {"F9", 0x4300},          {"KP_Prior", 0x4900}, {"KP_Next", 0x5100},  {"KP_End", 0x4F00},  {"KP_Home", 0x4700},
    {"KP_Left", 0x4B00},     {"KP_Up", 0x4800},    {"KP_Right", 0x4D00}, {"KP_Down", 0x5000}, {"KP_Insert", 0x5200},
    {"KP_Delete", 0x5300},
};

const int kMarker = 27; // Escape, a character that no key of the table gives: ends each batch

TEST_F(EndToEnd, EveryKeyOfTheTableWithShiftAndCtrlGivesItsCode) {
    // Keys of their own for Convert and Nonconvert where the map has none.
    e2e::map_keysyms("0xff23 0xff22");
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    struct Modifier {
        const char *prefix;
        int bits;
    } modifiers[] = {{"", 0}, {"shift+", 0x0F}, {"ctrl+", 0xF0}, {"ctrl+shift+", 0xFF}};
    for (const Modifier &m : modifiers) {
        std::string names;
        std::vector<int> expected;
        for (const TableKey &k : kTable) {
            names += std::string(" ") + m.prefix + k.xname;
            expected.push_back(k.code | m.bits);
        }
        names += " Escape";
        expected.push_back(kMarker);
        e2e::keys(names);
        EXPECT_EQ(codes_until(kMarker), expected) << "with modifier '" << m.prefix << "'";
    }
}

TEST_F(EndToEnd, ModifiersAloneF11F12F10AndAltCombinationsGiveNothing) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    // F10 opens the menu bar, which takes the keyboard until Escape closes it
    // again (the second Escape is the application's); Caps Lock twice leaves it
    // as it was.
    e2e::keys("F11 F12 Shift_L Control_L Caps_Lock Caps_Lock shift+F11 ctrl+F12 alt+Left alt+Prior alt+F1 "
              "alt+a F10 Escape Escape");
    EXPECT_EQ(codes_until(kMarker), std::vector<int>{kMarker});
}

TEST_F(EndToEnd, TypedCharactersGiveTheirCodePage932Codes) {
    // Hiragana fu and the kanji ji get keys of their own before the program
    // starts, so that its keyboard map already has them.
    e2e::map_keysyms("0x1003075 0x1005B57");
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::type_text("aZ5 ");
    e2e::keys("Return BackSpace Tab shift+Tab ctrl+a ctrl+z");
    // Two double-byte characters: hiragana fu (82 D3) and ji (8E 9A).
    e2e::type_text("\xE3\x81\xB5\xE5\xAD\x97");
    e2e::keys("Escape");
    std::vector<int> expected = {'a', 'Z', '5', ' ', 13, 8, 9, 0x0F09, 1, 26, 0x82, 0xD3, 0x8E, 0x9A, kMarker};
    EXPECT_EQ(codes_until(kMarker), expected);
}

// The keys that yield characters of their own, alone and with Shift, Ctrl and
// both, give the same codes in the window as on the headless backend (where Ctrl
// with Backspace gives 127, Ctrl with Tab nothing, Ctrl with Space 32, Ctrl with
// [ \ ] 27 to 29, Ctrl+Shift with 6 and minus 30 and 31, Ctrl+Shift+2 nothing
// and Ctrl+Shift+U 21).
TEST_F(EndToEnd, CharacterKeysWithShiftAndCtrlGiveWhatTheHeadlessBackendGives) {
    struct Key {
        const char *xname, *script_name;
    } keys[] = {{"Return", "Return"}, {"BackSpace", "BackSpace"},
                {"Tab", "Tab"},       {"Escape", "Escape"},
                {"space", "Space"},   {"a", "a"},
                {"u", "u"},           {"5", "5"},
                {"2", "2"},           {"6", "6"},
                {"minus", "-"},       {"bracketleft", "["},
                {"backslash", "\\"},  {"bracketright", "]"}};
    struct Modifier {
        const char *xprefix, *script_prefix;
    } modifiers[] = {{"", ""}, {"shift+", "Shift+"}, {"ctrl+", "Ctrl+"}, {"ctrl+shift+", "Ctrl+Shift+"}};
    const int end = 0x3B00; // F1: no character
    std::string xnames, script;
    for (const Modifier &m : modifiers) {
        for (const Key &k : keys) {
            xnames += std::string(" ") + m.xprefix + k.xname;
            script += std::string("key ") + m.script_prefix + k.script_name + "; ";
        }
    }
    // The snap waits until keyprint has taken every key.
    std::string dir = e2e::scratch_directory(), snap = dir + "/taken.png";
    e2e::Program headless = e2e::start(
        {e2e::keyprint_path()}, {"VUR_BACKEND=headless", "VUR_SCRIPT=" + script + "key F1; snap " + snap + "; close"});
    std::vector<int> expected;
    std::string line;
    while (e2e::read_line(headless, line, 10000)) {
        if (e2e::code_of(line) >= 0) expected.push_back(e2e::code_of(line));
    }
    ASSERT_EQ(e2e::wait_exit(headless, 10000), 0) << "the headless run failed";
    std::remove(snap.c_str());
    rmdir(dir.c_str());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(expected.back(), end);

    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    e2e::keys(xnames + " F1");
    EXPECT_EQ(codes_until(end), expected);
}

TEST_F(EndToEnd, AnOpenInputMethodConvertsWhatIsTypedAndTogglingClosesIt) {
    // GTK's Cyrillic transliteration is a real input method that ships with
    // GTK: it turns Latin a into Cyrillic a (CP932 84 70).
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"ime"}, {"GTK_IM_MODULE=cyrillic_translit"}));
    EXPECT_EQ(first_line, "ime 1");
    e2e::type_text("a");
    e2e::keys("Escape");
    EXPECT_EQ(codes_until(kMarker), (std::vector<int>{0x84, 0x70, kMarker}));

    std::string line;
    e2e::keys("F9");
    ASSERT_TRUE(e2e::read_line(program, line, 10000));
    EXPECT_EQ(line, "ime 0");
    e2e::type_text("a");
    e2e::keys("Escape");
    EXPECT_EQ(codes_until(kMarker), (std::vector<int>{'a', kMarker}));

    e2e::keys("F9");
    ASSERT_TRUE(e2e::read_line(program, line, 10000));
    EXPECT_EQ(line, "ime 1");
    e2e::type_text("a");
    e2e::keys("Escape");
    EXPECT_EQ(codes_until(kMarker), (std::vector<int>{0x84, 0x70, kMarker}));

    // Ctrl+Shift+U is the application's Ctrl+U, not the toolkit's Unicode
    // entry (which would swallow the keys after it); the Ctrl codes of
    // punctuation pass the open input method too.
    e2e::keys("ctrl+shift+u ctrl+u ctrl+bracketright ctrl+shift+minus");
    e2e::type_text("a");
    e2e::keys("Escape");
    EXPECT_EQ(codes_until(kMarker), (std::vector<int>{21, 21, 29, 31, 0x84, 0x70, kMarker}));
}

} // namespace
