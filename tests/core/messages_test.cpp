// messages_test.cpp -- the layer's message loop: order of posted input, the
// characters TranslateMessage makes, key message parameters and key state,
// messages sent across threads, paint coalescing and timers.
#include "layer_harness.h"

#include "platform/core/backend/key_table.h"

#include <atomic>

using namespace layer_test;

namespace {

// Keeps only the WM_CHAR messages, in the order they were handled, and returns each one's wparam.
// A double-byte character therefore gives two entries, its lead byte first.
std::vector<unsigned> chars_of(const std::vector<received> &v) {
    std::vector<unsigned> out;
    for (auto &m : only(v, {WM_CHAR})) out.push_back(unsigned(m.wparam));
    return out;
}

TEST(Messages, PostedInputComesInOrderWithItsCharacterRightAfterTheKey) {
    HWND w = make_window();
    run_loop(w, [&] {
        vur_headless::key("a");
        vur_headless::click(5, 6);
        vur_headless::menu(42);
        vur_headless::text("z");
        // until_marker queues its command behind the injected input, so everything before it has
        // been handled once it returns. The filter then drops messages this test does not order,
        // such as paints.
        auto got = only(until_marker(w), {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_COMMAND});
        std::vector<UINT> kinds;
        for (auto &m : got) kinds.push_back(m.message);
        // The character of "a" must stand ahead of the click, although the click may already be
        // queued when TranslateMessage makes it. The last WM_CHAR has no key-down before it,
        // because text() delivers characters without a key.
        EXPECT_EQ(kinds, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_COMMAND, WM_CHAR}));
        ASSERT_EQ(got.size(), 6u);
        EXPECT_EQ(got[1].wparam, WPARAM('a'));
        // A mouse message packs the client position into lparam, x in the low word and y in the
        // high word: (5, 6) gives 0x60005.
        EXPECT_EQ(got[2].lparam, LPARAM(5 | (6 << 16)));
        EXPECT_EQ(got[4].wparam, WPARAM(42));
        EXPECT_EQ(got[5].wparam, WPARAM('z'));
    });
}

TEST(Messages, KeysYieldTheirCharactersOrNone) {
    struct key_case {
        const char *name;
        std::vector<unsigned> chars;
    };
    // CapsLock has to stay last: it is a toggle, so any letter case after it would come out in the
    // other case. An empty list means that the key must yield no WM_CHAR at all.
    const key_case cases[] = {
        {"a", {'a'}},       {"Shift+a", {'A'}}, {"Ctrl+a", {1}},  {"Ctrl+Shift+z", {26}}, {"1", {'1'}},
        {"Shift+1", {'!'}}, {"Space", {' '}},   {"Return", {13}}, {"BackSpace", {8}},     {"Escape", {27}},
        {"Tab", {9}},       {"Shift+Tab", {9}}, {"PageUp", {}},   {"Left", {}},           {"F1", {}},
        {"F12", {}},        {"Insert", {}},     {"Convert", {}},  {"Nonconvert", {}},     {"Shift", {}},
        {"Ctrl", {}},       {"CapsLock", {}},
    };
    HWND w = make_window();
    run_loop(w, [&] {
        for (const auto &c : cases) {
            ASSERT_TRUE(vur_headless::key(c.name)) << c.name;
            // until_marker empties the recorder each time, so a case sees only the characters of
            // its own key.
            EXPECT_EQ(chars_of(until_marker(w)), c.chars) << c.name;
        }
        // Caps Lock was pressed once above: letters are upper-case, Shift lowers them.
        vur_headless::key("q");
        vur_headless::key("Shift+q");
        EXPECT_EQ(chars_of(until_marker(w)), (std::vector<unsigned>{'Q', 'q'}));
    });
}

