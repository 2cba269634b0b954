// ratio.h -- benchmarks report each figure as a ratio to a limit measured in the
// same run, so that a busy machine slows both sides alike.
//
// measure_ratio runs the subject and the limit in alternating rounds and keeps the
// fastest round of each (the round least disturbed by other work).  The benchmark
// then reports the counters "ratio" (subject / limit) and "goal" (the ratio we aim
// to stay under); Google Benchmark's own time column is the subject's.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace vur_bench {

template <class F>
inline double best_round_ns(F &&f, int reps) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}

// Runs inside a benchmark's `for (auto _ : state)` loop body: one round of each
// side per iteration.  Call report_ratio after the loop.
struct Ratio {
    double best_subject = 1e300;
    double best_limit = 1e300;

    template <class Subject, class Limit>
    void round(Subject &&subject, Limit &&limit, int reps = 64) {
        best_limit = std::min(best_limit, best_round_ns(limit, reps));
        best_subject = std::min(best_subject, best_round_ns(subject, reps));
    }

    void report(benchmark::State &state, double goal) const {
        state.counters["subject_ns"] = best_subject;
        state.counters["limit_ns"] = best_limit;
        state.counters["ratio"] = best_subject / best_limit;
        state.counters["goal"] = goal;
    }
};

} // namespace vur_bench
