// The browser backend's keyboard.
#include "platform/web/keys.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/pc/scan_codes.h"

namespace host::web {

namespace {

// One row of the table: a browser key code and the make code it gives. Different codes may share a
// make code, as Enter and NumpadEnter do.
struct Named {
    std::string_view code;
    int make;
};

// The codes that are no letter, digit or function key, as the window maps SDL's.
constexpr Named kOthers[] = {
    {"Enter", scan::kEnter},
    {"Escape", scan::kEsc},
    {"Backspace", scan::kBackspace},
    {"Tab", scan::kTab},
    {"Space", scan::kSpace},
    {"Minus", scan::kMinus},
    {"Equal", scan::kEquals},
    {"BracketLeft", scan::kLeftBracket},
    {"BracketRight", scan::kRightBracket},
    {"Backslash", scan::kBackslash},
    {"Semicolon", scan::kSemicolon},
    {"Quote", scan::kApostrophe},
    {"Backquote", scan::kGrave},
    {"Comma", scan::kComma},
    {"Period", scan::kPeriod},
    {"Slash", scan::kSlash},
    {"CapsLock", scan::kCapsLock},
    {"ScrollLock", scan::kScrollLock},
    {"Pause", scan::kPause},
    {"Insert", scan::kInsert},
    {"Home", scan::kHome},
    {"PageUp", scan::kPageUp},
    {"Delete", scan::kDelete},
    {"End", scan::kEnd},
    {"PageDown", scan::kPageDown},
    {"ArrowRight", scan::kRight},
    {"ArrowLeft", scan::kLeft},
    {"ArrowDown", scan::kDown},
    {"ArrowUp", scan::kUp},
    {"NumLock", scan::kNumLock},
    {"NumpadDivide", scan::kSlash},
    {"NumpadMultiply", scan::kKeypadStar},
    {"NumpadSubtract", scan::kKeypadMinus},
    {"NumpadAdd", scan::kKeypadPlus},
    {"NumpadEnter", scan::kEnter},
    {"Numpad1", scan::kEnd},
    {"Numpad2", scan::kDown},
    {"Numpad3", scan::kPageDown},
    {"Numpad4", scan::kLeft},
    {"Numpad5", scan::kKeypad5},
    {"Numpad6", scan::kRight},
    {"Numpad7", scan::kHome},
    {"Numpad8", scan::kUp},
    {"Numpad9", scan::kPageUp},
    {"Numpad0", scan::kInsert},
    {"NumpadDecimal", scan::kDelete},
    {"IntlBackslash", scan::kExtraBackslash},
    {"ControlLeft", scan::kCtrl},
    {"ShiftLeft", scan::kLeftShift},
    {"AltLeft", scan::kAlt},
    {"ControlRight", scan::kCtrl},
    {"ShiftRight", scan::kRightShift},
    {"AltRight", scan::kAlt},
};

// "KeyA".."KeyZ", "Digit0".."Digit9", "F1".."F12": the number after the prefix, or -1.
int numbered(std::string_view code, std::string_view prefix) {
    // A bare prefix counts as no match, so the tests below can rely on at least one character
    // after it.
    if (!code.starts_with(prefix) || code.size() == prefix.size()) return -1;
    const std::string_view rest = code.substr(prefix.size());
    // Letters come back as 0..25, so "KeyC" gives 2; a longer tail, as in "KeyAB", gives -1.
    if (prefix == "Key")
        return rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z' ? rest[0] - 'A' : -1;
    // Digits only and at most two of them, so std::stoi can neither throw nor overflow; "F5x" and
    // "F123" give -1.
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        rest.size() > 2)
        return -1;
    return std::stoi(std::string(rest));
}

}  // namespace

// Each family is tried in turn, and a code outside its range falls through to the next: "F13"
// yields 13, fails the 1..12 test, is not in the table and ends as 0.
int make_code(std::string_view code) {
    if (const int letter = numbered(code, "Key"); letter >= 0)
        return scan::kLetters[static_cast<std::size_t>(letter)];
    // Digit 0 has a code of its own, while 1..9 count up from kDigit1: "Digit3" is kDigit1 + 2.
    if (const int digit = numbered(code, "Digit"); digit >= 0 && digit <= 9)
        return digit == 0 ? scan::kDigit0 : scan::kDigit1 + digit - 1;
    if (const int key = numbered(code, "F"); key >= 1 && key <= 12)
        return scan::kFunctionKeys[static_cast<std::size_t>(key - 1)];
    for (const Named& named : kOthers)
        if (named.code == code) return named.make;
    return 0;
}

// Works on the make code, not the browser's name, so keys that share a code are treated alike:
// Numpad4 gives kLeft and is kept like ArrowLeft, and one entry covers both Ctrl keys.
bool kept_from_browser(int make) {
    constexpr std::array<int, 10> kKept{scan::kEsc,  scan::kAlt,   scan::kCtrl, scan::kTab,
                                        scan::kLeft, scan::kRight, scan::kUp,   scan::kDown,
                                        scan::kF10,  scan::kF12};
    return std::find(kKept.begin(), kKept.end(), make) != kKept.end();
}

}  // namespace host::web
