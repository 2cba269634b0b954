// script_stress_test.cpp -- a script's click at the start of a run must meet the
// regions the program attached before its first wait, and a click after a key
// the region made in answer to it, on every one of 200 runs, eight at a time so
// that the runs load the machine for each other.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// One run of script_app: its standard output, or "status N" when it failed.
std::string run_once(const char *mode, const char *script) {
    test_support::child_options options;
    options.environment = {"DISPLAY", "WAYLAND_DISPLAY", "VUR_BACKEND=headless", std::string("VUR_SCRIPT=") + script};
    options.seconds = 30;
    test_support::child_result r = test_support::run_child({SCRIPT_APP_PATH, mode}, options);
    if (r.status != 0) return "status " + std::to_string(r.status);
    return r.out;
}

TEST(ScriptStress, ClicksMeetTheirRegionsOnEveryRunUnderLoad) {
    struct play {
        const char *mode;
        const char *script;
        const char *codes;
    };
    const play plays[] = {
        {"regions", "click 20 20; key Escape", "code=65537\ncode=27\n"},
        {"on-key", "key a; click 20 20; key Escape", "first=97\ncode=65537\ncode=27\n"},
    };
    const int RUNS = 200, PARALLEL = 8;
    std::atomic<int> next{0};
    std::vector<std::string> wrong(RUNS);
    std::vector<std::thread> workers;
    for (int w = 0; w < PARALLEL; ++w)
        workers.emplace_back([&] {
            for (int i; (i = next++) < RUNS;) {
                const play &p = plays[i % 2];
                std::string out = run_once(p.mode, p.script);
                if (out != p.codes) wrong[size_t(i)] = std::string(p.mode) + " gave " + out;
            }
        });
    for (auto &t : workers) t.join();
    int failures = 0;
    for (int i = 0; i < RUNS; ++i)
        if (!wrong[size_t(i)].empty() && ++failures <= 5) ADD_FAILURE() << "run " << i << ": " << wrong[size_t(i)];
    EXPECT_EQ(failures, 0) << "of " << RUNS << " runs";
}

} // namespace
