// script_test.cpp -- the VUR_SCRIPT parser: good scripts and the steps they
// give, bad scripts and the step their error names.
#include "platform/script/script.h"

#include <gtest/gtest.h>

using vur_script::parse_script;
using vur_script::step_kind;

namespace {

TEST(Script, GoodScriptsGiveTheirSteps) {
    struct good {
        const char *text;
        std::vector<step_kind> kinds;
    };
    const good cases[] = {
        {"", {}},
        {" ; ;\n", {}},
        {"snap a.png; key Return", {step_kind::snap, step_kind::key}},
        {"snap first.png\nkey PageUp\nsnap second.png\nkey Return\n",
         {step_kind::snap, step_kind::key, step_kind::snap, step_kind::key}},
        {"key Shift+Ctrl+a;key Ctrl+Shift+F12;key Shift+Tab;key CapsLock;key 0;key z",
         {step_kind::key, step_kind::key, step_kind::key, step_kind::key, step_kind::key, step_kind::key}},
        {"text hello world; text \xE6\xBC\xA2\xE5\xAD\x97", {step_kind::text, step_kind::text}},
        {"click 10 20; press 0 0; move -5 300; release 639 239",
         {step_kind::click, step_kind::press, step_kind::move, step_kind::release}},
        {"menu 103; wait 5; close", {step_kind::menu, step_kind::wait, step_kind::close}},
        {"\tsnap  dir/with space.png  \r\n", {step_kind::snap}},
        {"expect a.png; expect dir/B.QIM; char 59; char U+3042",
         {step_kind::expect, step_kind::expect, step_kind::character, step_kind::character}},
        {"down Left; advance 3600000; up Left; down Shift; down a; advance 0",
         {step_kind::down, step_kind::advance, step_kind::up, step_kind::down, step_kind::down, step_kind::advance}},
    };
    for (const auto &c : cases) {
        auto r = parse_script(c.text);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        std::vector<step_kind> kinds;
        for (auto &s : r.steps) kinds.push_back(s.kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
    }
}

TEST(Script, StepsKeepTheirArguments) {
    auto r = parse_script(
        "snap dir/with space.png; key Ctrl+Shift+a; text  two  words ; click 3 -4; menu 65535; wait 36000");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.steps.size(), 6u);
    EXPECT_EQ(r.steps[0].argument, "dir/with space.png");
    EXPECT_EQ(r.steps[1].argument, "Ctrl+Shift+a");
    EXPECT_EQ(r.steps[2].argument, "two  words");
    EXPECT_EQ(r.steps[3].x, 3);
    EXPECT_EQ(r.steps[3].y, -4);
    EXPECT_EQ(r.steps[4].x, 65535);
    EXPECT_EQ(r.steps[5].x, 36000);
    EXPECT_EQ(r.steps[5].number, 6);
    EXPECT_EQ(r.steps[5].text, "wait 36000");
    r = parse_script("char 59;\nchar u+3042 ;char U+1F600");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.steps[0].argument, ";");
    EXPECT_EQ(r.steps[1].argument, "\xE3\x81\x82");
    EXPECT_EQ(r.steps[2].argument, "\xF0\x9F\x98\x80");
    r = parse_script("down Left; up a; advance 250");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.steps[0].x, 0x25); // the virtual key of Left
    EXPECT_EQ(r.steps[1].x, 'A');
    EXPECT_EQ(r.steps[2].x, 250);
}

