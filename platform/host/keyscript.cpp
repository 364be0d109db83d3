// The key-script format: "<when> <down|up> <key>" per line, with names for the keys.
#include "platform/host/keyscript.h"

#include <array>
#include <cctype>
#include <charconv>
#include <limits>

#include "platform/pc/ascii.h"
#include "platform/pc/scan_codes.h"

namespace host {

namespace {

// Translates between key scripts and key events in both directions. parse_key_script splits each
// line into words, reads the time with parse_decimal and the key with key_from_name, and yields
// events in order of time, or an error and no events. format_key_event writes one event as such a
// line, using key_name, so a recorded run can be played back as a script. Both lookups share the
// table of named keys and add letters, digits, function keys and plain numbers by rule.
struct NamedKey {
    std::string_view name;
    int key;
};

// The canonical names; letters, digits and F1..F12 are added by the lookups below.
constexpr std::array kNamedKeys{
    NamedKey{"Esc", scan::kEsc},
    NamedKey{"Tab", scan::kTab},
    NamedKey{"Enter", scan::kEnter},
    NamedKey{"Space", scan::kSpace},
    NamedKey{"Backspace", scan::kBackspace},
    NamedKey{"Left", scan::kLeft},
    NamedKey{"Right", scan::kRight},
    NamedKey{"Up", scan::kUp},
    NamedKey{"Down", scan::kDown},
    NamedKey{"Ctrl", scan::kCtrl},
    NamedKey{"Alt", scan::kAlt},
    NamedKey{"Shift", scan::kLeftShift},
    NamedKey{"Delete", scan::kDelete},
    NamedKey{"Insert", scan::kInsert},
    NamedKey{"Home", scan::kHome},
    NamedKey{"End", scan::kEnd},
    NamedKey{"PageUp", scan::kPageUp},
    NamedKey{"PageDown", scan::kPageDown},
    NamedKey{"Pause", scan::kPause},
};

// Parses all of text as a decimal number no larger than limit.
std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t limit) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12x" is caught by the end
    // check; a number too big for 64 bits is caught by ec.
    if (ec != std::errc{} || end != text.data() + text.size() || value > limit) return std::nullopt;
    return value;
}

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Space at the end of the line leaves an empty word here, which is dropped; callers can
        // rely on each word having a first character.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::optional<int> key_from_name(std::string_view name) {
    for (const auto& named : kNamedKeys) {
        if (platform::equal_ignoring_case(name, named.name)) return named.key;
    }
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Letters go through a table because scan codes follow the keyboard's rows, not the
        // alphabet.
        if (c >= 'A' && c <= 'Z') return scan::kLetters[static_cast<std::size_t>(c - 'A')];
        if (c == '0') return scan::kDigit0;
        // '0' is handled apart because its key comes after '9': "7" gives kDigit1 + 6.
        if (c >= '1' && c <= '9') return c - '1' + scan::kDigit1;
    }
    if (name.size() >= 2 && (name[0] == 'f' || name[0] == 'F')) {
        // "F12" parses to 12 and takes entry 11. The test on name[1] refuses a leading zero, as in
        // "F01"; a lone "F" was already taken as the letter.
        if (auto n = parse_decimal(name.substr(1), 12); n && *n >= 1 && name[1] != '0')
            return scan::kFunctionKeys[static_cast<std::size_t>(*n - 1)];
    }
    if (name.size() >= 2 && name[0] == '#') {
        if (auto n = parse_decimal(name.substr(1), 127); n && *n >= 1) return static_cast<int>(*n);
    }
    return std::nullopt;
}

std::string key_name(int key) {
    for (const auto& named : kNamedKeys) {
        if (named.key == key) return std::string(named.name);
    }
    for (std::size_t i = 0; i < scan::kLetters.size(); ++i) {
        if (scan::kLetters[i] == key) return std::string(1, static_cast<char>('A' + i));
    }
    for (std::size_t i = 0; i < scan::kFunctionKeys.size(); ++i) {
        if (scan::kFunctionKeys[i] == key) return std::string("F").append(std::to_string(i + 1));
    }
    if (key == scan::kDigit0) return "0";
    if (key >= scan::kDigit1 && key < scan::kDigit0)
        return std::string(1, static_cast<char>('1' + key - scan::kDigit1));
    // A key without a name is written by number. key_from_name reads that back for 1 to 127 only.
    return std::string("#").append(std::to_string(key));
}

KeyScript parse_key_script(std::string_view text, std::string_view file_name) {
    KeyScript script;
    std::uint32_t previous = 0;
    int line_number = 0;
    auto fail = [&](const std::string& what) {
        // Events already read are dropped, so a caller never gets half a script along with an
        // error.
        script.events.clear();
        script.error = std::string(file_name) + ":" + std::to_string(line_number) + ": " + what;
        return script;
    };
    while (!text.empty()) {
        ++line_number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        auto words = split_words(line);
        // Only a '#' that begins the first word makes a comment. Text after the key is refused by
        // the word count, and "#86" as the third word is still a key.
        if (words.empty() || words[0].front() == '#') continue;
        if (words.size() != 3) return fail("expected \"<when> <down|up> <key>\"");

        std::string_view when = words[0];
        bool relative = when.front() == '+';
        if (relative) when.remove_prefix(1);
        auto count = parse_decimal(when, std::numeric_limits<std::uint32_t>::max());
        if (!count) return fail("bad time " + platform::quoted(words[0]));
        // The sum is made in 64 bits so that it cannot wrap: 4294967295 and then "+1" gives
        // 4294967296, which is refused below. After an event at 10, "+5" means 15; on the first
        // event it counts from 0.
        std::uint64_t at = relative ? previous + *count : *count;
        if (at > std::numeric_limits<std::uint32_t>::max())
            return fail("time " + platform::quoted(words[0]) + " is too large");
        // Equal times are allowed, so several keys can fall on one refresh. The host delivers
        // events from the front until one is not yet due, so an earlier time further down would be
        // held back.
        if (at < previous)
            return fail("time " + std::to_string(at) +
                        " runs backwards (the previous event is at " + std::to_string(previous) +
                        ")");

        bool down;
        if (platform::equal_ignoring_case(words[1], "down")) {
            down = true;
        } else if (platform::equal_ignoring_case(words[1], "up")) {
            down = false;
        } else {
            return fail("unknown word " + platform::quoted(words[1]) + " (expected down or up)");
        }

        auto key = key_from_name(words[2]);
        if (!key) return fail("unknown key " + platform::quoted(words[2]));

        previous = static_cast<std::uint32_t>(at);
        script.events.push_back({previous, down, *key});
    }
    return script;
}

std::string format_key_event(const KeyEvent& event) {
    // The time is written as an absolute count, as in "15 up Esc", without a line end, which the
    // caller adds.
    return std::to_string(event.when) + (event.down ? " down " : " up ") + key_name(event.key);
}

}  // namespace host