TEST(Messages, DoubleByteTextArrivesLeadByteFirst) {
    HWND w = make_window();
    run_loop(w, [&] {
        // text() takes UTF-8 and returns how many characters could not be converted.
        EXPECT_EQ(vur_headless::text("A\xE6\xBC\xA2"), 0); // "A漢"
        // The three UTF-8 bytes E6 BC A2 become the two Shift_JIS bytes 8A BF, and each byte
        // travels in a WM_CHAR of its own.
        EXPECT_EQ(chars_of(until_marker(w)), (std::vector<unsigned>{'A', 0x8A, 0xBF}));
        // A character with no Shift_JIS form arrives as '?', as utf8_to_sjis
        // converts it, and is counted.
        EXPECT_EQ(vur_headless::text("x\xF0\x9F\x98\x80y"), 1);
        // The four UTF-8 bytes in the middle are one character, so a single '?' stands for them
        // and the text around it is kept.
        EXPECT_EQ(chars_of(until_marker(w)), (std::vector<unsigned>{'x', '?', 'y'}));
    });
}

TEST(Messages, ADoubleByteCharacterIsQueuedWholeOrNotAtAll) {
    HWND w = make_window();
    run_loop(w, [&] {
        // The queue has to be empty before it is filled, or QUEUE_CAPACITY - 1 commands would not
        // leave exactly one place.
        ASSERT_TRUE(vur_headless::wait_idle());
        // While this function runs on the window thread the message loop cannot take anything out,
        // so the number of free places only shrinks.
        on_window_thread(w, [&] {
            // The window thread is busy here: one place is left in its queue.
            for (int i = 0; i < vur_platform::QUEUE_CAPACITY - 1; ++i) vur_headless::menu(1);
            vur_headless::text("\xE6\xBC\xA2"); // "漢": two bytes, no room for both
            return LRESULT(0);
        });
        ASSERT_TRUE(vur_headless::wait_idle()); // the queue has room again for the end marker
        EXPECT_EQ(chars_of(until_marker(w)), std::vector<unsigned>{}) << "a lead byte without its trail byte";
        vur_headless::text("\xE6\xBC\xA2");
        // With room in the queue the same text arrives whole, which shows that it was the full
        // queue that kept it out above.
        EXPECT_EQ(chars_of(until_marker(w)), (std::vector<unsigned>{0x8A, 0xBF}));

        // The same for a key that yields a double-byte character: taking its
        // key-down from a full queue leaves one place, not the two it needs.
        vur_platform::key_event k{};
        k.vk = 'A';
        k.scan = 0x1E;
        k.chars[0] = 0x8A;
        k.chars[1] = 0xBF;
        k.char_count = 2;
        on_window_thread(w, [&] {
            // The key-down and the QUEUE_CAPACITY - 1 commands after it fill the queue exactly.
            // The characters are made only later, when the loop takes the key-down out and
            // translates it.
            vur_platform::core_key_down(w, k);
            for (int i = 0; i < vur_platform::QUEUE_CAPACITY - 1; ++i) vur_headless::menu(1);
            return LRESULT(0);
        });
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(chars_of(until_marker(w)), std::vector<unsigned>{}) << "half a character from a key";
        vur_platform::core_key_down(w, k);
        EXPECT_EQ(chars_of(until_marker(w)), (std::vector<unsigned>{0x8A, 0xBF}));
    });
}

TEST(Messages, KeyMessagesCarryScanCodeAndModifierState) {
    HWND w = make_window();
    run_loop(w, [&] {
        vur_headless::key("Shift+Ctrl+PageUp");
        auto downs = only(until_marker(w), {WM_KEYDOWN});
        ASSERT_EQ(downs.size(), 3u); // Ctrl, Shift, Page Up
        const received &page_up = downs[2];
        EXPECT_EQ(page_up.wparam, WPARAM(VK_PRIOR));
        // Bits 16 to 23 of a key message's lparam hold the scan code. The mask leaves out the flag
        // bits above them.
        EXPECT_EQ((page_up.lparam >> 16) & 0xff, 0x49);
        // test_procedure stored these flags with GetKeyState while it handled the message, so they
        // stay right although the driver reads them after the keys were released.
        EXPECT_TRUE(page_up.shift);
        EXPECT_TRUE(page_up.ctrl);

        vur_headless::key("F1");
        downs = only(until_marker(w), {WM_KEYDOWN});
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ((downs[0].lparam >> 16) & 0xff, 0x3B);
        EXPECT_FALSE(downs[0].shift) << "the state is that of the message being handled";
        EXPECT_FALSE(downs[0].ctrl);
    });
}

