// e2e_fixture.h -- the base of every end-to-end test: skips when there is no
// display (the wrapper found no Xvfb, or no sway under Wayland), and never leaves
// a program running.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e_support.h"

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (!e2e::missing_tool().empty())
            GTEST_SKIP() << "no display: " << e2e::missing_tool() << " is missing: end-to-end test skipped";
        if ((!display || !*display) && !e2e::on_wayland())
            GTEST_SKIP() << "no X display (Xvfb is missing): end-to-end test skipped";
    }
    void TearDown() override { e2e::kill_program(program); }

    // Starts keyprint with these arguments and waits until it reports that it is
    // ready (its first "ime" line) and its window is focused.  Fills window and
    // menu_height.
    void start_keyprint(const std::vector<std::string> &args = {}, const std::vector<std::string> &settings = {}) {
        std::vector<std::string> argv = run_as;
        argv.push_back(e2e::keyprint_path());
        argv.insert(argv.end(), args.begin(), args.end());
        program = e2e::start(argv, settings);
        ASSERT_GT(program.pid, 0);
        ASSERT_TRUE(e2e::read_line(program, first_line, 10000)) << "keyprint printed nothing";
        window = e2e::find_main_window();
        ASSERT_FALSE(window.empty()) << "no window of class MainClass";
        menu_height = e2e::wait_client_area(window, zoom);
        ASSERT_GT(menu_height, 0);
        e2e::focus(window);
    }

    // The codes printed until `last` arrives (included), waiting at most 10 s
    // for each line.
    std::vector<int> codes_until(int last) {
        std::vector<int> codes;
        std::string line;
        while (e2e::read_line(program, line, 10000)) {
            int c = e2e::code_of(line);
            if (c < 0) continue;
            codes.push_back(c);
            if (c == last) break;
        }
        return codes;
    }

    e2e::Program program;
    std::string first_line;
    std::string window;
    int menu_height = 0;
    int zoom = 1;                    // set before start_keyprint when VUR_ZOOM is given
    std::vector<std::string> run_as; // a command keyprint runs under (setpriv ...), or none
};
