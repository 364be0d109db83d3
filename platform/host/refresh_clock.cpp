// The clock of the window backends.
#include "platform/host/refresh_clock.h"

#include "platform/pc/vga.h"

namespace host {

RefreshClock::Clock::time_point RefreshClock::deadline(std::uint32_t count) {
    if (Clock::now() >= refresh_start(count)) {
        // Late: wait for the next refresh the display starts and count on from there.
        const auto refreshes_now = static_cast<std::uint64_t>(seconds() * vga::kRefreshHz);
        lag_ = refreshes_now + 1 - count;
    }
    return refresh_start(count);
}

double RefreshClock::seconds() const {
    const auto now = held_ ? held_at_ : Clock::now();
    return std::chrono::duration<double>(now - start_).count();
}

void RefreshClock::hold() {
    if (held_) return;
    held_ = true;
    held_at_ = Clock::now();
}

void RefreshClock::resume() {
    if (!held_) return;
    held_ = false;
    start_ += Clock::now() - held_at_;
}

RefreshClock::Clock::time_point RefreshClock::refresh_start(std::uint32_t count) const {
    std::chrono::duration<double> at((static_cast<double>(count) + static_cast<double>(lag_)) /
                                     vga::kRefreshHz);
    return start_ + std::chrono::duration_cast<Clock::duration>(at);
}

}  // namespace host
