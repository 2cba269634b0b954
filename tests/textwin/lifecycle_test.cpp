// lifecycle_test.cpp -- opening, clearing, configuring and closing text windows,
// and scroll_up.
#include "screen_fixture.h"

#include <algorithm>
#include <climits>
#include <functional>

using namespace textwin_test;

// Under AddressSanitizer an allocation far too large for memory must fail the
// ordinary way (none), as it does without it, rather than end the test.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

class Lifecycle : public screen_test {};

TEST_F(Lifecycle, OpenKeepsArgumentsAndDrawsNothing) {
    randomize(physical_screen, 1);
    picture before = screen();
    // The 8u bit is passed beside the two named flags to check that flags comes back exactly as
    // given. TW_SAVE_BACKGROUND is left out, which is why saved_background has to be null below.
    text_window *w = open_text_window(&physical_screen, 8, 16, 100, 50, TW_MARGIN | TW_FRAME | 8u);
    ASSERT_NE(w, nullptr);
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);
    EXPECT_EQ(w->parent, &physical_screen);
    EXPECT_EQ(w->saved_background, nullptr);
    EXPECT_EQ(w->flags, TW_MARGIN | TW_FRAME | 8u);
    EXPECT_EQ(w->x, 8);
    EXPECT_EQ(w->y, 16);
    EXPECT_EQ(w->width, 100);
    EXPECT_EQ(w->height, 50);
    EXPECT_EQ(w->cursor_x, 0);
    EXPECT_EQ(w->cursor_y, 0);
    EXPECT_EQ(w->line_height, 0);
    EXPECT_EQ(w->background, 0);
    EXPECT_EQ(screen(), before);
    close_text_window(w);
    EXPECT_EQ(screen(), before);
}

TEST_F(Lifecycle, SavedBackgroundHoldsWhatLayUnderTheWindow) {
    randomize(physical_screen, 2);
    // With a null parent the window opens on the current draw target, here the screen. The width
    // of 37 is 9 * 4 + 1, so at four pixels a byte the last column of the copy takes up only part
    // of a byte.
    text_window *w = open_text_window(nullptr, 12, 7, 37, 21, TW_SAVE_BACKGROUND);
    ASSERT_NE(w, nullptr);
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);
    ASSERT_NE(w->saved_background, nullptr);
    EXPECT_EQ(w->saved_background->width, 37);
    EXPECT_EQ(w->saved_background->height, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(pixel_of(*w->saved_background, x, y), at(12 + x, 7 + y)) << x << "," << y;
    close_text_window(w);
}

// A window at a multiple of 4, with a saved background, cleared, written into and
// closed, leaves every pixel of the parent as it was.
TEST_F(Lifecycle, ClosingRestoresTheSavedBackground) {
    // The odd values all ask for the saved background; between them they cover the four
    // combinations of the margin and frame flags.
    for (unsigned flags : {1u, 3u, 5u, 7u}) {
        randomize(physical_screen, 3 + flags);
        picture before = screen();
        text_window *w = open_text_window(&physical_screen, 40, 30, 120, 60, flags);
        ASSERT_NE(w, nullptr);
        set_window_color(w, 2);
        clear_text_window(w);
        print_in_window(w, "Hello, \x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\nline two", 0);
        raster *img = create_raster(20, 30, nullptr);
        put_raster_in_window(w, img, 0, 0, -1, -1, 0);
        // The image goes before the window closes, so the window must not depend on it once
        // put_raster_in_window has returned.
        destroy_raster(img);
        // Without this the test would also pass if none of the calls had drawn anything.
        EXPECT_NE(screen(), before);
        close_text_window(w);
        EXPECT_CONTEXT_KEPT(&physical_screen, 0);
        EXPECT_EQ(first_difference(screen(), before, SCREEN_WIDTH), "") << "flags " << flags;
    }
}

TEST_F(Lifecycle, WithoutSavedBackgroundTheContentsStay) {
    text_window *w = open_text_window(&physical_screen, 16, 8, 24, 10, 0);
    ASSERT_NE(w, nullptr);
    set_window_color(w, 2);
    clear_text_window(w);
    close_text_window(w);
    picture expected(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    // The width of 24 is a multiple of 4, so clearing reaches the last column and the whole
    // rectangle is expected in the background.
    fill_rect(expected, SCREEN_WIDTH, 16, 8, 24, 10, 2);
    EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
}

TEST_F(Lifecycle, OpenGivesNoneWhenTheBackgroundCannotBeHad) {
    // At four pixels a byte this background would take about 2^60 bytes, so the allocation fails.
    // Opening then has to return null and still leave the draw target as it found it.
    EXPECT_EQ(open_text_window(&physical_screen, 0, 0, INT_MAX, INT_MAX, TW_SAVE_BACKGROUND), nullptr);
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);
}

