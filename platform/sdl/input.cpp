// The SDL backend's keyboard.
#include "platform/sdl/input.h"

#include <array>

#include "platform/pc/scan_codes.h"

namespace host::sdl {

// Several SDL keys share one make code, so the result cannot be turned back into a key: both Ctrl
// keys look the same to the key map and to the program.
int make_code(SDL_Scancode code) {
    // Built once, at the first call. Entries start at 0, so a key named nowhere below is not
    // passed on.
    static const std::array<int, SDL_NUM_SCANCODES> table = [] {
        std::array<int, SDL_NUM_SCANCODES> t{};
        // SDL numbers its letters from A to Z, while make codes follow the rows of the keyboard;
        // kLetters therefore has to be in alphabetical order.
        for (std::size_t i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = scan::kLetters[i];
        // SDL puts 0 after 9, as the PC does, so one run covers all ten: 1 gives kDigit1 and 0, at
        // i = 9, gives kDigit1 + 9.
        for (int i = 0; i < 10; ++i)
            t[static_cast<std::size_t>(SDL_SCANCODE_1 + i)] = scan::kDigit1 + i;  // 0 is 11
        // Stops at F10 because the PC's codes for F11 and F12 do not follow on from it. F12 is
        // listed below; F11 is left out, being a host key.
        for (int i = 0; i < 10; ++i)
            t[static_cast<std::size_t>(SDL_SCANCODE_F1 + i)] = scan::kF1 + i;
        // The keypad's digits give the same codes as the arrow and editing keys, as on a PC
        // keyboard where NumLock decides their meaning: keypad 8 and the up arrow are both kUp.
        const std::pair<SDL_Scancode, int> others[] = {
            {SDL_SCANCODE_RETURN, scan::kEnter},
            {SDL_SCANCODE_ESCAPE, scan::kEsc},
            {SDL_SCANCODE_BACKSPACE, scan::kBackspace},
            {SDL_SCANCODE_TAB, scan::kTab},
            {SDL_SCANCODE_SPACE, scan::kSpace},
            {SDL_SCANCODE_MINUS, scan::kMinus},
            {SDL_SCANCODE_EQUALS, scan::kEquals},
            {SDL_SCANCODE_LEFTBRACKET, scan::kLeftBracket},
            {SDL_SCANCODE_RIGHTBRACKET, scan::kRightBracket},
            {SDL_SCANCODE_BACKSLASH, scan::kBackslash},
            {SDL_SCANCODE_NONUSHASH, scan::kBackslash},
            {SDL_SCANCODE_SEMICOLON, scan::kSemicolon},
            {SDL_SCANCODE_APOSTROPHE, scan::kApostrophe},
            {SDL_SCANCODE_GRAVE, scan::kGrave},
            {SDL_SCANCODE_COMMA, scan::kComma},
            {SDL_SCANCODE_PERIOD, scan::kPeriod},
            {SDL_SCANCODE_SLASH, scan::kSlash},
            {SDL_SCANCODE_CAPSLOCK, scan::kCapsLock},
            {SDL_SCANCODE_F12, scan::kF12},
            {SDL_SCANCODE_SCROLLLOCK, scan::kScrollLock},
            {SDL_SCANCODE_PAUSE, scan::kPause},
            {SDL_SCANCODE_INSERT, scan::kInsert},
            {SDL_SCANCODE_HOME, scan::kHome},
            {SDL_SCANCODE_PAGEUP, scan::kPageUp},
            {SDL_SCANCODE_DELETE, scan::kDelete},
            {SDL_SCANCODE_END, scan::kEnd},
            {SDL_SCANCODE_PAGEDOWN, scan::kPageDown},
            {SDL_SCANCODE_RIGHT, scan::kRight},
            {SDL_SCANCODE_LEFT, scan::kLeft},
            {SDL_SCANCODE_DOWN, scan::kDown},
            {SDL_SCANCODE_UP, scan::kUp},
            {SDL_SCANCODE_NUMLOCKCLEAR, scan::kNumLock},
            {SDL_SCANCODE_KP_DIVIDE, scan::kSlash},
            {SDL_SCANCODE_KP_MULTIPLY, scan::kKeypadStar},
            {SDL_SCANCODE_KP_MINUS, scan::kKeypadMinus},
            {SDL_SCANCODE_KP_PLUS, scan::kKeypadPlus},
            {SDL_SCANCODE_KP_ENTER, scan::kEnter},
            {SDL_SCANCODE_KP_1, scan::kEnd},
            {SDL_SCANCODE_KP_2, scan::kDown},
            {SDL_SCANCODE_KP_3, scan::kPageDown},
            {SDL_SCANCODE_KP_4, scan::kLeft},
            {SDL_SCANCODE_KP_5, scan::kKeypad5},
            {SDL_SCANCODE_KP_6, scan::kRight},
            {SDL_SCANCODE_KP_7, scan::kHome},
            {SDL_SCANCODE_KP_8, scan::kUp},
            {SDL_SCANCODE_KP_9, scan::kPageUp},
            {SDL_SCANCODE_KP_0, scan::kInsert},
            {SDL_SCANCODE_KP_PERIOD, scan::kDelete},
            {SDL_SCANCODE_NONUSBACKSLASH, scan::kExtraBackslash},
            {SDL_SCANCODE_LCTRL, scan::kCtrl},
            {SDL_SCANCODE_LSHIFT, scan::kLeftShift},
            {SDL_SCANCODE_LALT, scan::kAlt},
            {SDL_SCANCODE_RCTRL, scan::kCtrl},
            {SDL_SCANCODE_RSHIFT, scan::kRightShift},
            {SDL_SCANCODE_RALT, scan::kAlt},
        };
        for (auto [sdl, make] : others) t[sdl] = make;
        return t;
    }();
    // The range is checked before the table is read, so a scan code outside it counts as a key
    // that is not passed on.
    return code >= 0 && code < SDL_NUM_SCANCODES ? table[code] : 0;
}

// Goes by SDL's own scan code, before any key map. make_code gives 0 for both of these keys.
HostKey host_key(SDL_Scancode code) {
    if (code == SDL_SCANCODE_F11) return HostKey::Fullscreen;
    if (code == SDL_SCANCODE_PRINTSCREEN) return HostKey::Screenshot;
    return HostKey::None;
}

std::optional<InputEvent> key_input(const SDL_KeyboardEvent& key,
                                    const std::vector<std::pair<int, int>>& key_map) {
    int code = make_code(key.keysym.scancode);
    // The map's pairs are make codes, not SDL's numbers, and the first match wins. Stopping there
    // lets two keys be swapped: with 29 to 56 and 56 to 29, Ctrl becomes 56 and stays so, where
    // going on would turn it back into 29.
    for (auto [host_key, pc_key] : key_map) {
        if (code == host_key) {
            code = pc_key;
            break;
        }
    }
    // Tested after the map, so a key mapped to 0 is silenced too.
    if (code == 0) return std::nullopt;
    return InputEvent{InputEvent::Kind::Key, key.type == SDL_KEYDOWN, code};
}

}  // namespace host::sdl