TEST(Messages, AltCombinationsAndF10AreSystemKeys) {
    HWND w = make_window();
    run_loop(w, [&] {
        vur_headless::key(VK_F10);
        // The third modifier is Alt, which sends a WM_SYSKEYDOWN of its own before the one for X.
        vur_headless::key('X', vur_headless::modifiers{false, false, true});
        auto got = until_marker(w);
        // System keys must not show up as ordinary key-downs as well, and Alt+X must not type an
        // 'x'.
        EXPECT_TRUE(only(got, {WM_KEYDOWN, WM_CHAR}).empty());
        auto sys = only(got, {WM_SYSKEYDOWN});
        ASSERT_EQ(sys.size(), 3u); // F10, Alt, X
        EXPECT_EQ(sys[0].wparam, WPARAM(VK_F10));
        EXPECT_EQ(sys[2].wparam, WPARAM('X'));
    });
}

TEST(Messages, SentFromAnotherThreadRunsOnTheWindowThreadWhileTheSenderWaits) {
    HWND w = make_window();
    run_loop(w, [&] {
        std::thread::id ran_on;
        // The send returns only after the function has run, so ran_on can be captured by reference
        // and read afterwards without a lock.
        LRESULT r = on_window_thread(w, [&] {
            ran_on = std::this_thread::get_id();
            return LRESULT(77);
        });
        EXPECT_EQ(r, 77);
        EXPECT_EQ(ran_on, rec().window_thread);
    });
}

TEST(Messages, SendingToADestroyedWindowReturnsAtOnce) {
    HWND w = make_window();
    // The empty driver makes the harness close the window at once, so it is already destroyed when
    // run_loop returns.
    run_loop(w, [] {});
    // The null lparam would be dereferenced if this message reached test_procedure, so the send
    // has to give 0 without calling it.
    EXPECT_EQ(SendMessageA(w, WM_TEST_CALL, 0, 0), 0);
    EXPECT_EQ(rec().count(WM_DESTROY), 1u);
}

TEST(Messages, CloseDestroysTheWindowAndQuitEndsTheLoop) {
    HWND w = make_window();
    int code = run_loop(w, [&] { vur_headless::close(); });
    EXPECT_EQ(code, 0);
    auto got = rec().snapshot();
    std::vector<UINT> ends;
    for (auto &m : got)
        if (m.message == WM_CLOSE || m.message == WM_DESTROY) ends.push_back(m.message);
    // The harness sends a WM_CLOSE of its own when the driver ends, so more than one may be
    // recorded. Only the first two entries are compared.
    ASSERT_GE(ends.size(), 2u);
    EXPECT_EQ(ends[0], UINT(WM_CLOSE));
    EXPECT_EQ(ends[1], UINT(WM_DESTROY));
}

TEST(Messages, ACloseIsNotLostBehindAFullQueue) {
    HWND w = make_window();
    int code = run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        on_window_thread(w, [&] {
            // The window thread is busy here, so input piles up past the queue's room.
            for (int i = 0; i < 3 * vur_platform::QUEUE_CAPACITY; ++i) vur_headless::menu(1);
            // The queue is full by now, so a close that needed an ordinary free place would be
            // lost and the wait below would time out.
            vur_headless::close();
            return LRESULT(0);
        });
        // The close button's request, not the harness's own close at the end.
        EXPECT_TRUE(
            rec().wait_for([](const std::vector<received> &v) { return !only(v, {WM_DESTROY}).empty(); }, 5000));
    });
    EXPECT_EQ(code, 0);
}

