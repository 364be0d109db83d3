// Key events, key names and the key-script text that --keys reads and --record writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct KeyEvent {
    std::uint32_t when = 0;  // the retrace count at which the program first sees it
    bool down = true;        // press (or typematic repeat) or release
    int key = 0;             // a make code or scan::kPause (platform/pc/scan_codes.h)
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
