// The counters of the fault injection and of the stops for tests.
#include "platform/pc/faults.h"

#include <signal.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "platform/pc/ascii.h"

namespace faults {

namespace {

constexpr std::array<std::string_view, 7> kCallNames{"open",   "read",  "write", "close",
                                                     "rename", "alloc", "link"};
// The stops also know the retrace count, which is no call.
constexpr std::size_t kRefresh = kCallNames.size();

// One setting CALL:N: which call (an index of kCallNames, or kRefresh) and its count.
struct Rule {
    std::optional<std::size_t> call;
    std::uint64_t target = 0;
};

struct State {
    bool configured = false;
    Rule fail;
    Rule stop;
    std::array<std::uint64_t, kCallNames.size()> counts{};
};

State& state() {
    static State s;
    return s;
}

// Reads "CALL:N" into rule; an error text names the variable and what it must be.
std::optional<std::string> parse_rule(const char* setting, const char* variable, bool with_refresh,
                                      Rule& rule) {
    rule = {};
    if (setting == nullptr || *setting == '\0') return std::nullopt;
    std::string_view text(setting);
    auto bad = [&] {
        return std::string(variable) +
               " must be CALL:N with CALL one of open, read, write, close, rename, alloc, link" +
               (with_refresh ? ", refresh" : "") + " and N from 1, not " + platform::quoted(text);
    };
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return bad();
    std::string_view name = text.substr(0, colon), number = text.substr(colon + 1);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (number.empty() || ec != std::errc{} || end != number.data() + number.size() || n == 0)
        return bad();
    for (std::size_t i = 0; i < kCallNames.size(); ++i) {
        if (kCallNames[i] == name) rule = {i, n};
    }
    if (with_refresh && name == "refresh") rule = {kRefresh, n};
    if (!rule.call) return bad();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> configure(const char* setting) {
    State& s = state();
    s.configured = true;
    s.counts.fill(0);
    return parse_rule(setting, "ZANTO_FAIL", false, s.fail);
}

std::optional<std::string> configure_stop(const char* setting) {
    return parse_rule(setting, "ZANTO_STOP", true, state().stop);
}

bool should_fail(Call call) {
    State& s = state();
    if (!s.configured) configure(std::getenv("ZANTO_FAIL"));
    const auto index = static_cast<std::size_t>(call);
    auto& count = s.counts[index];
    ++count;
    if (s.stop.call == index && count == s.stop.target) ::raise(SIGSTOP);
    return s.fail.call == index && count == s.fail.target;
}

void reached_refresh(std::uint64_t count) {
    const State& s = state();
    if (s.stop.call == kRefresh && count == s.stop.target) ::raise(SIGSTOP);
}

}  // namespace faults
