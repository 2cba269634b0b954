// recording_test.cpp -- what a recording writes for each kind of input event,
// and that every recording parses as a script.
#include "platform/core/backend/key_table.h"
#include "platform/script/recording.h"
#include "platform/script/script.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using vur_platform::key_event;
using vur_platform::pointer_kind;
using vur_script::script_recording;

// A key press as the GTK backend reports it: control characters in chars, a
// printable key's character not (it comes as typed text).
key_event key(unsigned vk, bool shift = false, bool ctrl = false, int chr = -1, bool alt = false) {
    key_event k{};
    k.vk = vk;
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    if (chr >= 0) {
        k.chars[0] = static_cast<unsigned char>(chr);
        k.char_count = 1;
    }
    return k;
}

using event = std::function<std::string(script_recording &)>;
event press_key(key_event k) {
    return [k](script_recording &r) { return r.key_down(k); };
}
event type(const char *utf8) {
    return [utf8](script_recording &r) { return r.typed(utf8); };
}
event pointer(pointer_kind kind, int x, int y) {
    return [=](script_recording &r) { return r.pointer(kind, x, y); };
}

TEST(Recording, EachEventBecomesTheStepThatReplaysIt) {
    struct recorded {
        const char *what;
        std::vector<event> events;
        const char *script;
    };
    const recorded cases[] = {
        {"typing, coalesced and ended by a key",
         {press_key(key('H', true)), type("H"), type("i "), type("\xE3\x81\x82"),
          press_key(key(VK_RETURN, false, false, 13))},
         "text Hi \xE3\x81\x82\nkey Return\n"},
        {"blanks at the edges and a semicolon",
         {type(" a "), type(";"), type("b"), press_key(key(VK_LEFT))},
         "char U+0020\ntext a\nchar U+0020\nchar U+003B\ntext b\nkey Left\n"},
        {"special keys and control characters with their prefixes",
         {press_key(key(VK_LEFT, true, true)), press_key(key(VK_TAB, true, false, 9)),
          press_key(key('C', false, true, 3)), press_key(key(VK_F1))},
         "key Ctrl+Shift+Left\nkey Shift+Tab\nkey Ctrl+c\nkey F1\n"},
        {"keys that give nothing",
         {press_key(key(VK_SHIFT, true)), press_key(key(VK_CONTROL, false, true)),
          press_key(key('P', false, false, -1, true)), press_key(key(VK_F10)), press_key(key(VK_CAPITAL)),
          press_key(key(0xE5)), press_key(key(VK_NUMPAD0 + 5)), press_key(key(VK_CLEAR))},
         ""},
        {"Ctrl with punctuation keys",
         {press_key(key(VK_OEM_4, false, true, 27)), press_key(key('6', true, true, 30)),
          press_key(key(VK_OEM_MINUS, true, true, 31))},
         "key Ctrl+[\nkey Ctrl+Shift+6\nkey Ctrl+Shift+-\n"},
        {"a drag, and moves without the button left out",
         {pointer(pointer_kind::move, 1, 1), pointer(pointer_kind::press, 10, 20), pointer(pointer_kind::move, 11, 20),
          pointer(pointer_kind::move, 11, 20), pointer(pointer_kind::release, 12, 21),
          pointer(pointer_kind::move, 50, 50)},
         "press 10 20\nmove 11 20\nmove 11 20\nrelease 12 21\n"},
        {"menu and close end the text",
         {type("x"), [](script_recording &r) { return r.menu(103); }, type("y"),
          [](script_recording &r) { return r.close(); }},
         "text x\nmenu 103\ntext y\nclose\n"},
    };
    for (const auto &c : cases) {
        script_recording r;
        std::string out;
        for (const auto &e : c.events) out += e(r);
        out += r.end_text();
        EXPECT_EQ(out, c.script) << c.what;
        auto parsed = vur_script::parse_script(out);
        EXPECT_TRUE(parsed.ok) << c.what << ": " << parsed.error;
    }
}

TEST(Recording, AnOpenTextStepIsAWholeStepAtEveryMoment) {
    // What a crash leaves: the file as written so far parses and holds the text.
    script_recording r;
    std::string out = r.typed("ab");
    out += r.typed("c");
    EXPECT_EQ(out, "text abc");
    auto parsed = vur_script::parse_script(out);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.steps.at(0).argument, "abc");
}

} // namespace
