// The yardstick of every benchmark: a 64000-byte memcpy (one screen of video memory), timed
// in the same run, and the ratio of a benchmark's time per iteration to it (x_memcpy).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace bench {

inline constexpr std::size_t kYardstickBytes = 64000;

using Clock = std::chrono::steady_clock;

// Seconds per 64000-byte memcpy: the fastest copy seen so far in this run. Each call times
// a few more runs, so that a yardstick measured at a busy moment is soon replaced.
inline double memcpy_seconds() {
    static std::uint8_t from[kYardstickBytes], to[kYardstickBytes];
    static double best = 1;
    std::memset(from, 7, sizeof from);
    for (int run = 0; run < 5; ++run) {
        constexpr int kCopies = 1000;
        const auto start = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            std::memcpy(to, from, sizeof to);
            benchmark::DoNotOptimize(to);
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        best = std::min(best, took.count() / kCopies);
    }
    return best;
}

// Times the loop body of a benchmark and sets x_memcpy when the loop ends:
//   for (bench::Ratio ratio(state); auto _ : state) { ... }
// The memcpy is timed before and after, outside the measured time.
class Ratio {
  public:
    explicit Ratio(benchmark::State& state) : state_(state) {
        memcpy_seconds();
        start_ = Clock::now();
    }
    Ratio(const Ratio&) = delete;
    Ratio& operator=(const Ratio&) = delete;
    ~Ratio() {
        const std::chrono::duration<double> took = Clock::now() - start_;
        state_.counters["x_memcpy"] =
            took.count() / static_cast<double>(state_.iterations()) / memcpy_seconds();
    }

  private:
    benchmark::State& state_;
    Clock::time_point start_;
};

}  // namespace bench
