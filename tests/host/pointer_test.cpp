// pointer_test.cpp -- the left button in click regions: button regions with their
// inverted highlight, down and move codes, and presses and moves that give
// nothing.
#include "host/host.h"
#include "host_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace host_test;

// A white screen with two buttons and a region with all three codes.
int buttons_app(int, char **) {
    init_graphics();
    attach_region(NULL, new_region(10, 10, 40, 20, 301));
    attach_region(NULL, new_region(100, 10, 40, 20, 302));
    attach_region(NULL, new_region_ex(200, 100, 50, 50, 401, 402, 403));
    region *released = new_region(0, 0, 100, 50, 601);
    attach_region(NULL, released);
    attach_region(NULL, new_region(0, 200, 20, 20, 0)); // code 0 would read as a coordinate
    region *parent = new_region_ex(300, 150, 100, 50, NO_CODE, NO_CODE, NO_CODE);
    attach_region(NULL, parent);
    attach_region(parent, new_region(20, 10, 30, 20, 501)); // a button at (320, 160)
    detach_region(released, 1);
    mark_whole_screen();
    for (;;) inbox().put(wait_key(-1));
}

// How many pixels of the rectangle show black (inverted white).
int black_in(const vur_headless::picture &p, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) n += p.grey(i, j) == 0;
    return n;
}

int black_total(const vur_headless::picture &p) { return black_in(p, 0, 0, p.width, p.height); }

TEST(Pointer, ButtonPressedDraggedToAnotherAndReleased) {
    run_host(buttons_app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        ASSERT_EQ(black_total(vur_headless::client_area()), 0);

        vur_headless::press(20, 15);
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::picture p = vur_headless::client_area();
        EXPECT_EQ(black_in(p, 10, 10, 40, 20), 40 * 20) << "the pressed button shows inverted";
        EXPECT_EQ(black_total(p), 40 * 20);
        EXPECT_TRUE(vur_headless::pointer_grabbed());
        EXPECT_TRUE(inbox().take_codes().empty()) << "a button reports only its release";

        vur_headless::move(60, 15); // ground: the highlight stays on the last button
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_in(vur_headless::client_area(), 10, 10, 40, 20), 40 * 20);

        vur_headless::move(110, 15);
        ASSERT_TRUE(vur_headless::wait_idle());
        p = vur_headless::client_area();
        EXPECT_EQ(black_in(p, 100, 10, 40, 20), 40 * 20) << "the highlight moved";
        EXPECT_EQ(black_total(p), 40 * 20);

        vur_headless::release(111, 16);
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
        EXPECT_FALSE(vur_headless::pointer_grabbed());
        std::vector<taken> got = inbox().take(1);
        EXPECT_EQ(got, (std::vector<taken>{{302, 111, 16}}));
    });
}

TEST(Pointer, NestedButtonAndReleaseOverGround) {
    run_host(buttons_app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::press(325, 165);
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_in(vur_headless::client_area(), 320, 160, 30, 20), 30 * 20);
        vur_headless::release(325, 165);
        EXPECT_EQ(inbox().take(1), (std::vector<taken>{{501, 325, 165}}));

        vur_headless::press(20, 15);
        vur_headless::release(600, 200); // ground: no event, highlight removed
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
        EXPECT_TRUE(inbox().take_codes().empty());

        vur_headless::press(20, 15);
        vur_headless::release(-5, 15); // captured release left of the window
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
        EXPECT_TRUE(inbox().take_codes().empty()) << "outside the screen: no event";
    });
}

TEST(Pointer, DownAndMoveCodes) {
    run_host(buttons_app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::move(210, 110); // button up: nothing
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_TRUE(inbox().take_codes().empty());

        vur_headless::press(210, 110);
        EXPECT_EQ(inbox().take(1), (std::vector<taken>{{401, 210, 110}}));
        vur_headless::move(220, 120);
        EXPECT_EQ(inbox().take(1), (std::vector<taken>{{402, 220, 120}}));
        vur_headless::move(249, 149);
        EXPECT_EQ(inbox().take(1), (std::vector<taken>{{402, 249, 149}}));
        for (auto [x, y] : {std::pair{500, 100}, {640, 120}, {220, 240}, {700, 300}}) {
            vur_headless::move(x, y); // ground, or off the screen: nothing
            ASSERT_TRUE(vur_headless::wait_idle());
            EXPECT_TRUE(inbox().take_codes().empty()) << x << "," << y;
        }
        ASSERT_EQ(black_total(vur_headless::client_area()), 0) << "not a button: no highlight";
        vur_headless::release(230, 130);
        EXPECT_EQ(inbox().take(1), (std::vector<taken>{{403, 230, 130}}));
        vur_headless::move(230, 130); // released: nothing
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_TRUE(inbox().take_codes().empty());
    });
}

