// dialogs_test.cpp -- MessageBoxA on the headless backend: from the window
// thread and from another thread, texts converted from code page 932, and the
// modal loop that keeps timers and painting going while the owner takes no input.
#include "layer_harness.h"

using namespace layer_test;

namespace {

// The same text twice: the code page 932 bytes a caller passes, then the UTF-8 form in which the
// backend records the box. The two must be changed together.
const char not_implemented[] = "\x96\xa2\x8e\xc0\x91\x95\x82\xc5\x82\xb7\x81\x42 m(__)m";
const char not_implemented_utf8[] = "\xE6\x9C\xAA\xE5\xAE\x9F\xE8\xA3\x85\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82 m(__)m";

TEST(Dialogs, BoxOnTheWindowThreadIsAnsweredWithOkAndRecorded) {
    HWND w = make_window();
    run_loop(w, [&] {
        // MessageBoxA runs on the window thread here and still returns, because outside manual
        // mode the backend answers the box without a call to answer_message_box.
        LRESULT r =
            on_window_thread(w, [&] { return LRESULT(MessageBoxA(w, not_implemented, "Vur Debug Message", MB_OK)); });
        EXPECT_EQ(r, IDOK);
        auto boxes = vur_headless::message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Vur Debug Message");
        EXPECT_EQ(boxes[0].text, not_implemented_utf8);
        EXPECT_EQ(boxes[0].result, IDOK);
    });
}

TEST(Dialogs, BoxFromAnotherThreadIsShownByTheWindowThread) {
    HWND w = make_window();
    run_loop(w, [&] {
        // The body of run_loop is the other thread: it calls MessageBoxA directly and gets the
        // answer after the window thread has shown the box.
        EXPECT_EQ(MessageBoxA(w, "line one\nline two", "About", MB_OK), IDOK);
        auto boxes = vur_headless::message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "line one\nline two");
    });
}

TEST(Dialogs, OpenBoxKeepsTimersAndPaintingWhileTheOwnerTakesNoInput) {
    HWND w = make_window();
    // In manual mode a box stays open until answer_message_box, which gives the test time to look
    // at what happens meanwhile.
    vur_headless::set_manual_message_boxes(true);
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        SetTimer(w, 9, 20, nullptr);
        // -1 stands for a call that has not returned. The asking thread stores the answer and this
        // one reads it, hence the atomic.
        std::atomic<int> result{-1};
        // MessageBoxA blocks until the box is answered, so it needs a thread of its own; called
        // here it would keep the test from reaching answer_message_box.
        std::thread asker([&] { result = MessageBoxA(w, "wait", "Box", MB_OK); });
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        // Cleared only once the box is open, so a timer or paint message found below was received
        // while it was open.
        rec().clear();
        vur_headless::key("a"); // dropped: the owner is disabled
        vur_headless::close();  // dropped too
        RECT r{0, 0, 3, 3};
        InvalidateRect(w, &r, FALSE);
        EXPECT_TRUE(rec().wait_for([](const std::vector<received> &v) {
            bool timer = false, paint = false;
            for (auto &m : v) {
                timer |= m.message == WM_TIMER;
                paint |= m.message == WM_PAINT;
            }
            return timer && paint;
        }));
        EXPECT_EQ(result.load(), -1) << "the box is still open";
        EXPECT_TRUE(vur_headless::answer_message_box(IDOK));
        asker.join();
        EXPECT_EQ(result.load(), IDOK);
        KillTimer(w, 9);
        // Read after the box has closed, so input that was merely held back and delivered
        // afterwards would be found too.
        auto got = until_marker(w);
        EXPECT_TRUE(only(got, {WM_KEYDOWN, WM_CHAR, WM_CLOSE}).empty());
        EXPECT_FALSE(vur_headless::answer_message_box()) << "no box is open any more";
    });
}

TEST(Dialogs, InputQueuedBeforeTheBoxOpenedDoesNotReachTheOwnerWhileItIsOpen) {
    HWND w = make_window();
    vur_headless::set_manual_message_boxes(true);
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        rec().clear();
        std::atomic<LRESULT> result{-1};
        std::thread asker([&] {
            // The input and the box come from one callback on the window thread, which leaves that
            // thread no chance to handle the input before the box's loop takes over.
            result = on_window_thread(w, [&] {
                // Typed while the window thread is busy, before the box opens.
                vur_headless::key("a");
                vur_headless::click(3, 4);
                vur_headless::menu(42);
                return LRESULT(MessageBoxA(w, "wait", "Box", MB_OK));
            });
        });
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_TRUE(vur_headless::answer_message_box(IDOK));
        asker.join();
        EXPECT_EQ(result.load(), IDOK);
        auto got = until_marker(w);
        EXPECT_TRUE(only(got, {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_COMMAND}).empty())
            << "the owner took input while its box was open";
    });
}

TEST(Dialogs, NestedBoxesAreAnsweredNewestFirstAndEachIsAnswerable) {
    HWND w = make_window();
    vur_headless::set_manual_message_boxes(true);
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        std::atomic<int> outer{-1}, inner{-1};
        std::thread first([&] { outer = MessageBoxA(w, "outer", "Box", MB_OK); });
        // Waiting for each box before going on fixes the order, so the newest is certain to be
        // "inner".
        ASSERT_TRUE(vur_headless::wait_message_boxes(1));
        // Shown by the window thread inside the first box's loop.
        std::thread second([&] { inner = MessageBoxA(w, "inner", "Box", MB_OK); });
        ASSERT_TRUE(vur_headless::wait_message_boxes(2));
        EXPECT_TRUE(vur_headless::answer_message_box(IDOK));
        // Joined before outer is checked: with the inner call returned, a -1 in outer shows that
        // the answer reached one box only.
        second.join();
        EXPECT_EQ(inner.load(), IDOK);
        EXPECT_EQ(outer.load(), -1) << "the first box is still open";
        EXPECT_TRUE(vur_headless::answer_message_box(IDOK)) << "the first box can still be answered";
        first.join();
        EXPECT_EQ(outer.load(), IDOK);
        auto boxes = vur_headless::message_boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].result, IDOK);
        EXPECT_EQ(boxes[1].result, IDOK);
        EXPECT_FALSE(vur_headless::answer_message_box());
    });
}

} // namespace
