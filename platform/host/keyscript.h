// Key events, key names and the key-script text that --keys reads and --record writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A key is its make code (PC scan code set 1, 1..127), or kPauseKey: Pause sends no make
// code of its own (E1 1D 45 E1 9D C5), so it gets a number outside the make codes.
inline constexpr int kPauseKey = 256;

// Make codes the host refers to by name.
inline constexpr int kEscKey = 1;
inline constexpr int kCtrlKey = 29;
inline constexpr int kLeftShiftKey = 42;
inline constexpr int kRightShiftKey = 54;
inline constexpr int kAltKey = 56;
inline constexpr int kCapsLockKey = 58;

struct KeyEvent {
    std::uint32_t when = 0;  // the retrace count at which the program first sees it
    bool down = true;        // press (or typematic repeat) or release
    int key = 0;
};

// Case-insensitive: "Esc", "f7", "#30"; nullopt for an unknown name.
std::optional<int> key_from_name(std::string_view name);
// The name a script uses for the key: the canonical name, or "#NN".
std::string key_name(int key);

struct KeyScript {
    std::vector<KeyEvent> events;      // in delivery order, times never decreasing
    std::optional<std::string> error;  // "FILE:LINE: what is wrong" when the text is bad
};

// Parses a key script; file_name only serves the error message.
KeyScript parse_key_script(std::string_view text, std::string_view file_name);

// One line of a script (without the line end), as --record writes it.
std::string format_key_event(const KeyEvent& event);

}  // namespace host
