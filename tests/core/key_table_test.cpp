// key_table_test.cpp -- the one control-character rule both backends use, by
// virtual key and by the character the key types on its layout, so that Ctrl+^
// is 30 wherever the layout puts ^ (the headless host tests check the codes
// that reach the application on a US layout).
#include "platform/core/backend/key_table.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlCharacter, ByKeyAndByTypedCharacter) {
    const unsigned jis_caret_key = 0xDE; // the key right of minus on a Japanese keyboard
    const struct {
        const char *what;
        unsigned vk, character;
        bool ctrl;
        int expected;
    } cases[] = {
        {"Return", VK_RETURN, '\r', false, 13},
        {"Ctrl+Return", VK_RETURN, '\r', true, 10},
        {"BackSpace", VK_BACK, 8, false, 8},
        {"Ctrl+BackSpace", VK_BACK, 8, true, 127},
        {"Ctrl+Escape", VK_ESCAPE, 27, true, 27},
        {"Tab", VK_TAB, 9, false, 9},
        {"Ctrl+Tab", VK_TAB, 9, true, -1},
        {"Space", VK_SPACE, ' ', false, -1},
        {"Ctrl+Space", VK_SPACE, ' ', true, ' '},
        {"a", 'A', 'a', false, -1},
        {"Ctrl+a", 'A', 'a', true, 1},
        {"Ctrl+Shift+z", 'Z', 'Z', true, 26},
        {"Ctrl with a letter key typing Cyrillic", 'F', 0, true, 6},
        {"Ctrl+[", VK_OEM_4, '[', true, 27},
        {"Ctrl+{", VK_OEM_4, '{', true, -1},
        {"Ctrl+\\", VK_OEM_5, '\\', true, 28},
        {"Ctrl+]", VK_OEM_6, ']', true, 29},
        {"Ctrl+Shift+6 (^)", '6', '^', true, 30},
        {"Ctrl+6", '6', '6', true, -1},
        {"Ctrl+Shift+minus (_)", VK_OEM_MINUS, '_', true, 31},
        {"Ctrl+minus", VK_OEM_MINUS, '-', true, -1},
        {"Ctrl+Shift+2 (@)", '2', '@', true, 0},
        {"Ctrl+^ on a Japanese layout", jis_caret_key, '^', true, 30},
        {"Ctrl+`", 0xC0, '`', true, -1},
        {"Ctrl+F1", VK_F1, 0, true, -1},
        {"[ alone", VK_OEM_4, '[', false, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vur_platform::control_character(c.vk, c.character, c.ctrl), c.expected) << c.what;
}

} // namespace