// A press on bare ground still holds the button: a move onto a button region
// then highlights it, and the release there reports it.
TEST(Pointer, PressOnGroundThenOntoAButton) {
    run_host(buttons_app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::press(600, 200);
        vur_headless::move(20, 15);
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::picture p = vur_headless::client_area();
        EXPECT_EQ(black_in(p, 10, 10, 40, 20), 40 * 20);
        EXPECT_EQ(black_total(p), 40 * 20);
        vur_headless::release(21, 16);
        EXPECT_EQ(inbox().take(1), (std::vector<taken>{{301, 21, 16}}));
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
    });
}

TEST(Pointer, PressOnGroundAndCodeZeroGiveNothing) {
    run_host(buttons_app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::click(5, 230); // bare root
        vur_headless::click(60, 40); // where the released region was
        vur_headless::click(5, 205); // a region whose code is 0
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_TRUE(inbox().take_codes().empty());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
    });
}

// The application draws inside a highlighted button: turning the highlight off
// inverts the rectangle once more, so the drawing shows inverted too.
TEST(Pointer, DrawingUnderTheHighlightIsInvertedAgain) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        attach_region(NULL, new_region(10, 10, 8, 4, 301));
        mark_whole_screen();
        inbox().put(wait_key(-1));                                      // a key while the button is held
        physical_screen.pixels[11 * physical_screen.stride + 3] = 0x55; // pixels 12..15 of row 11: colour 1
        mark_dirty(12, 11);
        mark_dirty(15, 11);
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::press(12, 12);
        vur_headless::key("a");
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{'a'});
        vur_headless::release(12, 12);
        EXPECT_EQ(inbox().take_codes(1), std::vector<int>{301});
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::picture p = vur_headless::client_area();
        EXPECT_EQ(p.grey(12, 11), 85) << "colour 1 inverted is colour 2";
        EXPECT_EQ(p.grey(11, 11), 255);
        EXPECT_EQ(black_total(p), 0);
    });
}

// highlight_region itself: on twice inverts once, off with none on does nothing.
// Called on the application thread, the inversion waits for its next refresh.
TEST(Pointer, HighlightIsOneFlagForTheWholeSystem) {
    static auto app = [](int, char **) -> int {
        init_graphics();
        region *r = new_region(0, 0, 4, 1, 1);
        auto first_byte = [] {
            refresh_screen();
            return int(physical_screen.pixels[0]);
        };
        highlight_region(r, 1); // none on: nothing
        inbox().put(first_byte());
        highlight_region(r, 0);
        highlight_region(r, 0);
        inbox().put(first_byte());
        highlight_region(r, 1);
        inbox().put(first_byte());
        highlight_region(r, 1);
        inbox().put(first_byte());
        inbox().put(dirty_rect.valid);
        for (;;) inbox().put(wait_key(-1));
    };
    run_host(+app, [] { EXPECT_EQ(inbox().take_codes(5), (std::vector<int>{0, 0xFF, 0, 0, 0})); });
}

// A press that comes while a highlight still shows (its release was lost) first
// removes that highlight, so that the screen is never left inverted: the one
// highlight flag is still set, and a press on another button would otherwise
// turn on nothing and have the release invert that button's rectangle instead.
TEST(Pointer, APressWhileAHighlightShowsRemovesItFirst) {
    run_host(buttons_app, [] {
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::press(20, 15);
        vur_headless::press(110, 15); // the release of the first press never came
        ASSERT_TRUE(vur_headless::wait_idle());
        vur_headless::picture p = vur_headless::client_area();
        EXPECT_EQ(black_in(p, 100, 10, 40, 20), 40 * 20) << "the second button shows inverted";
        EXPECT_EQ(black_total(p), 40 * 20) << "and only it";
        vur_headless::release(111, 16);
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
        EXPECT_EQ(inbox().take(1), (std::vector<taken>{{302, 111, 16}}));

        vur_headless::press(20, 15);
        vur_headless::press(600, 200); // on bare ground
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
        vur_headless::release(600, 200);
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(black_total(vur_headless::client_area()), 0);
        EXPECT_TRUE(inbox().take_codes().empty());
    });
}

} // namespace