TEST_F(Lifecycle, CallsOnNoWindowDoNothing) {
    randomize(physical_screen, 4);
    picture before = screen();
    close_text_window(nullptr);
    clear_text_window(nullptr);
    locate_cursor(nullptr, 1, 2);
    set_window_color(nullptr, 2);
    print_in_window(nullptr, "A", 0);
    // The source here is a real raster, so the null window alone has to stop the call.
    put_raster_in_window(nullptr, &physical_screen, 0, 0, 4, 4, 0);
    EXPECT_EQ(screen(), before);
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);
}

// The window as clear_text_window leaves it: the background over all but the last
// width mod 4 columns, the black outline two pixels inside the edge with both
// TW_MARGIN and TW_FRAME.
struct clear_case {
    unsigned flags;
    // 0 to 3 is the pixel value to paint; 4 inverts what lies under the window instead.
    int background;
    int x, y, width, height;
    bool framed;
};

TEST_F(Lifecycle, ClearFillsWithTheBackgroundAndDrawsTheFrame) {
    const clear_case cases[] = {
        {6, 1, 40, 20, 60, 30, true},   {7, 2, 40, 20, 60, 30, true},  {4, 1, 40, 20, 60, 30, false},
        {2, 1, 40, 20, 60, 30, false},  {0, 3, 0, 0, 640, 240, false}, {6, 2, 100, 50, 30, 17, true},
        {0, 2, 100, 50, 30, 17, false}, {6, 0, 8, 8, 9, 9, true},      {6, 4, 40, 20, 60, 30, true},
        {0, 4, 44, 21, 30, 5, false},
    };
    for (const clear_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " background " << c.background << " width "
                                        << c.width);
        // Random pixels underneath make both the columns left unpainted and the inverting
        // background visible; on a white screen some of these cases could not be told apart.
        randomize(physical_screen, 5 + c.width);
        picture before = screen();
        text_window *w = open_text_window(&physical_screen, c.x, c.y, c.width, c.height, c.flags);
        ASSERT_NE(w, nullptr);
        // The cursor and the colour get values unlike the defaults and the window's background, so
        // that clearing is seen to leave them alone.
        locate_cursor(w, 5, 7);
        set_window_color(w, c.background);
        select_color(1);
        dirty_rect.valid = 0;
        clear_text_window(w);
        EXPECT_CONTEXT_KEPT(&physical_screen, 0);
        EXPECT_EQ(current_color, 1);
        // Colour 1 repeated in the four 2-bit pixels of a byte: 01 01 01 01 is 0x55. Clearing
        // paints in another colour, so the fill byte has to be put back together with
        // current_color.
        EXPECT_EQ(fill_byte, 0x55);
        EXPECT_EQ(w->cursor_x, 5);
        EXPECT_EQ(w->cursor_y, 7);
        ASSERT_TRUE(dirty_rect.valid);
        EXPECT_EQ(dirty_rect.min_x, c.x);
        EXPECT_EQ(dirty_rect.min_y, c.y);
        // The report covers the full width, with inclusive edges, even where fewer columns are
        // painted: a window 30 wide at x 100 reports 100 to 129 but fills only 100 to 127.
        EXPECT_EQ(dirty_rect.max_x, c.x + c.width - 1);
        EXPECT_EQ(dirty_rect.max_y, c.y + c.height - 1);

        // Starting from the old picture keeps the last width mod 4 columns, and all that lies
        // outside the window, as they were.
        picture expected = before;
        for (int j = 0; j < c.height; ++j)
            for (int i = 0; i < c.width / 4 * 4; ++i) {
                int &v = expected[(c.y + j) * SCREEN_WIDTH + c.x + i];
                // Inverting maps 0 to 3 and 1 to 2. It needs the old value, which expected still
                // holds here.
                v = c.background == 4 ? 3 - v : c.background;
            }
        if (c.framed) {
            // The outline goes on after the fill, so it is black over an inverted background too.
            // For the 30 x 17 window it runs through columns 2 and 27 and rows 2 and 14.
            for (int j = 2; j <= c.height - 3; ++j)
                for (int i = 2; i <= c.width - 3; ++i)
                    if (i == 2 || i == c.width - 3 || j == 2 || j == c.height - 3)
                        expected[(c.y + j) * SCREEN_WIDTH + c.x + i] = 3;
        }
        EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
        close_text_window(w);
    }
}

