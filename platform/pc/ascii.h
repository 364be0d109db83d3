// Text as DOS, the key scripts and the host's messages treat it: names compared with letters
// in either case the same, and outside text shown safely inside a message.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// How much of a refused text a message shows.
inline constexpr std::size_t kShownBytes = 40;

// Appends text as a message shows it from outside: its first kShownBytes bytes, each byte
// that is not printable ASCII (and the backslash) as \xNN, and "..." when the text goes on.
// A message stays one short line whatever it quotes: no NUL cuts it, no control character
// reaches the terminal.
inline void append_printable(std::string& shown, std::string_view text) {
    for (std::size_t i = 0; i < text.size() && i < kShownBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        }
    }
    if (text.size() > kShownBytes) shown += "...";
}

inline std::string printable(std::string_view text) {
    std::string shown;
    append_printable(shown, text);
    return shown;
}

// printable(text) in double quotes.
inline std::string quoted(std::string_view text) {
    std::string shown = "\"";
    append_printable(shown, text);
    shown += '"';
    return shown;
}

}  // namespace platform