TEST(Script, BadScriptsNameTheBadStep) {
    struct bad {
        const char *text;
        const char *named; // what the error must contain
    };
    const bad cases[] = {
        {"snap a.png; kex Return", "step 2 \"kex Return\""},
        {"key", "step 1 \"key\""},
        {"key Return Tab", "step 1"},
        {"key return", "unknown key name \"return\""},
        {"key A", "unknown key name \"A\""},
        {"key Alt", "unknown key name"},
        {"key Shift+Shift+a", "Shift+ given twice"},
        {"key Shift+", "unknown key name"},
        {"key F13", "unknown key name"},
        {"snap", "snap needs a file name"},
        {"text", "text needs"},
        {"text \xC3", "not valid UTF-8"},
        {"click 1", "step 1 \"click 1\""},
        {"click 1 2 3", "two whole numbers"},
        {"press x 2", "two whole numbers"},
        {"move 99999999999999 0", "two whole numbers"},
        {"menu -1", "menu needs"},
        {"menu 65536", "menu needs"},
        {"close now", "close takes nothing"},
        {"wait", "wait needs"},
        {"wait 36001", "wait needs"},
        {"wait 1.5", "wait needs"},
        {"close\n\nsnap a.png\nfly", "step 3 \"fly\""},
        {"expect", "expect needs a file name"},
        {"expect a.gif", "named .png or .qim"},
        {"expect .png", "named .png or .qim"},
        {"char", "char needs"},
        {"char 0", "char needs"},
        {"char U+D800", "char needs"},
        {"char U+110000", "char needs"},
        {"char U+", "char needs"},
        {"char 5 9", "char needs"},
        {"down", "down needs one key name"},
        {"down Shift+Left", "unknown key name \"Shift+Left\""},
        {"up CapsLock", "unknown key name"},
        {"down Alt", "unknown key name"},
        {"advance", "advance needs"},
        {"advance -1", "advance needs"},
        {"advance 3600001", "advance needs"},
    };
    for (const auto &c : cases) {
        auto r = parse_script(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_TRUE(r.steps.empty()) << c.text;
        EXPECT_NE(r.error.find(c.named), std::string::npos) << c.text << " gave: " << r.error;
    }
}

TEST(Script, AMisspeltStepOrKeyNameSuggestsTheNearestOne) {
    struct misspelt {
        const char *text;
        const char *suggested; // empty: nothing is near enough to suggest
    };
    const misspelt cases[] = {
        {"key Enter", "Return"},
        {"key Ctrl+Esc", "Ctrl+Escape"},
        {"key return", "Return"},
        {"key A", "Shift+a"},
        {"key PageUpp", "PageUp"},
        {"key Shift+Retrun", "Shift+Return"},
        {"kex Return", "key"},
        {"clik 1 2", "click"},
        {"Snap a.png", "snap"},
        {"type hello", "text"},
        {"fly", ""},
        {"key Alt", ""},
        {"key \xC3\xA9", ""},
        {"down Enter", "Return"},
        {"up Esc", "Escape"},
    };
    for (const auto &c : cases) {
        auto r = parse_script(c.text);
        ASSERT_FALSE(r.ok) << c.text;
        if (*c.suggested)
            EXPECT_NE(r.error.find(std::string("(did you mean \"") + c.suggested + "\"?)"), std::string::npos)
                << c.text << " gave: " << r.error;
        else
            EXPECT_EQ(r.error.find("did you mean"), std::string::npos) << c.text << " gave: " << r.error;
    }
}

TEST(Script, AKeyThatCannotBeHeldIsRefusedWithItsReasonOnlyWhereOneApplies) {
    struct refusal {
        const char *text;
        const char *reason; // empty: a plain unknown name, with no reason given
    };
    const refusal cases[] = {
        {"down Shift+Left", "(down takes a name without prefixes)"},
        {"down Alt", "(down takes neither Alt nor CapsLock)"},
        {"up CapsLock", "(up takes neither Alt nor CapsLock)"},
        {"down Lft", ""},
    };
    for (const auto &c : cases) {
        auto r = parse_script(c.text);
        ASSERT_FALSE(r.ok) << c.text;
        if (*c.reason)
            EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << " gave: " << r.error;
        else
            EXPECT_EQ(r.error.find(" takes "), std::string::npos) << c.text << " gave: " << r.error;
    }
}

} // namespace
