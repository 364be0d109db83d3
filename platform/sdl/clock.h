// The SDL backend's clock: refresh n of the program begins at start + (n + lag) / 70.086 s,
// where lag counts the refreshes the program was too late for; waits sleep to that absolute
// deadline and never spin. The display's own refresh rate plays no part.
#pragma once

#include <chrono>
#include <cstdint>

namespace host::sdl {

class RefreshClock {
  public:
    using Clock = std::chrono::steady_clock;

    // The program's refresh 0 begins now.
    void start() { start_ = Clock::now(); }
    // Sleeps until refresh count begins; a refresh already begun waits for the next one.
    void sleep_until(std::uint32_t count);
    // Seconds since refresh 0.
    double seconds() const;

  private:
    Clock::time_point refresh_start(std::uint32_t count) const;

    Clock::time_point start_ = Clock::now();
    std::uint64_t lag_ = 0;  // refreshes the program was too late for, in all
};

}  // namespace host::sdl
