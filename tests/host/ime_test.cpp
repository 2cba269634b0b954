// ime_test.cpp -- the application's control of the input method: with none
// installed it reads closed and cannot be switched; with one, toggling switches
// the main window's open status and two toggles restore it; and the place the
// host gives the input method for its candidate window.
#include "host_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace host_test;

TEST(InputMethod, NoneInstalledReadsClosedAndDoesNotToggle) {
    static auto app = [](int, char **) -> int {
        inbox().put(ime_is_open());
        toggle_ime();
        inbox().put(ime_is_open());
        toggle_ime();
        inbox().put(ime_is_open());
        for (;;) inbox().put(wait_key(-1));
    };
    // No input method: always closed, toggling changes nothing.
    run_host(+app, [] { EXPECT_EQ(inbox().take_codes(3), (std::vector<int>{0, 0, 0})); });
}

TEST(InputMethod, TogglesTheWindowsOpenStatus) {
    static auto app = [](int, char **) -> int {
        inbox().put(ime_is_open());
        toggle_ime();
        inbox().put(ime_is_open());
        inbox().put(vur_headless::input_method_open());
        toggle_ime();
        inbox().put(ime_is_open());
        for (;;) inbox().put(wait_key(-1));
    };
    vur_headless::set_input_method_available(true);
    run_host(+app, [] { EXPECT_EQ(inbox().take_codes(4), (std::vector<int>{0, 1, 1, 0})); });
}

// Where the input method is told the program writes: the cursor of the text
// window written last, on the screen, in client pixels; the default place (the
// bottom-left corner) when there is none.  Each scene runs on the application
// thread; the wait_key after it passes the place on.
struct cursor_scene {
    const char *name;
    void (*draw)();
    bool placed;
    RECT cursor; // right and bottom exclusive
};

void PrintTo(const cursor_scene &s, std::ostream *os) { *os << s.name; }

class CompositionWindow : public ::testing::TestWithParam<cursor_scene> {};

const cursor_scene *current_scene;

int run_scene(int, char **) {
    init_graphics();
    set_font(12, 0);
    current_scene->draw();
    inbox().put(1);
    for (;;) inbox().put(wait_key(-1));
}

TEST_P(CompositionWindow, FollowsTheCursorOfTheTextWindowWrittenLast) {
    current_scene = &GetParam();
    vur_headless::set_input_method_available(true);
    run_host(run_scene, [] {
        ASSERT_EQ(inbox().take_codes(1), std::vector<int>{1});
        ASSERT_TRUE(vur_headless::wait_idle());
        RECT got = {-1, -1, -1, -1};
        bool placed = vur_headless::input_method_cursor(&got);
        ASSERT_EQ(placed, GetParam().placed);
        if (!placed) return;
        const RECT &want = GetParam().cursor;
        EXPECT_EQ(std::vector<LONG>({got.left, got.top, got.right, got.bottom}),
                  std::vector<LONG>({want.left, want.top, want.right, want.bottom}));
    });
}

uint8_t off_screen_pixels[40 * 40 / 4];

INSTANTIATE_TEST_SUITE_P(
    Scenes, CompositionWindow,
    ::testing::Values(cursor_scene{"NoTextWindow", [] {}, false, {}},
                      // Inner area at (104, 54); "AB" is 12 pixels wide; the line 12 high.
                      cursor_scene{
                          "AfterWritingWithAMargin",
                          [] { print_in_window(open_text_window(nullptr, 100, 50, 200, 100, TW_MARGIN), "AB", 0); },
                          true,
                          {116, 54, 117, 66}},
                      // A line not yet begun is as high as the font's.
                      cursor_scene{"MovedWithLocateCursor",
                                   [] {
                                       text_window *w = open_text_window(nullptr, 100, 50, 200, 100, 0);
                                       print_in_window(w, "AB", 0);
                                       locate_cursor(w, 10, 20);
                                   },
                                   true,
                                   {110, 70, 111, 82}},
                      cursor_scene{"AWindowThatWasNotWrittenDoesNotCount",
                                   [] {
                                       print_in_window(open_text_window(nullptr, 0, 0, 100, 100, 0), "A", 0);
                                       locate_cursor(open_text_window(nullptr, 300, 100, 100, 100, 0), 5, 5);
                                   },
                                   true,
                                   {6, 0, 7, 12}},
                      cursor_scene{"TheWindowWrittenLastWins",
                                   [] {
                                       text_window *first = open_text_window(nullptr, 0, 0, 100, 100, 0);
                                       print_in_window(first, "A", 0);
                                       print_in_window(open_text_window(nullptr, 300, 100, 100, 100, 0), "\n", 0);
                                       locate_cursor(first, 50, 50); // no longer the one written last
                                   },
                                   true,
                                   {300, 112, 301, 124}},
                      cursor_scene{"ClosedGivesTheDefaultPlaceBack",
                                   [] {
                                       text_window *w = open_text_window(nullptr, 0, 0, 100, 100, 0);
                                       print_in_window(w, "A", 0);
                                       refresh_screen();
                                       close_text_window(w);
                                   },
                                   false,
                                   {}},
                      cursor_scene{"AWindowOffTheScreenIsNotShownSoDoesNotCount",
                                   [] {
                                       print_in_window(open_text_window(nullptr, 0, 0, 100, 100, 0), "A", 0);
                                       raster *hidden = create_raster(40, 40, off_screen_pixels);
                                       text_window *off_screen = open_text_window(hidden, 0, 0, 40, 40, 0);
                                       print_in_window(off_screen, "B", 0);
                                       close_text_window(off_screen);
                                       destroy_raster(hidden);
                                   },
                                   true,
                                   {6, 0, 7, 12}},
                      cursor_scene{"AWindowInAViewIsPlacedByTheViewsOffset",
                                   [] {
                                       static raster view;
                                       make_view(&physical_screen, 200, 100, 200, 100, &view);
                                       print_in_window(open_text_window(&view, 8, 4, 100, 50, 0), "A", 0);
                                   },
                                   true,
                                   {214, 104, 215, 116}},
                      // A cursor placed beyond the window's corner stays inside the window and
                      // the screen, a pixel wide and high.
                      cursor_scene{"ACursorBeyondTheEdgesIsCutToThem",
                                   [] {
                                       text_window *w = open_text_window(nullptr, 600, 228, 40, 12, 0);
                                       print_in_window(w, "A", 0);
                                       locate_cursor(w, 100, 20);
                                   },
                                   true,
                                   {639, 239, 640, 240}}),
    [](const ::testing::TestParamInfo<cursor_scene> &info) { return std::string(info.param.name); });

} // namespace
