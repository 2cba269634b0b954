// The window's own parts as the theme paints them: the menu bar of a Vur window
// against the same menu bar in a plain GTK window, on the same display.
#include <chrono>
#include <string>
#include <thread>

#include "e2e_fixture.h"

namespace {

// The menu bar of a plain GTK window with an area of 640*zoom x 240*zoom below
// it, once it has been painted (two grabs alike); empty when none showed.
e2e::Image plain_menu_bar(int zoom) {
    e2e::Program plain =
        e2e::start({e2e::plain_gtk_window_path(), "plain", std::to_string(640 * zoom), std::to_string(240 * zoom)});
    std::string line;
    e2e::Image bar;
    if (plain.pid > 0 && e2e::read_line(plain, line, 10000)) {
        std::string window = e2e::find_window_by_title("plain", 10000);
        int menu_height = window.empty() ? -1 : e2e::wait_client_area(window, zoom);
        for (int i = 0; i < 50 && menu_height > 0; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            e2e::Image now = e2e::grab(window, 0, 0, 640 * zoom, menu_height);
            if (now.width > 0 && now == bar) break;
            bar = now;
        }
    }
    e2e::kill_program(plain);
    return bar;
}

class MenuBarLook : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(MenuBarLook, TheMenuBarHasThePixelsOfAPlainGtkWindowsMenuBar) {
    zoom = GetParam();
    const e2e::Image plain = plain_menu_bar(zoom);
    ASSERT_GT(plain.width, 0) << "the plain GTK window showed no menu bar";
    ASSERT_NO_FATAL_FAILURE(start_keyprint({}, {"VUR_ZOOM=" + std::to_string(zoom)}));
    ASSERT_EQ(menu_height, plain.height) << "the menu bars differ in height";
    e2e::Image bar;
    for (int i = 0; i < 100 && bar != plain; i++) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        bar = e2e::grab(window, 0, 0, 640 * zoom, menu_height);
    }
    EXPECT_EQ(e2e::count_differences(bar, plain), 0)
        << "of " << plain.width * plain.height << " pixels; the plain bar's first pixel is " << int(plain.rgb[0]) << ","
        << int(plain.rgb[1]) << "," << int(plain.rgb[2]) << ", this one's "
        << (bar.width ? std::to_string(bar.rgb[0]) + "," + std::to_string(bar.rgb[1]) + "," + std::to_string(bar.rgb[2])
                      : std::string("none"));
}

INSTANTIATE_TEST_SUITE_P(AtEachZoom, MenuBarLook, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int> &info) { return "Zoom" + std::to_string(info.param); });

} // namespace
