// The GTK backend's pure pieces, without a display: the key value table, the
// menu mnemonics, VUR_ZOOM, the mapping of pointer positions to screen pixels and
// the kinds of input method module.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/backend/key_table.h"
#include "platform/gtk/im_server.h"
#include "platform/gtk/key_map.h"
#include "platform/gtk/menu_text.h"
#include "platform/gtk/zoom.h"
#include "platform/win32.h"

namespace {

using vur_gtk::identify_key;

// Checks the GTK backend's plain functions against tables of inputs and expected results: key
// identities, dead keys, menu text, zoom and placement, copying of picture parts, and input method
// kinds. No window or display is opened and the tests share no state, so they can run in any
// order. Tests with a table loop over its rows and usually put the input into the failure message,
// which tells the failing row. The two copying tests instead compute what each pixel of the target
// must be, including those that have to stay as they were.
struct Twin {
    unsigned separate, keypad;
};

TEST(GtkKeyMap, KeypadTwinsGiveTheSeparateKeysVirtualKeyAndScanCode) {
    const Twin twins[] = {{GDK_KEY_Page_Up, GDK_KEY_KP_Page_Up}, {GDK_KEY_Page_Down, GDK_KEY_KP_Page_Down},
                          {GDK_KEY_End, GDK_KEY_KP_End},         {GDK_KEY_Home, GDK_KEY_KP_Home},
                          {GDK_KEY_Left, GDK_KEY_KP_Left},       {GDK_KEY_Up, GDK_KEY_KP_Up},
                          {GDK_KEY_Right, GDK_KEY_KP_Right},     {GDK_KEY_Down, GDK_KEY_KP_Down},
                          {GDK_KEY_Insert, GDK_KEY_KP_Insert},   {GDK_KEY_Delete, GDK_KEY_KP_Delete}};
    for (const Twin &t : twins) {
        vur_gtk::KeyIdentity a = identify_key(t.separate), b = identify_key(t.keypad);
        // Comes before the comparisons because two unknown keys, both with virtual key 0, would
        // otherwise pass as equal.
        EXPECT_NE(a.vk, 0u) << std::hex << t.separate;
        EXPECT_EQ(a.vk, b.vk) << std::hex << t.keypad;
        EXPECT_EQ(a.scan, b.scan) << std::hex << t.keypad;
        // The extended flag is all that still tells the two apart: set for the separate key, clear
        // for its keypad twin.
        EXPECT_TRUE(a.extended);
        EXPECT_FALSE(b.extended);
    }
}

// Every key the map knows is a key of the layer's table, which gives the scan
// code: the separate keys have the codes the headless backend gives them.
TEST(GtkKeyMap, KnownKeysAreKeysOfTheLayersTable) {
    // Keypad twins are left out on purpose. The lookup below gets the virtual key alone, which a
    // twin shares with its separate key, so one table entry could not match the extended flag of
    // both.
    const unsigned keyvals[] = {
        GDK_KEY_Henkan,    GDK_KEY_Muhenkan, GDK_KEY_Page_Up,   GDK_KEY_Page_Down, GDK_KEY_End,     GDK_KEY_Home,
        GDK_KEY_Left,      GDK_KEY_Up,       GDK_KEY_Right,     GDK_KEY_Down,      GDK_KEY_Insert,  GDK_KEY_Delete,
        GDK_KEY_F1,        GDK_KEY_F5,       GDK_KEY_F10,       GDK_KEY_F11,       GDK_KEY_F12,     GDK_KEY_Return,
        GDK_KEY_Tab,       GDK_KEY_Escape,   GDK_KEY_BackSpace, GDK_KEY_space,     GDK_KEY_Shift_L, GDK_KEY_Control_L,
        GDK_KEY_Caps_Lock, GDK_KEY_a,        GDK_KEY_Z,         GDK_KEY_0,         GDK_KEY_9};
    for (unsigned kv : keyvals) {
        vur_gtk::KeyIdentity id = identify_key(kv);
        const vur_platform::key_info *info = vur_platform::find_key_by_vk(id.vk);
        // An ASSERT and not an EXPECT, because the next lines read through the pointer.
        ASSERT_NE(info, nullptr) << "key value " << std::hex << kv << " vk " << id.vk;
        EXPECT_EQ(info->scan, id.scan) << info->name;
        EXPECT_EQ(info->extended, id.extended) << info->name;
    }
}

TEST(GtkKeyMap, LettersIgnoreCaseAndUnknownKeysHaveNoVirtualKey) {
    EXPECT_EQ(identify_key(GDK_KEY_q).vk, 'Q');
    EXPECT_EQ(identify_key(GDK_KEY_Q).scan, identify_key(GDK_KEY_q).scan);
    // GDK reports Shift+Tab as ISO_Left_Tab, which therefore has to count as Tab.
    EXPECT_EQ(identify_key(GDK_KEY_ISO_Left_Tab).vk, identify_key(GDK_KEY_Tab).vk);
    // GDK writes characters without a key value of their own as 0x1000000 plus the code point,
    // here U+3075. Such a key has no virtual key, which shows as 0.
    EXPECT_EQ(identify_key(0x1003075 /* hiragana fu */).vk, 0u);
    EXPECT_EQ(identify_key(GDK_KEY_VoidSymbol).vk, 0u);
}

// The two flags are Shift and Num Lock. The digit turns into its navigation key just for Shift
// held with Num Lock off: 4 gives Left, 9 gives Page Up, the decimal key gives Delete. Without
// Shift, with Num Lock on, or for a key off the keypad, the value comes back unchanged.
TEST(GtkKeyMap, ShiftWithAKeypadDigitAndNumLockOffIsTheNavigationKey) {
    EXPECT_EQ(vur_gtk::keypad_navigation_twin(GDK_KEY_KP_4, true, false), unsigned(GDK_KEY_KP_Left));
    EXPECT_EQ(vur_gtk::keypad_navigation_twin(GDK_KEY_KP_9, true, false), unsigned(GDK_KEY_KP_Page_Up));
    EXPECT_EQ(vur_gtk::keypad_navigation_twin(GDK_KEY_KP_Decimal, true, false), unsigned(GDK_KEY_KP_Delete));
    EXPECT_EQ(vur_gtk::keypad_navigation_twin(GDK_KEY_KP_4, false, false), unsigned(GDK_KEY_KP_4));
    EXPECT_EQ(vur_gtk::keypad_navigation_twin(GDK_KEY_KP_4, true, true), unsigned(GDK_KEY_KP_4));
    EXPECT_EQ(vur_gtk::keypad_navigation_twin(GDK_KEY_a, true, false), unsigned(GDK_KEY_a));
}

TEST(GtkKeyMap, PunctuationKeysAndTabAndEnterTwins) {
    struct Case {
        unsigned keyval, vk;
    } cases[] = {
        {GDK_KEY_bracketleft, VK_OEM_4}, {GDK_KEY_backslash, VK_OEM_5},  {GDK_KEY_bracketright, VK_OEM_6},
        {GDK_KEY_minus, VK_OEM_MINUS},   {GDK_KEY_ISO_Left_Tab, VK_TAB}, {GDK_KEY_KP_Tab, VK_TAB},
        {GDK_KEY_KP_Enter, VK_RETURN},
    };
    for (const Case &c : cases) {
        vur_gtk::KeyIdentity id = identify_key(c.keyval);
        EXPECT_EQ(id.vk, c.vk) << std::hex << c.keyval;
        EXPECT_NE(id.scan, 0u) << std::hex << c.keyval;
    }
    // Keypad Enter shares VK_RETURN with the main key and is the extended one, the reverse of the
    // navigation keys, where the keypad side has the flag clear.
    EXPECT_TRUE(identify_key(GDK_KEY_KP_Enter).extended);
}

// An accent of 0 does not mean that a key is not dead: dead_belowdot and Multi_key are dead and
// have none. Code must ask is_dead_key for that. The expected accents are Unicode code points,
// such as 0x2C7 for the caron, and the ordinary acute key is not dead although it shows the same
// sign.
TEST(GtkKeyMap, DeadKeysGiveTheirSpacingAccentAlone) {
    struct Case {
        unsigned keyval;
        bool dead;
        uint32_t accent;
    } cases[] = {{GDK_KEY_dead_acute, true, 0xB4},
                 {GDK_KEY_dead_circumflex, true, '^'},
                 {GDK_KEY_dead_grave, true, '`'},
                 {GDK_KEY_dead_diaeresis, true, 0xA8},
                 {GDK_KEY_dead_tilde, true, '~'},
                 {GDK_KEY_dead_caron, true, 0x2C7},
                 {GDK_KEY_dead_belowdot, true, 0},
                 {GDK_KEY_Multi_key, true, 0},
                 {GDK_KEY_acute, false, 0},
                 {GDK_KEY_space, false, 0},
                 {GDK_KEY_F9, false, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(vur_gtk::is_dead_key(c.keyval), c.dead) << std::hex << c.keyval;
        EXPECT_EQ(vur_gtk::dead_key_accent(c.keyval), c.accent) << std::hex << c.keyval;
    }
}

// A single & marks the next letter and becomes _, while && stands for a real &. Underscores
// already in the text are doubled, since GTK would otherwise take them for mnemonics. An & at the
// end marks nothing and is dropped, and a null text gives an empty one.
TEST(GtkMenuText, AmpersandMnemonicsBecomeUnderscores) {
    struct Case {
        const char *in, *out;
    } cases[] = {{"&Program", "_Program"},      {"E&xit", "E_xit"}, {"A&&B", "A&B"},
                 {"snake_case", "snake__case"}, {"end&", "end"},    {"", ""}};
    for (const Case &c : cases) EXPECT_EQ(vur_gtk::gtk_mnemonic_text(c.in), c.out) << c.in;
    EXPECT_EQ(vur_gtk::gtk_mnemonic_text(nullptr), "");
}

// The whole text must be one digit from 1 to 8, and everything else in the table falls back to 1.
// "2x" and " 2" are there because a lenient parser such as atoi would read both as 2.
TEST(GtkZoom, OnlyAWholeNumberFromOneToEightCounts) {
    struct Case {
        const char *text;
        int zoom;
    } cases[] = {{nullptr, 1}, {"", 1},   {"1", 1},  {"3", 3},  {"8", 8}, {"9", 1},
                 {"0", 1},     {"-2", 1}, {"2x", 1}, {" 2", 1}, {"12", 1}};
    for (const Case &c : cases) EXPECT_EQ(vur_gtk::parse_zoom(c.text), c.zoom) << (c.text ? c.text : "(none)");
}

// The scale is the smaller of the two whole quotients, from 1 to 8. For 1500 x 775, 1500 / 640
// gives 2 and 775 / 240 gives 3, so it is 2; left is (1500 - 1280) / 2 = 110 and top (775 - 480) /
// 2 = 147, rounded down. An area smaller than the screen keeps scale 1 and offsets of 0, not
// negative ones. 9000 x 9000 would fit 14 times and is held at 8.
TEST(GtkZoom, TheScreenIsPlacedAtTheLargestWholeScaleThatFitsCentred) {
    struct Case {
        int area_width, area_height, scale, left, top;
    } cases[] = {{640, 240, 1, 0, 0},      {1279, 479, 1, 319, 119}, {1280, 480, 2, 0, 0},
                 {1500, 775, 2, 110, 147}, {1920, 1175, 3, 0, 227},  {2000, 300, 1, 680, 30},
                 {300, 100, 1, 0, 0},      {0, 0, 1, 0, 0},          {9000, 9000, 8, 1940, 3540}};
    for (const Case &c : cases) {
        const vur_gtk::picture_place p = vur_gtk::fit_picture(c.area_width, c.area_height, 640, 240);
        EXPECT_EQ(p.scale, c.scale) << c.area_width << " x " << c.area_height;
        EXPECT_EQ(p.left, c.left) << c.area_width << " x " << c.area_height;
        EXPECT_EQ(p.top, c.top) << c.area_width << " x " << c.area_height;
    }
}

// Division rounds down and not towards zero: -0.5 is pixel -1, so a position just left of the
// screen is not taken for its first column, and -3.5 at zoom 3 is -2. Far positions are held to
// the range of a signed 16-bit number.
TEST(GtkZoom, WindowPositionsMapBackToTheScreenPixelTheyShow) {
    struct Case {
        double position;
        int zoom, pixel;
    } cases[] = {{0, 1, 0},     {639.5, 1, 639}, {5.9, 3, 1},   {2.99, 3, 0},    {3, 3, 1},
                 {-0.5, 1, -1}, {-1, 3, -1},     {-3.5, 3, -2}, {1e9, 1, 32767}, {-1e9, 2, -32768}};
    for (const Case &c : cases) {
        EXPECT_EQ(vur_gtk::window_to_screen(c.position, c.zoom), c.pixel) << c.position << " at zoom " << c.zoom;
    }
}

// Parts are half-open: {2, 1, 5, 3} covers columns 2 to 4 and rows 1 to 2, six pixels. An empty
// part such as {3, 1, 3, 4} and a reversed one such as {4, 2, 2, 1} must copy nothing.
TEST(GtkZoom, AChangedPartIsCopiedAndNothingElseIsTouched) {
    // A 7 x 4 surface and the copy painted from, each with a gap after its rows;
    // the copy is filled with a mark before each part is copied.
    const int width = 7, height = 4, from_stride = (width + 2) * 4, to_stride = (width + 3) * 4;
    std::vector<uint32_t> from(from_stride / 4 * height);
    // Every pixel gets a different value, so one copied from the wrong place is noticed.
    for (size_t i = 0; i < from.size(); ++i) from[i] = 0x010203u * uint32_t(i + 1);
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{0, 0, 7, 4}, {2, 1, 5, 3}, {6, 3, 7, 4}, {0, 2, 1, 3}, {3, 1, 3, 4}, {4, 2, 2, 1}};
    const uint32_t mark = 0xDEADBEEF;
    for (const Case &c : cases) {
        // A fresh target for each part, so pixels left by an earlier one cannot hide a missing
        // copy.
        std::vector<uint32_t> to(to_stride / 4 * height, mark);
        vur_gtk::copy_part(from.data(), from_stride, to.data(), to_stride, c.x0, c.y0, c.x1, c.y1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < to_stride / 4; ++x) {
                const bool copied = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                // The inner loop runs over the full stride, so the gap after each row is checked
                // for stray writes too.
                ASSERT_EQ(to[y * (to_stride / 4) + x], copied ? from[y * (from_stride / 4) + x] : mark)
                    << "part " << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " at " << x << "," << y;
            }
    }
}

TEST(GtkZoom, AChangedPartIsZoomedIntoItsBlocksAndNothingElseIsTouched) {
    // A 7 x 4 surface with a gap after its rows, zoomed into an image with a gap
    // of its own, filled with a mark before each part; zooms 0 and 9 are refused.
    const int width = 7, height = 4, from_stride = (width + 2) * 4;
    std::vector<uint32_t> from(from_stride / 4 * height);
    for (size_t i = 0; i < from.size(); ++i) from[i] = 0x010203u * uint32_t(i + 1);
    struct Case {
        int zoom, x0, y0, x1, y1;
    } cases[] = {{1, 0, 0, 7, 4}, {2, 0, 0, 7, 4}, {3, 2, 1, 5, 3}, {4, 6, 3, 7, 4}, {5, 0, 2, 1, 3},
                 {8, 1, 0, 6, 4}, {4, 3, 1, 3, 4}, {4, 4, 2, 2, 1}, {0, 0, 0, 7, 4}, {9, 0, 0, 7, 4}};
    const uint32_t mark = 0xDEADBEEF;
    for (const Case &c : cases) {
        // For the refused zooms z is 1, which gives the target a usable size and keeps the
        // divisions below from dividing by zero. The 3 extra columns are the gap.
        const int z = c.zoom >= 1 && c.zoom <= 8 ? c.zoom : 1, to_width = width * z + 3, to_height = height * z;
        std::vector<uint32_t> to(size_t(to_width) * to_height, mark);
        vur_gtk::zoom_part(from.data(), from_stride, to.data(), to_width * 4, c.zoom, c.x0, c.y0, c.x1, c.y1);
        const bool refused = c.zoom != z;
        for (int y = 0; y < to_height; ++y)
            for (int x = 0; x < to_width; ++x) {
                // Works backwards from the target to the source. At zoom 3, target pixel (7, 4)
                // comes from source pixel (2, 1). In the gap sx is 7 or more, beyond any part in
                // the table, so the mark is expected there.
                const int sx = x / z, sy = y / z;
                const bool zoomed = !refused && sx >= c.x0 && sx < c.x1 && sy >= c.y0 && sy < c.y1;
                ASSERT_EQ(to[size_t(y) * to_width + x], zoomed ? from[sy * (from_stride / 4) + sx] : mark)
                    << "zoom " << c.zoom << " part " << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " at " << x
                    << "," << y;
            }
    }
}

// A null or empty id and GTK's two plain contexts count as no input method, and fcitx and fcitx5
// are one kind.
TEST(GtkInputMethod, ModuleIdsNameTheirKindAndOnlyFcitxIsSwitchedByTheProgram) {
    using vur_gtk::im_kind;
    struct Case {
        const char *id;
        im_kind kind;
    } cases[] = {{nullptr, im_kind::none},
                 {"", im_kind::none},
                 {"gtk-im-context-simple", im_kind::none},
                 {"gtk-im-context-none", im_kind::none},
                 {"xim", im_kind::xim},
                 {"ibus", im_kind::ibus},
                 {"fcitx", im_kind::fcitx},
                 {"fcitx5", im_kind::fcitx},
                 {"wayland", im_kind::wayland},
                 {"cyrillic_translit", im_kind::builtin}};
    for (const Case &c : cases) {
        EXPECT_EQ(vur_gtk::classify_input_method(c.id), c.kind) << (c.id ? c.id : "(null)");
        // The expected answer is worked out from the row's kind, so a new row needs no column for
        // it.
        EXPECT_EQ(vur_gtk::engine_switchable(c.kind), c.kind == im_kind::fcitx) << (c.id ? c.id : "(null)");
    }
    // Nothing to ask: no module, and GTK's own tables, need no server.
    EXPECT_FALSE(vur_gtk::input_method_server_running(im_kind::none, nullptr));
    // The null display does not matter for GTK's own tables, which are reported as available
    // without one.
    EXPECT_TRUE(vur_gtk::input_method_server_running(im_kind::builtin, nullptr));
    EXPECT_FALSE(vur_gtk::input_method_server_running(im_kind::xim, nullptr)) << "no display, no XIM server";
}

} // namespace
