// The window's own parts as the theme paints them (the menu bar of a Vur window
// against the same menu bar in a plain GTK window, on the same display), and the
// screen in a window of any size: at the largest whole scale that fits, centred
// on the theme's background, with the pointer mapped back to screen pixels.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "e2e_fixture.h"
#include "support/scratch_folder.h"
#include "wayland_desktop.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A window manager on the tests' X display (Debian's openbox), with its files in
// a scratch folder; stopped by the destructor.
struct WindowManager {
    e2e::Program process;
    std::string home;
    bool start() {
        if (e2e::shell("command -v openbox").empty()) return false;
        home = e2e::scratch_directory();
        process = e2e::start({"/bin/sh", "-c", "exec openbox --sm-disable >/dev/null 2>&1"}, {"HOME=" + home});
        // Ready once the root names a window of the manager's that exists (a
        // manager stopped before leaves the root naming one that is gone).
        for (int i = 0; i < 200; i++) {
            std::string check = e2e::shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
            size_t id = check.find("window id # ");
            if (id != std::string::npos &&
                e2e::shell("xprop -id " + check.substr(id + 12) + " _NET_WM_NAME 2>/dev/null").find("Openbox") !=
                    std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    ~WindowManager() {
        e2e::kill_program(process);
        if (!home.empty()) test_support::remove_folder(home);
    }
};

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

struct LookCase {
    int zoom;
    bool window_manager; // under openbox (X only)
};

void PrintTo(const LookCase &c, std::ostream *os) {
    *os << "zoom " << c.zoom << (c.window_manager ? " under openbox" : "");
}

class MenuBarLook : public EndToEnd, public ::testing::WithParamInterface<LookCase> {};

TEST_P(MenuBarLook, TheMenuBarHasThePixelsOfAPlainGtkWindowsMenuBar) {
    zoom = GetParam().zoom;
    WindowManager manager;
    if (GetParam().window_manager) {
        if (e2e::on_wayland()) GTEST_SKIP() << "a window manager of X";
        if (!manager.start()) GTEST_SKIP() << "no window manager: openbox (Debian package openbox) is missing";
    }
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

INSTANTIATE_TEST_SUITE_P(AtEachZoom, MenuBarLook,
                         ::testing::Values(LookCase{1, false}, LookCase{2, false}, LookCase{3, false},
                                           LookCase{1, true}, LookCase{2, true}),
                         [](const ::testing::TestParamInfo<LookCase> &info) {
                             return "Zoom" + std::to_string(info.param.zoom) +
                                    (info.param.window_manager ? "UnderAWindowManager" : "");
                         });

} // namespace

namespace {

enum class Desktop { bare_x, x_with_window_manager, wayland };

struct SizeCase {
    const char *name;
    Desktop desktop;
    int start_zoom;    // VUR_ZOOM
    const char *how;   // resize W H, maximise, full-screen (F11), tiled
    int width, height; // for resize
    int scale;         // the scale the screen must be shown at
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

// What keyprint shows first, from the headless backend.
e2e::Image headless_first_picture() {
    std::string dir = e2e::scratch_directory();
    e2e::Program headless =
        e2e::start({e2e::keyprint_path()}, {"VUR_BACKEND=headless", "VUR_SCRIPT=snap " + dir + "/first.png; close"});
    e2e::Image picture;
    if (e2e::wait_exit(headless, 30000) == 0) picture = e2e::read_png(dir + "/first.png");
    test_support::remove_folder(dir);
    return picture;
}

// Where the screen must be in a window of this size: the largest whole scale
// (1 to 8) at which it fits below the menu bar, centred.
struct Place {
    int scale, left, top;
};
Place expected_place(int width, int height, int menu_height) {
    const int area_height = height - menu_height;
    int scale = std::clamp(std::min(width / 640, area_height / 240), 1, 8);
    return Place{scale, std::max(0, (width - 640 * scale) / 2),
                 menu_height + std::max(0, (area_height - 240 * scale) / 2)};
}

class WindowSize : public EndToEnd, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSize, TheScreenIsShownWholeAtTheLargestScaleThatFitsCentredAndThePointerMapsBack) {
    const SizeCase &c = GetParam();
    if ((c.desktop == Desktop::wayland) != e2e::on_wayland())
        GTEST_SKIP() << "a case for " << (e2e::on_wayland() ? "X" : "Wayland");
    WindowManager manager;
    if (c.desktop == Desktop::x_with_window_manager && !manager.start())
        GTEST_SKIP() << "no window manager: openbox (Debian package openbox) is missing";
    const e2e::Image expected = headless_first_picture();
    ASSERT_EQ(expected.width, 640) << "the headless run gave no picture";

    zoom = c.start_zoom;
    ASSERT_NO_FATAL_FAILURE(start_keyprint({}, {"VUR_ZOOM=" + std::to_string(zoom)}));
    const std::string how = c.how;
    if (how == "resize") {
        if (e2e::on_wayland())
            e2e::wayland::command("[con_id=" + window + "] resize set width " + std::to_string(c.width) +
                                  " px height " + std::to_string(c.height) + " px");
        else
            e2e::shell("xdotool windowsize " + window + " " + std::to_string(c.width) + " " + std::to_string(c.height));
    } else if (how == "maximise") {
        e2e::shell(e2e::xhelper_path() + " maximize " + window);
    } else if (how == "full-screen") {
        e2e::keys("F11");
    } else if (how == "tiled") {
        e2e::wayland::command("[con_id=" + window + "] floating disable");
    }

    // The window takes its new size, then shows the screen at its new place.
    // (The pointer waits at the menu bar's right end, where Wayland's pictures
    // show it over no part that is looked at.)
    int width = 0, height = 0;
    Place place{};
    e2e::Image shown;
    const auto began = clock_type::now();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        e2e::window_size(window, &width, &height);
        place = expected_place(width, height, menu_height);
        if (e2e::on_wayland()) e2e::pointer_move(window, width - 2, 1);
        if (place.scale == c.scale) shown = e2e::grab_picture(window, place.left, place.top, place.scale);
    } while (shown != expected && clock_type::now() - began < std::chrono::seconds(10));
    ASSERT_EQ(place.scale, c.scale) << "the window is " << width << " x " << height;
    EXPECT_EQ(e2e::count_differences(shown, expected), 0) << "at scale " << place.scale << " from " << place.left << ","
                                                          << place.top << " in " << width << " x " << height;

    // Around the screen one colour, the theme's background, as in the menu bar.
    const e2e::Image client = e2e::grab(window, 0, menu_height, width, height - menu_height);
    const e2e::Image corner = e2e::grab(window, 0, 0, 1, 1);
    ASSERT_EQ(client.width, width);
    ASSERT_EQ(corner.width, 1);
    int other = 0, first_other = -1;
    for (int y = 0; y < client.height; y++) {
        for (int x = 0; x < client.width; x++) {
            const bool inside = x >= place.left && x < place.left + 640 * place.scale && y + menu_height >= place.top &&
                                y + menu_height < place.top + 240 * place.scale;
            if (!inside && std::memcmp(&client.rgb[(size_t(y) * client.width + x) * 3], corner.rgb.data(), 3) != 0) {
                if (first_other < 0) first_other = y * client.width + x;
                other++;
            }
        }
    }
    EXPECT_EQ(other, 0) << "pixels around the screen unlike the menu bar's background, the first at "
                        << first_other % std::max(1, width) << "," << first_other / std::max(1, width);

    // The last window pixel of screen pixel (130, 75) still lies on it; a press
    // in the border is outside the screen, where no region is.
    const int s = place.scale;
    e2e::pointer_move(window, place.left + s * 130 + s - 1, place.top + s * 75 + s - 1);
    e2e::pointer_button(true);
    e2e::pointer_button(false);
    e2e::keys("Home");
    std::string line;
    ASSERT_TRUE(e2e::read_line(program, line, 10000));
    EXPECT_EQ(line.rfind("code 700 130 75", 0), 0u) << line;
    EXPECT_EQ(codes_until(0x4700), std::vector<int>{0x4700});
    if (place.left > 0 || place.top > menu_height) {
        const bool beside = place.left > 0;
        e2e::pointer_move(window, beside ? place.left - 1 : place.left + s * 130,
                          beside ? place.top + s * 75 : place.top - 1);
        e2e::pointer_button(true);
        e2e::pointer_button(false);
        e2e::keys("End");
        EXPECT_EQ(codes_until(0x4F00), std::vector<int>{0x4F00}) << "a press in the border gave a code";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SizeChanges, WindowSize,
    ::testing::Values(
        SizeCase{"ResizedLarger", Desktop::bare_x, 1, "resize", 1500, 800, 2},
        SizeCase{"ResizedBelowTheStartZoom", Desktop::bare_x, 2, "resize", 300, 100, 1},
        SizeCase{"ResizedUnderAWindowManager", Desktop::x_with_window_manager, 2, "resize", 1400, 1000, 2},
        SizeCase{"MaximisedUnderAWindowManager", Desktop::x_with_window_manager, 2, "maximise", 0, 0, 3},
        SizeCase{"FullScreenUnderAWindowManager", Desktop::x_with_window_manager, 1, "full-screen", 0, 0, 3},
        SizeCase{"ResizedOnWayland", Desktop::wayland, 1, "resize", 1600, 900, 2},
        SizeCase{"FullScreenOnWayland", Desktop::wayland, 2, "full-screen", 0, 0, 3},
        SizeCase{"TiledOnWayland", Desktop::wayland, 1, "tiled", 0, 0, 3}),
    [](const ::testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

} // namespace
