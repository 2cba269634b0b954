// imm_test.cpp -- input contexts: none without an input method; with one, the
// open status is the window's and reaches the backend, and so does the place of
// the composition window, as a text cursor inside the client area.
#include "layer_harness.h"

#include <vector>

using namespace layer_test;

namespace {

TEST(Imm, NoInputMethodGivesNoContext) {
    HWND w = make_window();
    run_loop(w, [&] {
        HIMC imc = ImmGetContext(w);
        EXPECT_EQ(imc, nullptr);
        EXPECT_FALSE(ImmGetOpenStatus(imc));
        EXPECT_FALSE(ImmSetOpenStatus(imc, TRUE));
        EXPECT_FALSE(ImmGetOpenStatus(imc));
        ImmReleaseContext(w, imc);
    });
}

TEST(Imm, OpenStatusIsKeptAndPassedOn) {
    vur_headless::set_input_method_available(true);
    HWND w = make_window();
    run_loop(w, [&] {
        HIMC imc = ImmGetContext(w);
        ASSERT_NE(imc, nullptr);
        EXPECT_FALSE(ImmGetOpenStatus(imc));
        EXPECT_TRUE(ImmSetOpenStatus(imc, TRUE));
        ImmReleaseContext(w, imc);
        imc = ImmGetContext(w);
        EXPECT_TRUE(ImmGetOpenStatus(imc));
        EXPECT_TRUE(vur_headless::input_method_open());
        ImmSetOpenStatus(imc, FALSE);
        EXPECT_FALSE(ImmGetOpenStatus(imc));
        EXPECT_FALSE(vur_headless::input_method_open());
        // The user switching it in the backend is seen too.
        vur_platform::core_ime_open_changed(w, true);
        EXPECT_TRUE(ImmGetOpenStatus(imc));
        ImmReleaseContext(w, imc);
    });
}

// What ImmSetCompositionWindow hands the backend for each form.
struct form_case {
    const char *name;
    COMPOSITIONFORM form;
    bool placed; // false: the backend's default place
    RECT cursor;
};

TEST(Imm, TheCompositionWindowBecomesATextCursorInsideTheClientArea) {
    const form_case cases[] = {
        {"default", {CFS_DEFAULT, {10, 10}, {10, 10, 50, 30}}, false, {}},
        {"rect", {CFS_RECT, {10, 12}, {10, 12, 50, 30}}, true, {10, 12, 11, 30}},
        {"point", {CFS_POINT, {20, 30}, {}}, true, {20, 30, 21, 31}},
        // The window's client area is 200 x 100.
        {"rect cut at the bottom", {CFS_RECT, {5, 90}, {5, 90, 50, 130}}, true, {5, 90, 6, 100}},
        {"left of the client area", {CFS_POINT, {-1, 30}, {}}, false, {}},
        {"right of the client area", {CFS_POINT, {200, 30}, {}}, false, {}},
        {"below the client area", {CFS_POINT, {10, 100}, {}}, false, {}},
        {"an empty line", {CFS_RECT, {10, 20}, {10, 20, 50, 20}}, false, {}},
    };
    vur_headless::set_input_method_available(true);
    HWND w = make_window();
    run_loop(w, [&] {
        HIMC imc = ImmGetContext(w);
        ASSERT_NE(imc, nullptr);
        EXPECT_FALSE(ImmSetCompositionWindow(imc, nullptr));
        EXPECT_FALSE(ImmSetCompositionWindow(nullptr, const_cast<COMPOSITIONFORM *>(&cases[1].form)));
        for (const form_case &c : cases) {
            COMPOSITIONFORM form = c.form;
            // From a known place first, so that each case shows its own result.
            COMPOSITIONFORM known = {CFS_POINT, {1, 1}, {}};
            ImmSetCompositionWindow(imc, &known);
            EXPECT_TRUE(ImmSetCompositionWindow(imc, &form)) << c.name;
            RECT got{};
            bool placed = vur_headless::input_method_cursor(&got);
            EXPECT_EQ(placed, c.placed) << c.name;
            if (placed && c.placed) {
                EXPECT_EQ(std::vector<LONG>({got.left, got.top, got.right, got.bottom}),
                          std::vector<LONG>({c.cursor.left, c.cursor.top, c.cursor.right, c.cursor.bottom}))
                    << c.name;
            }
        }
        ImmReleaseContext(w, imc);
    });
}

} // namespace
