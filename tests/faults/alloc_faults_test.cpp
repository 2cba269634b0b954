// alloc_faults_test.cpp -- every allocation that the library's allocating
// operations make is failed in turn: the operation gives its documented result
// (none), keeps nothing allocated, and the drawing context is as the caller left
// it.  With no failure the operation succeeds and releasing its result leaves
// nothing behind.
#include "alloc_interposer.h"

#include "host/host.h"
#include "support/scratch_folder.h"

#include <vur.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Says how many failures the run injected, for the record.
struct injection_report : ::testing::Environment {
    void TearDown() override {
        std::printf("allocation failures injected: %ld\n", alloc_faults::total_failures_injected());
    }
};
const auto *report = ::testing::AddGlobalTestEnvironment(new injection_report);

using alloc_faults::disarm;
using alloc_faults::fail_nth;
using alloc_faults::failure_injected;
using alloc_faults::live_blocks;

// Fails allocation 1, 2, ... of `attempt` until a run meets no failure.  For each
// failed run `on_failure` checks the result; the last run's result goes to
// `on_success`, which releases it.  Leaks are counted around both.  Returns the
// number of failures injected.
template <class T>
int sweep(const std::function<T()> &attempt, const std::function<void(T)> &on_failure,
          const std::function<void(T)> &on_success) {
    for (int n = 1; n < 1000; ++n) {
        fail_nth(n);
        T result = attempt();
        bool failed = failure_injected();
        if (failed) {
            on_failure(result);
            long kept = live_blocks();
            disarm();
            EXPECT_EQ(kept, 0) << "blocks kept after allocation " << n << " failed";
            continue;
        }
        on_success(result);
        long kept = live_blocks();
        disarm();
        EXPECT_EQ(kept, 0) << "blocks kept after a successful run and its release";
        return n - 1;
    }
    ADD_FAILURE() << "the operation never ran without a failure";
    return 0;
}

// A drawing context with a target of its own, so that the context can be checked.
struct context_fixture : ::testing::Test {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 300 / 4);
    raster target{0, 16, 64, 300, pixels.data()};
    void SetUp() override {
        draw_target = &target;
        target_stack.count = 0;
        view_origin = vur_point{0, 0};
        select_color(3);
    }
    void expect_context_intact() {
        EXPECT_EQ(draw_target, &target);
        EXPECT_EQ(target_stack.count, 0);
        EXPECT_EQ(view_origin.x, 0);
        EXPECT_EQ(view_origin.y, 0);
        EXPECT_EQ(current_color, 3);
    }
};

using AllocationFaults = context_fixture;

TEST_F(AllocationFaults, CreateRasterGivesNoneAndKeepsNothing) {
    struct sizes {
        int width, height;
        bool own_buffer;
    } cases[] = {{10, 3, false}, {0, 0, false}, {640, 240, false}, {12, 12, true}};
    for (const sizes &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.own_buffer ? " given" : ""));
        std::vector<uint8_t> buffer(size_t(c.height) * size_t((c.width + 3) / 4) + 1, 0xEE);
        int injected =
            sweep<raster *>([&] { return create_raster(c.width, c.height, c.own_buffer ? buffer.data() : nullptr); },
                            [](raster *r) { EXPECT_EQ(r, nullptr); },
                            [](raster *r) {
                                ASSERT_NE(r, nullptr);
                                destroy_raster(r);
                            });
        EXPECT_EQ(injected, c.own_buffer ? 1 : 2) << "the buffer and the record";
        expect_context_intact();
    }
}

TEST_F(AllocationFaults, MakeViewWithoutRecordStorageGivesNone) {
    int injected = sweep<raster *>([&] { return make_view(nullptr, 5, 2, 8, 4, nullptr); },
                                   [](raster *v) { EXPECT_EQ(v, nullptr); },
                                   [&](raster *v) {
                                       ASSERT_NE(v, nullptr);
                                       EXPECT_EQ(v->pixels, target.pixels + 2 * target.stride + 1);
                                       destroy_raster(v);
                                   });
    EXPECT_EQ(injected, 1);
    // With the caller's record nothing is allocated, so nothing can fail.
    raster record;
    fail_nth(1);
    EXPECT_EQ(make_view(&target, 5, 2, 8, 4, &record), &record);
    EXPECT_FALSE(failure_injected());
    disarm();
    expect_context_intact();
}

TEST_F(AllocationFaults, OpenTextWindowGivesNoneAndKeepsNothing) {
    struct window {
        int x, y, width, height;
        unsigned flags;
    } cases[] = {{4, 4, 40, 20, 0}, {8, 2, 30, 16, TW_SAVE_BACKGROUND | TW_MARGIN | TW_FRAME}, {5, 3, 21, 9, 1}};
    for (const window &c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + " at x " + std::to_string(c.x));
        int injected =
            sweep<text_window *>([&] { return open_text_window(&target, c.x, c.y, c.width, c.height, c.flags); },
                                 [](text_window *w) { EXPECT_EQ(w, nullptr); },
                                 [&](text_window *w) {
                                     ASSERT_NE(w, nullptr);
                                     clear_text_window(w);
                                     print_in_window(w, "abc", 0);
                                     close_text_window(w);
                                 });
        EXPECT_EQ(injected, c.flags & TW_SAVE_BACKGROUND ? 3 : 1) << "the record, and the background's two";
        expect_context_intact();
    }
}

