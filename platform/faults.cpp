// The counters of the fault injection.
#include "platform/faults.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace faults {

namespace {

// Makes one chosen call fail on purpose: configure parses a setting such as read:3 into a call and
// a target, and should_fail counts calls by kind until that target is met. Both share one State.
// The names must stand in the order of Call's values, since a name's index is cast to Call.
constexpr std::array<std::string_view, 6> kCallNames{"open",  "read",   "write",
                                                     "close", "rename", "alloc"};

struct State {
    bool configured = false;
    std::optional<Call> call;
    std::uint64_t target = 0;
    std::array<std::uint64_t, kCallNames.size()> counts{};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::optional<std::string> configure(const char* setting) {
    State& s = state();
    // Set even when the setting turns out bad, so should_fail does not read the environment again.
    s.configured = true;
    s.call.reset();
    s.counts.fill(0);
    if (setting == nullptr || *setting == '\0') return std::nullopt;
    std::string_view text(setting);
    auto bad = [&] {
        return "ZANTO_FAIL must be CALL:N with CALL one of open, read, write, close, rename, "
               "alloc and N from 1, not \"" +
               std::string(text) + "\"";
    };
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return bad();
    std::string_view name = text.substr(0, colon), number = text.substr(colon + 1);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // from_chars stops at the first non-digit, so 3x is caught by end, and a number too large by
    // ec.
    if (number.empty() || ec != std::errc{} || end != number.data() + number.size() || n == 0)
        return bad();
    for (std::size_t i = 0; i < kCallNames.size(); ++i) {
        if (kCallNames[i] == name) {
            s.call = static_cast<Call>(i);
            s.target = n;
            return std::nullopt;
        }
    }
    return bad();
}

bool should_fail(Call call) {
    State& s = state();
    if (!s.configured) configure(std::getenv("ZANTO_FAIL"));
    auto& count = s.counts[static_cast<std::size_t>(call)];
    ++count;
    // Equality, not at least: with read:3 the third read fails and the fourth succeeds. An unset
    // call equals no Call.
    return s.call == call && count == s.target;
}

}  // namespace faults
