// The SDL backend's keyboard.
#include "platform/sdl/input.h"

#include <array>

#include "platform/host/keyscript.h"

namespace host::sdl {

int make_code(SDL_Scancode code) {
    static const std::array<int, SDL_NUM_SCANCODES> table = [] {
        std::array<int, SDL_NUM_SCANCODES> t{};
        constexpr int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = letters[i];
        for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_1 + i] = 2 + i;  // 1..9, then 0 is 11
        for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = 59 + i;
        const std::pair<SDL_Scancode, int> others[] = {
            {SDL_SCANCODE_RETURN, 28},
            {SDL_SCANCODE_ESCAPE, 1},
            {SDL_SCANCODE_BACKSPACE, 14},
            {SDL_SCANCODE_TAB, 15},
            {SDL_SCANCODE_SPACE, 57},
            {SDL_SCANCODE_MINUS, 12},
            {SDL_SCANCODE_EQUALS, 13},
            {SDL_SCANCODE_LEFTBRACKET, 26},
            {SDL_SCANCODE_RIGHTBRACKET, 27},
            {SDL_SCANCODE_BACKSLASH, 43},
            {SDL_SCANCODE_NONUSHASH, 43},
            {SDL_SCANCODE_SEMICOLON, 39},
            {SDL_SCANCODE_APOSTROPHE, 40},
            {SDL_SCANCODE_GRAVE, 41},
            {SDL_SCANCODE_COMMA, 51},
            {SDL_SCANCODE_PERIOD, 52},
            {SDL_SCANCODE_SLASH, 53},
            {SDL_SCANCODE_CAPSLOCK, 58},
            {SDL_SCANCODE_F12, 88},
            {SDL_SCANCODE_SCROLLLOCK, 70},
            {SDL_SCANCODE_PAUSE, kPauseKey},
            {SDL_SCANCODE_INSERT, 82},
            {SDL_SCANCODE_HOME, 71},
            {SDL_SCANCODE_PAGEUP, 73},
            {SDL_SCANCODE_DELETE, 83},
            {SDL_SCANCODE_END, 79},
            {SDL_SCANCODE_PAGEDOWN, 81},
            {SDL_SCANCODE_RIGHT, 77},
            {SDL_SCANCODE_LEFT, 75},
            {SDL_SCANCODE_DOWN, 80},
            {SDL_SCANCODE_UP, 72},
            {SDL_SCANCODE_NUMLOCKCLEAR, 69},
            {SDL_SCANCODE_KP_DIVIDE, 53},
            {SDL_SCANCODE_KP_MULTIPLY, 55},
            {SDL_SCANCODE_KP_MINUS, 74},
            {SDL_SCANCODE_KP_PLUS, 78},
            {SDL_SCANCODE_KP_ENTER, 28},
            {SDL_SCANCODE_KP_1, 79},
            {SDL_SCANCODE_KP_2, 80},
            {SDL_SCANCODE_KP_3, 81},
            {SDL_SCANCODE_KP_4, 75},
            {SDL_SCANCODE_KP_5, 76},
            {SDL_SCANCODE_KP_6, 77},
            {SDL_SCANCODE_KP_7, 71},
            {SDL_SCANCODE_KP_8, 72},
            {SDL_SCANCODE_KP_9, 73},
            {SDL_SCANCODE_KP_0, 82},
            {SDL_SCANCODE_KP_PERIOD, 83},
            {SDL_SCANCODE_NONUSBACKSLASH, 86},
            {SDL_SCANCODE_LCTRL, 29},
            {SDL_SCANCODE_LSHIFT, 42},
            {SDL_SCANCODE_LALT, 56},
            {SDL_SCANCODE_RCTRL, 29},
            {SDL_SCANCODE_RSHIFT, 54},
            {SDL_SCANCODE_RALT, 56},
        };
        for (auto [sdl, make] : others) t[sdl] = make;
        return t;
    }();
    return code >= 0 && code < SDL_NUM_SCANCODES ? table[code] : 0;
}

HostKey host_key(SDL_Scancode code) {
    if (code == SDL_SCANCODE_F11) return HostKey::Fullscreen;
    if (code == SDL_SCANCODE_PRINTSCREEN) return HostKey::Screenshot;
    return HostKey::None;
}

std::optional<InputEvent> key_input(const SDL_KeyboardEvent& key,
                                    const std::vector<std::pair<int, int>>& key_map) {
    int code = make_code(key.keysym.scancode);
    for (auto [host_key, pc_key] : key_map) {
        if (code == host_key) {
            code = pc_key;
            break;
        }
    }
    if (code == 0) return std::nullopt;
    return InputEvent{InputEvent::Kind::Key, key.type == SDL_KEYDOWN, code};
}

}  // namespace host::sdl