// A window taller than 256 rows at an x that is not a multiple of 4 keeps its
// left-edge column in a block of its own while it draws.  When that block cannot
// be had, the operation draws nothing and leaves the context as it was.
TEST_F(AllocationFaults, WritingIntoATallWindowAtAnOddXDrawsNothingWhenItsEdgeCannotBeKept) {
    std::memset(pixels.data(), 0x1B, pixels.size());
    text_window *w = open_text_window(&target, 5, 10, 40, 280, TW_MARGIN | TW_FRAME);
    ASSERT_NE(w, nullptr);
    set_window_color(w, 2);
    const std::function<void(text_window *)> operations[] = {
        [](text_window *win) { clear_text_window(win); },
        [](text_window *win) { print_in_window(win, "text\nmore", 0); },
        [](text_window *win) {
            uint8_t tile[2] = {0xE4, 0x1B};
            raster src{0, 1, 4, 2, tile};
            put_raster_in_window(win, &src, 0, 0, 4, 2, 0);
        },
    };
    int injected = 0;
    for (const auto &operation : operations) {
        for (int n = 1; n < 100; ++n) {
            const std::vector<uint8_t> before = pixels;
            fail_nth(n);
            operation(w);
            bool failed = failure_injected();
            long kept = live_blocks();
            disarm();
            EXPECT_EQ(kept, 0);
            expect_context_intact();
            if (!failed) break;
            ++injected;
            EXPECT_EQ(pixels, before) << "drew although allocation " << n << " failed";
        }
    }
    EXPECT_GE(injected, 3);
    close_text_window(w);
}

// Standard error into a memory file of its own, set up before and read after the
// watched call, so that the capture allocates nothing while allocations are
// counted.
struct stderr_capture {
    int file = memfd_create("stderr", MFD_CLOEXEC);
    int saved = dup(2);
    stderr_capture() { dup2(file, 2); }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::string text;
        char chunk[256];
        lseek(file, 0, SEEK_SET);
        for (ssize_t n; (n = read(file, chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
        close(file);
        return text;
    }
};

TEST_F(AllocationFaults, LoadRasterGivesNoneWithoutAMessageAndKeepsNothing) {
    test_support::scratch_folder folder("vur-faults");
    const std::string file_path = folder / "small.qim";
    const char *path = file_path.c_str();
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const char file[] = "#QIM000100050002\x01\x02\x03\x04";
    ASSERT_EQ(write(fd, file, sizeof file - 1), ssize_t(sizeof file - 1));
    close(fd);
    int injected = 0;
    for (int n = 1; n < 100; ++n) {
        stderr_capture capture;
        fail_nth(n);
        raster *r = load_raster(path);
        bool failed = failure_injected();
        if (!failed) {
            ASSERT_NE(r, nullptr);
            destroy_raster(r);
        }
        long kept = live_blocks();
        disarm();
        std::string said = capture.finish();
        EXPECT_EQ(kept, 0) << "allocation " << n;
        if (!failed) {
            EXPECT_EQ(said, "");
            break;
        }
        ++injected;
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(said, "") << "a raster that cannot be created is not reported";
    }
    EXPECT_EQ(injected, 2) << "the buffer and the record";
    expect_context_intact();
}

// Region records are never returned to the heap: a failed allocation gives none,
// and a released record is reused without allocating at all.
TEST(RegionAllocationFaults, NewRegionGivesNoneOnlyWhenNoRecordIsFree) {
    ASSERT_EQ(region_free_list, nullptr);
    fail_nth(1);
    region *none = new_region_ex(1, 2, 3, 4, 5, 6, 7);
    EXPECT_TRUE(failure_injected());
    EXPECT_EQ(alloc_faults::live_blocks(), 0);
    disarm();
    EXPECT_EQ(none, nullptr);

    fail_nth(1);
    EXPECT_EQ(new_region(1, 2, 3, 4, 5), nullptr);
    disarm();

    region *r = new_region(1, 2, 3, 4, 9);
    ASSERT_NE(r, nullptr);
    detach_region(r, 1);
    fail_nth(1);
    region *again = new_region_ex(10, 20, 30, 40, NO_CODE, NO_CODE, 11);
    EXPECT_FALSE(failure_injected()) << "a free record is reused without allocating";
    disarm();
    EXPECT_EQ(again, r);
    EXPECT_EQ(again->up_code, 11);

    // No root can be had: there is no tree, and hit tests find nothing.
    fail_nth(1);
    reset_regions();
    disarm();
    EXPECT_EQ(region_root, nullptr);
    attach_region(nullptr, new_region(0, 0, 10, 10, 3));
    EXPECT_EQ(region_root, nullptr);
}

} // namespace
