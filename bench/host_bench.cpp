// host_bench.cpp -- the host's two hot paths, each as a ratio to a limit measured
// in the same run:
// - a key: from the key message on the window thread to wait_key returning it on
//   the application thread, against a raw condition-variable hand-over between
//   two threads.  Both are timed as round trips that come back over the same raw
//   hand-over, so the ratio compares the key's path with one raw hand-over.
// - present_rect of the whole screen against memcpy of its 153,600 grey bytes.
#include "host/host.h"
#include "ratio.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// One direction of a raw hand-over: a counter under a mutex with a condition
// variable.
struct handover {
    std::mutex lock;
    std::condition_variable changed;
    unsigned long count = 0;

    void give() {
        {
            std::lock_guard<std::mutex> hold(lock);
            ++count;
        }
        changed.notify_one();
    }
    void await(unsigned long n) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return count >= n; });
    }
};

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_KeyToWaitKey(benchmark::State &state) {
    const int rounds = 30, per_round = 200;
    handover to_partner, from_partner, acks;
    const unsigned long total = (unsigned long)rounds * per_round;

    // The raw partner: answers each hand-over with one back.
    std::thread partner([&] {
        for (unsigned long n = 1; n <= total; ++n) {
            to_partner.await(n);
            from_partner.give();
        }
    });
    // The application thread: waits for keys and acknowledges each one.
    std::thread application([&] {
        for (unsigned long n = 1; n <= total; ++n) {
            if (wait_key(-1) <= 0) break;
            acks.give();
        }
    });

    // Alternating rounds of each side; each side's figure is the median of its
    // least disturbed round, as ratio.h does for its rounds.
    double best_subject = 1e300, best_limit = 1e300;
    std::vector<double> subject, limit;
    const LPARAM page_up = LPARAM(0x49) << 16;
    unsigned long sent = 0, raw = 0;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            limit.clear();
            subject.clear();
            for (int i = 0; i < per_round; ++i) {
                auto t0 = clock_type::now();
                to_partner.give();
                from_partner.await(++raw);
                auto t1 = clock_type::now();
                limit.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
            }
            for (int i = 0; i < per_round; ++i) {
                auto t0 = clock_type::now();
                window_procedure(main_window, WM_KEYDOWN, VK_PRIOR, page_up);
                acks.await(++sent);
                auto t1 = clock_type::now();
                subject.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
            }
            best_limit = std::min(best_limit, median(limit));
            best_subject = std::min(best_subject, median(subject));
        }
    }
    partner.join();
    application.join();
    double s = best_subject, l = best_limit;
    state.counters["subject_ns"] = s;
    state.counters["limit_ns"] = l;
    state.counters["ratio"] = s / l;
    state.counters["goal"] = 1.5;
}
BENCHMARK(BM_KeyToWaitKey)->Iterations(1)->UseRealTime();

void BM_PresentWholeScreen(benchmark::State &state) {
    std::vector<uint8_t> pixels(SCREEN_WIDTH / 4 * SCREEN_HEIGHT), grey(SCREEN_WIDTH * SCREEN_HEIGHT),
        copy_source(SCREEN_WIDTH * SCREEN_HEIGHT), copy_target(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 2654435761u >> 13);
    physical_screen.pixels = pixels.data();
    physical_screen.stride = SCREEN_WIDTH / 4;
    physical_screen.width = SCREEN_WIDTH;
    physical_screen.height = SCREEN_HEIGHT;
    screen_bits = grey.data();
    screen_ready.store(true);

    vur_bench::Ratio ratio;
    for (auto _ : state) {
        ratio.round([] { present_rect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1); },
                    [&] {
                        memcpy(copy_target.data(), copy_source.data(), copy_target.size());
                        benchmark::DoNotOptimize(copy_target.data());
                    },
                    16);
        benchmark::DoNotOptimize(grey.data());
    }
    ratio.report(state, 1.3);
    screen_ready.store(false);
    screen_bits = nullptr;
    physical_screen.pixels = nullptr;
}
BENCHMARK(BM_PresentWholeScreen);

} // namespace
