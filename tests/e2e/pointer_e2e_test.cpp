// The left button in real X input: a button region shows inverted while it is
// pressed and gives its code at the release; a region with press and move codes
// gives every move; the pointer stays grabbed while the button is held.
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace {

// keyprint's regions (screen pixels): the button at (100, 60, 80 x 40), light
// grey; the press/move region at (300, 60, 80 x 40), dark grey.
const int kButtonCode = 700, kDownCode = 701, kMoveCode = 702, kUpCode = 703;
const int kMarker = 0x4700;

// The grey of screen pixel (x, y) in a client-area picture.
int grey_at(const e2e::Image &img, int x, int y) { return img.rgb[(static_cast<size_t>(y) * img.width + x) * 3]; }

class Pointer : public EndToEnd {
protected:
    // Window coordinates of screen pixel (x, y).
    void move_to(int x, int y) { e2e::pointer_move(window, x, menu_height + y); }
    e2e::Image client() { return e2e::grab_client(window, menu_height); }

    // Waits until the button region's middle shows `grey`; the last grey seen.
    int wait_button_grey(int grey) {
        int seen = -1;
        for (int i = 0; i < 200; i++) {
            e2e::Image img = client();
            if (img.width == 640) seen = grey_at(img, 140, 80);
            if (seen == grey) break;
            usleep(20000);
        }
        return seen;
    }
};

std::vector<std::string> lines_until_marker(e2e::Program &p) {
    std::vector<std::string> lines;
    std::string line;
    while (e2e::read_line(p, line, 10000)) {
        lines.push_back(line);
        if (e2e::code_of(line) == kMarker) break;
    }
    return lines;
}

TEST_F(Pointer, AClickOnAButtonHighlightsItWhilePressedAndGivesItsCode) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    ASSERT_EQ(wait_button_grey(170), 170) << "the button is drawn light grey";
    move_to(130, 75);
    e2e::pointer_button(true);
    EXPECT_EQ(wait_button_grey(85), 85) << "light grey shows inverted as dark grey while pressed";
    // (X only: Wayland shows no client's grab to another.)
    if (!e2e::on_wayland()) {
        EXPECT_TRUE(e2e::pointer_grabbed()) << "the pointer is grabbed while the button is held";
    }
    e2e::pointer_button(false);
    EXPECT_EQ(wait_button_grey(170), 170) << "the highlight goes with the release";
    e2e::keys("Home");
    EXPECT_EQ(lines_until_marker(program), (std::vector<std::string>{"code 700 130 75", "code 18176 130 75"}));
    if (!e2e::on_wayland()) {
        EXPECT_FALSE(e2e::pointer_grabbed());
    }
}

TEST_F(Pointer, PressAndMovesInARegionGiveItsCodesForEveryMove) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    move_to(310, 70);
    e2e::pointer_button(true);
    // Twenty moves in one burst: merged moves would give fewer codes.
    std::vector<std::pair<int, int>> moves;
    std::vector<std::string> expected = {"code 701 310 70"};
    for (int x = 311; x <= 330; x++) {
        moves.push_back({x, menu_height + 70});
        expected.push_back("code 702 " + std::to_string(x) + " 70");
    }
    e2e::pointer_moves(window, moves);
    e2e::pointer_button(false);
    e2e::keys("Home");
    expected.push_back("code 703 330 70");
    expected.push_back("code 18176 330 70");
    EXPECT_EQ(lines_until_marker(program), expected);
}

TEST_F(Pointer, AReleaseOutsideTheWindowStillArrivesAndRemovesTheHighlight) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    ASSERT_EQ(wait_button_grey(170), 170);
    move_to(130, 75);
    e2e::pointer_button(true);
    ASSERT_EQ(wait_button_grey(85), 85);
    // Below the window: no client pixel, no other window of ours.
    e2e::pointer_move(window, 130, menu_height + 400);
    e2e::pointer_button(false);
    EXPECT_EQ(wait_button_grey(170), 170) << "the release outside the window reached it";
    if (!e2e::on_wayland()) {
        EXPECT_FALSE(e2e::pointer_grabbed());
    }
}

// A message box takes the input from its owner: one that opens while the button
// is held ends the grab, so the release (which the window no longer takes) does
// not leave the whole display's pointer held, and the box's OK button can be
// clicked.
TEST_F(Pointer, AMessageBoxOpenedWhileTheButtonIsHeldEndsTheGrab) {
    if (e2e::on_wayland()) GTEST_SKIP() << "on Wayland no client can see another's pointer grab";
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"box"}));
    move_to(20, 200);
    e2e::pointer_button(true);
    ASSERT_TRUE(e2e::pointer_grabbed());
    e2e::keys("F8");
    std::string box = e2e::find_window_by_title("Vur Debug Message", 10000);
    ASSERT_FALSE(box.empty());
    e2e::pointer_button(false);
    EXPECT_FALSE(e2e::pointer_grabbed()) << "the pointer is still held with the box open";
    // The OK button sits in the bottom-right corner of the box.
    int width = 0, height = 0;
    e2e::window_size(box, &width, &height);
    e2e::pointer_move(box, width - 30, height - 20);
    e2e::pointer_button(true);
    e2e::pointer_button(false);
    std::string line;
    ASSERT_TRUE(e2e::read_line(program, line, 10000)) << "the click on OK did not answer the box";
    EXPECT_EQ(line, "box 1");
}

TEST_F(Pointer, MovesWithTheButtonUpGiveNothing) {
    ASSERT_NO_FATAL_FAILURE(start_keyprint());
    for (int x = 305; x <= 309; x++) move_to(x, 80);
    e2e::keys("Home");
    std::vector<std::string> lines = lines_until_marker(program);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(e2e::code_of(lines[0]), kMarker);
}

} // namespace
