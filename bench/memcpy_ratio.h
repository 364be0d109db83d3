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

// The fastest of several timed runs of 64000-byte memcpys, in seconds per copy.
inline double memcpy_seconds() {
    static const double seconds = [] {
        static std::uint8_t from[kYardstickBytes], to[kYardstickBytes];
        std::memset(from, 7, sizeof from);
        double best = 1;
        for (int run = 0; run < 20; ++run) {
            constexpr int kCopies = 2000;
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
    }();
    return seconds;
}

// Times the loop body of a benchmark and sets x_memcpy when the loop ends:
//   for (bench::Ratio ratio(state); auto _ : state) { ... }
// The memcpy is timed first, outside the measured time.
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