TEST(Messages, InvalidationsCoalesceIntoOnePaintAfterOtherMessages) {
    HWND w = make_window();
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        // Clearing only after the loop is idle keeps the window's first paint out of the counts
        // below.
        rec().clear();
        // Both invalidations are made inside one call on the window thread, so no paint can be
        // handled between them.
        on_window_thread(w, [&] {
            RECT a{10, 10, 20, 20}, b{50, 5, 60, 8};
            InvalidateRect(w, &a, FALSE);
            InvalidateRect(w, &b, FALSE);
            vur_headless::menu(7); // posted: handled before the paint
            return LRESULT(0);
        });
        ASSERT_TRUE(rec().wait_for([](const std::vector<received> &v) {
            return only(v, {WM_PAINT, WM_COMMAND}).size() >= 2;
        }));
        auto got = only(rec().snapshot(), {WM_PAINT, WM_COMMAND});
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].message, UINT(WM_COMMAND));
        EXPECT_EQ(got[1].message, UINT(WM_PAINT));
        // The paint covers the box around both rectangles: left min(10, 50) = 10, top min(10, 5) =
        // 5, right max(20, 60) = 60, bottom max(20, 8) = 20.
        EXPECT_EQ(got[1].paint.left, 10);
        EXPECT_EQ(got[1].paint.top, 5);
        EXPECT_EQ(got[1].paint.right, 60);
        EXPECT_EQ(got[1].paint.bottom, 20);
    });
}

TEST(Messages, InvalidationFromAnotherThreadIsClippedAndPainted) {
    HWND w = make_window();
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        rec().clear();
        // This reaches past the 200 x 100 client area on the right and at the bottom, so the
        // painted rectangle must end at 200 and 100.
        RECT r{150, 80, 400, 400};
        InvalidateRect(w, &r, FALSE);
        ASSERT_TRUE(vur_headless::wait_idle());
        auto paints = only(rec().snapshot(), {WM_PAINT});
        ASSERT_EQ(paints.size(), 1u);
        EXPECT_EQ(paints[0].paint.right, 200);
        EXPECT_EQ(paints[0].paint.bottom, 100);
    });
}

TEST(Messages, APaintLeftUnansweredComesAgainOnlyWhenTheRegionGrows) {
    HWND w = make_window();
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        rec().ignore_paint = true;
        rec().clear();
        RECT r{0, 0, 5, 5};
        InvalidateRect(w, &r, FALSE);
        ASSERT_TRUE(vur_headless::wait_idle()) << "an unanswered paint must not keep the loop busy";
        EXPECT_EQ(rec().count(WM_PAINT), 1u);
        rec().ignore_paint = false;
        // The same rectangle adds no area to what is still unpainted, yet a new invalidation is
        // enough to bring a second paint. ignore_paint is cleared first so that this one is
        // answered.
        InvalidateRect(w, &r, FALSE);
        ASSERT_TRUE(vur_headless::wait_idle());
        auto paints = only(rec().snapshot(), {WM_PAINT});
        ASSERT_EQ(paints.size(), 2u);
        EXPECT_EQ(paints[1].paint.right, 5);
    });
}

// Atomic because the driver thread resets and reads it while paints run on the window thread.
std::atomic<int> presents_given{0};
void count_present(vur_platform::backend_window *, const RECT &) { ++presents_given; }

