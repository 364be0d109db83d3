// The clock of the window backends: refresh n of the program begins at start + (n + lag) / 70.086
// s, where lag counts the refreshes the program was too late for; waits sleep to that absolute
// deadline (each backend sleeps its own way) and never spin. The display's own refresh rate plays
// no part. While the clock is held (the window minimised, the page hidden) no time passes for the
// program: resuming moves start on by the time held, so the refreshes go on from where they
// stopped, with none to catch up.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

class RefreshClock {
  public:
    using Clock = std::chrono::steady_clock;

    // The program's refresh 0 begins now.
    void start() { start_ = Clock::now(); }
    // When refresh count begins, for a sleep to it; for a refresh already begun, the next
    // one the display starts, and the counting goes on from there.
    Clock::time_point deadline(std::uint32_t count);
    // Seconds since refresh 0, the time held left out.
    double seconds() const;
    // Stops the program's time, until resume moves start on by the time it was held.
    void hold();
    void resume();

  private:
    Clock::time_point refresh_start(std::uint32_t count) const;

    Clock::time_point start_ = Clock::now();
    std::uint64_t lag_ = 0;  // refreshes the program was too late for, in all
    bool held_ = false;
    Clock::time_point held_at_{};
};

}  // namespace host