TEST_F(Lifecycle, LocateCursorSetsTheNextCellInTheInnerArea) {
    text_window *w = open_text_window(&physical_screen, 40, 20, 100, 80, TW_MARGIN);
    ASSERT_NE(w, nullptr);
    // The line height is 0 after opening, so it is set by hand to show that locate_cursor resets
    // it.
    w->line_height = 9;
    locate_cursor(w, 10, 20);
    EXPECT_CONTEXT_KEPT(&physical_screen, 0);
    EXPECT_EQ(w->cursor_x, 10);
    EXPECT_EQ(w->cursor_y, 20);
    EXPECT_EQ(w->line_height, 0);
    set_window_color(w, 2);
    EXPECT_EQ(w->background, 2);
    print_in_window(w, "A", 0);
    picture expected(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    // The window's corner, the margin of 4 and the cursor add up to x = 40 + 4 + 10 = 54 and y =
    // 20 + 4 + 20 = 44. Only the 6 x 12 cell in the background colour is expected, with no ink.
    fill_rect(expected, SCREEN_WIDTH, 54, 44, 6, 12, 2);
    EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
    close_text_window(w);
}

TEST_F(Lifecycle, ClearLeavesTheCursorWhereItStood) {
    text_window *w = open_text_window(&physical_screen, 0, 0, 100, 60, 0);
    ASSERT_NE(w, nullptr);
    // Transparent text paints no cells here but still moves the cursor by two cells of 6, to x =
    // 12. The C printed after clearing must land there; a cursor reset by clear_text_window would
    // put it at 0.
    print_in_window(w, "AB", 1);
    set_window_color(w, 1);
    clear_text_window(w);
    set_window_color(w, 2);
    print_in_window(w, "C", 0);
    picture expected(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    fill_rect(expected, SCREEN_WIDTH, 0, 0, 100, 60, 1);
    fill_rect(expected, SCREEN_WIDTH, 12, 0, 6, 12, 2);
    EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
    close_text_window(w);
}

// scroll_up on a 20-row target: rows n.. move to the top, the n freed rows are
// white, and the colour stays.
TEST_F(Lifecycle, ScrollUpMovesRowsAndWhitensTheFreedOnes) {
    // 0 moves nothing, 19 keeps a single row, 20 frees them all and 25 asks for more rows than
    // there are, which has to whiten the whole raster.
    for (int n : {0, 1, 3, 19, 20, 25}) {
        // Neither colour paints white: 2 is a grey and 4 inverts. The freed rows come out white
        // only if scroll_up does not fill them in the current colour, and that colour must be
        // current again afterwards.
        for (int color : {2, 4}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " colour " << color);
            raster *r = create_raster(23, 20, nullptr);
            ASSERT_NE(r, nullptr);
            randomize(*r, 6 + n);
            picture before = picture_of(*r);
            push_target(r);
            select_color(color);
            scroll_up(r, n);
            EXPECT_EQ(current_color, color);
            EXPECT_EQ(draw_target, r);
            pop_target();
            picture expected(before.size(), 0);
            // For n = 3 rows 3 to 19 land on 0 to 16, and 17 to 19 stay at the initial 0. For n of
            // 20 or more the loop copies nothing.
            for (int y = 0; y + n < 20; ++y)
                for (int x = 0; x < 23; ++x) expected[y * 23 + x] = before[(y + n) * 23 + x];
            EXPECT_EQ(first_difference(picture_of(*r), expected, 23), "");
            destroy_raster(r);
        }
    }
}

// A window whose parent is none works on whatever draw_target is current, and
// leaves that target current.
TEST_F(Lifecycle, NoParentMeansTheCurrentTarget) {
    raster *r = create_raster(64, 40, nullptr);
    ASSERT_NE(r, nullptr);
    randomize(*r, 7);
    picture before = picture_of(*r);
    // Compared at the end to show that nothing went to the screen while another target was
    // current.
    picture screen_before = screen();
    push_target(r);
    text_window *w = open_text_window(nullptr, 4, 4, 40, 30, TW_SAVE_BACKGROUND | TW_MARGIN | TW_FRAME);
    ASSERT_NE(w, nullptr);
    EXPECT_CONTEXT_KEPT(r, 1);
    set_window_color(w, 1);
    clear_text_window(w);
    EXPECT_CONTEXT_KEPT(r, 1);
    // The window's corner is at (4, 4), so (6, 6) is the corner of the outline, two pixels in, and
    // (8, 8) is the first pixel of the inner area, past the margin of 4, in the background colour.
    EXPECT_EQ(pixel_of(*r, 6, 6), 3);
    EXPECT_EQ(pixel_of(*r, 8, 8), 1);
    print_in_window(w, "ABC\nDEF\nGHI", 0);
    EXPECT_CONTEXT_KEPT(r, 1);
    // The source is the raster the window itself lies on, so the call reads from and draws into
    // the same pixels.
    put_raster_in_window(w, r, 0, 0, 8, 8, 0);
    EXPECT_CONTEXT_KEPT(r, 1);
    close_text_window(w);
    EXPECT_CONTEXT_KEPT(r, 1);
    pop_target();
    EXPECT_EQ(picture_of(*r), before);
    EXPECT_EQ(screen(), screen_before);
    destroy_raster(r);
}

// With all 32 slots of the target stack in use, every call still draws what it
// draws with room on the stack, and leaves the caller's target current and the
// saved targets as they were.
TEST_F(Lifecycle, CallsWithTheTargetStackFullKeepTheCallersTarget) {
    raster *img = create_raster(9, 14, nullptr);
    ASSERT_NE(img, nullptr);
    randomize(*img, 8);
    // Both runs go through this one sequence, so their pictures can be compared. check_each is set
    // for the run with the full stack and checks the caller's target after each step.
    auto calls = [img](raster *parent, bool check_each) {
        text_window *w = open_text_window(parent, 12, 6, 61, 40, TW_SAVE_BACKGROUND | TW_MARGIN | TW_FRAME);
        ASSERT_NE(w, nullptr);
        // Closing comes last because it ends the use of w. The inner area is 40 - 8 = 32 rows
        // high: four lines of 12 do not fit, nor does a line starting at row 30, so both prints
        // have to scroll, which is drawing work of its own.
        const std::function<void()> steps[] = {
            [w] { set_window_color(w, 1); },
            [w] { clear_text_window(w); },
            [w] { print_in_window(w, "AB\x82\xa0\nC\nD\nE", 0); },
            [w, img] { put_raster_in_window(w, img, 0, 0, -1, -1, 0); },
            [w] { locate_cursor(w, 3, 30); },
            [w] { print_in_window(w, "scrolls", 0); },
            [w] { close_text_window(w); },
        };
        // Read once the window is open; the check of draw_target against `on` after the calls
        // takes in the opening as well.
        raster *caller = draw_target;
        for (const auto &step : steps) {
            step();
            if (check_each) {
                EXPECT_EQ(draw_target, caller);
            }
        }
    };

    // The caller's target, apart from the screen: with a parent given it must stay untouched by
    // the window, and with none it is where the window goes.
    raster *on = create_raster(80, 50, nullptr);
    ASSERT_NE(on, nullptr);
    const size_t on_bytes = static_cast<size_t>(on->stride) * on->height;
    for (raster *parent : {&physical_screen, static_cast<raster *>(nullptr)}) {
        SCOPED_TRACE(parent ? "parent given" : "no parent");
        // The pictures with room on the stack, then the same calls with it full.
        randomize(physical_screen, 9);
        randomize(*on, 10);
        // Both pictures are kept as raw bytes so that the second run starts from exactly the same
        // pixels as the first.
        const std::vector<uint8_t> before = screen_bytes, on_before(on->pixels, on->pixels + on_bytes);
        push_target(on);
        calls(parent, false);
        pop_target();
        picture expected = screen(), on_expected = picture_of(*on);
        screen_bytes = before;
        // The assignment above may in principle give the vector new storage, so the screen is
        // pointed at it again.
        physical_screen.pixels = screen_bytes.data();
        std::copy(on_before.begin(), on_before.end(), on->pixels);

        // These rasters are never filled in: only their addresses matter, as distinct marks on the
        // stack, so nothing may draw while one of them is the target.
        raster saved[TARGET_STACK_DEPTH];
        for (int i = 0; i < TARGET_STACK_DEPTH; ++i) push_target(&saved[i]);
        // Set directly, since there is no slot left to push into. It also replaces saved[31],
        // which the last push made current.
        draw_target = on;
        calls(parent, true);
        EXPECT_EQ(draw_target, on);
        EXPECT_EQ(view_origin.x, 0);
        EXPECT_EQ(view_origin.y, 0);
        // The count has to be right before the slots are looked at. Each push stored the target
        // that was current before it, so slot 0 holds the screen and slot i holds saved[i - 1].
        ASSERT_EQ(target_stack.count, TARGET_STACK_DEPTH);
        EXPECT_EQ(target_stack.slot[0], &physical_screen);
        for (int i = 1; i < TARGET_STACK_DEPTH; ++i) EXPECT_EQ(target_stack.slot[i], &saved[i - 1]);
        // The stack is emptied by hand rather than by 32 pops, so that the next round starts with
        // the screen current and no slot still points into saved, which goes out of scope here.
        target_stack.count = 0;
        draw_target = &physical_screen;
        EXPECT_EQ(first_difference(screen(), expected, SCREEN_WIDTH), "");
        EXPECT_EQ(first_difference(picture_of(*on), on_expected, 80), "");
    }
    destroy_raster(on);
    destroy_raster(img);
}

} // namespace