TEST(Messages, ABackendPacedByTheDisplayIsPaintedForAgainOnlyOnceItShowedTheLastFrame) {
    // The headless backend as a display that shows frames when told to; each
    // erasing paint presents the client area.
    static vur_platform::backend paced = [] {
        // A copy, so the headless backend's own table keeps its values. It is static because
        // make_window passes its address on to the layer.
        vur_platform::backend b = *vur_platform::headless_backend();
        b.paced_by_display = true;
        b.present = count_present;
        return b;
    }();
    HWND w = make_window("Paced", &paced);
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        // Until this frame is reported as shown, further paints are held back, and the first
        // InvalidateRect below would bring none.
        vur_platform::core_frame_shown(w); // the first paint's frame
        ASSERT_TRUE(vur_headless::wait_idle());
        rec().clear();
        presents_given = 0;
        RECT r{0, 0, 5, 5};
        InvalidateRect(w, &r, TRUE);
        ASSERT_TRUE(vur_headless::wait_idle());
        InvalidateRect(w, &r, TRUE);
        ASSERT_TRUE(vur_headless::wait_idle()) << "a paint held for the display must not keep the loop busy";
        // The second invalidation stays pending, since the frame of the first has not been shown.
        // core_frame_shown below releases it.
        EXPECT_EQ(rec().count(WM_PAINT), 1u);
        EXPECT_EQ(presents_given.load(), 1);
        vur_platform::core_frame_shown(w);
        ASSERT_TRUE(rec().wait_for([](const std::vector<received> &v) { return only(v, {WM_PAINT}).size() >= 2; }));
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(presents_given.load(), 2);
        vur_platform::core_frame_shown(w); // nothing left to paint: nothing comes
        vur_platform::core_frame_shown(w);
        ASSERT_TRUE(vur_headless::wait_idle());
        EXPECT_EQ(rec().count(WM_PAINT), 2u);
    });
}

TEST(Messages, ARegionGrownWhileAPaintIsLeftUnansweredIsPaintedAgain) {
    // Another thread invalidates while the window procedure is inside a WM_PAINT
    // that it answers without BeginPaint (as a program does until its screen is
    // ready): that invalidation came after the paint was handed out, so it is
    // painted, not held back until the region grows once more.
    HWND w = make_window();
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        rec().clear();
        // Set before ignore_paint, while the loop is idle: the function object is not atomic, and
        // the window thread reads it only once ignore_paint is true.
        rec().while_ignoring_paint = [w] {
            rec().ignore_paint = false; // the next paint is answered
            std::thread other([w] {
                RECT late{20, 30, 40, 50};
                InvalidateRect(w, &late, FALSE);
            });
            // Joining here puts the other thread's invalidation before the end of the unanswered
            // paint, which is the moment under test.
            other.join();
        };
        rec().ignore_paint = true;
        RECT first{0, 0, 5, 5};
        InvalidateRect(w, &first, FALSE);
        EXPECT_TRUE(
            rec().wait_for([](const std::vector<received> &v) { return only(v, {WM_PAINT}).size() >= 2; }, 2000))
            << "the invalidation made during the unanswered paint is never painted";
        auto paints = only(rec().snapshot(), {WM_PAINT});
        ASSERT_EQ(paints.size(), 2u);
        // The first rectangle was never validated, so it joins the late one: {0, 0, 5, 5} and {20,
        // 30, 40, 50} give {0, 0, 40, 50}.
        EXPECT_EQ(paints[1].paint.left, 0);
        EXPECT_EQ(paints[1].paint.right, 40);
        EXPECT_EQ(paints[1].paint.bottom, 50);
        // The recorder outlives this test, so the hook is taken out again.
        rec().while_ignoring_paint = nullptr;
    });
}

TEST(Messages, TimersRepeatWithTheirIdUntilKilled) {
    HWND w = make_window();
    run_loop(w, [&] {
        EXPECT_EQ(SetTimer(w, 5, 20, nullptr), UINT_PTR(5));
        ASSERT_TRUE(rec().wait_for([](const std::vector<received> &v) {
            int n = 0;
            for (auto &m : v) n += m.message == WM_TIMER && m.wparam == 5;
            return n >= 3;
        }));
        EXPECT_TRUE(KillTimer(w, 5));
        // The first call removed the timer, so a second one finds nothing to kill.
        EXPECT_FALSE(KillTimer(w, 5));
        until_marker(w); // a WM_TIMER already on its way is taken here
        // Five periods of 20 ms: a timer still running would be recorded in this time. The count
        // starts from zero because until_marker emptied the recorder.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(rec().count(WM_TIMER), 0u);
    });
}

} // namespace
