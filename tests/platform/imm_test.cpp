// imm_test.cpp -- input contexts: none without an input method; with one, the
// open status is the window's and reaches the backend.
#include "layer_harness.h"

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

} // namespace
