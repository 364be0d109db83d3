// The page's physical key codes as PC keys: the same keys as the window's, and the keys
// kept from the browser.
#include "platform/web/keys.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/pc/scan_codes.h"
#include "platform/sdl/input.h"

namespace {

// Each row ties a browser code to an SDL key, with no expected number, so the table shows that the
// two mappings agree, not which value they agree on.
struct SameKey {
    std::string_view code;  // KeyboardEvent.code
    SDL_Scancode sdl;       // the key in the window
};

constexpr SameKey kSameKeys[] = {
    {"KeyA", SDL_SCANCODE_A},
    {"KeyM", SDL_SCANCODE_M},
    {"KeyZ", SDL_SCANCODE_Z},
    {"Digit1", SDL_SCANCODE_1},
    {"Digit9", SDL_SCANCODE_9},
    {"Digit0", SDL_SCANCODE_0},
    {"F1", SDL_SCANCODE_F1},
    {"F10", SDL_SCANCODE_F10},
    {"F12", SDL_SCANCODE_F12},
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Enter", SDL_SCANCODE_RETURN},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"Tab", SDL_SCANCODE_TAB},
    {"Space", SDL_SCANCODE_SPACE},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Delete", SDL_SCANCODE_DELETE},
    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"ArrowDown", SDL_SCANCODE_DOWN},
    {"Numpad8", SDL_SCANCODE_KP_8},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"ControlRight", SDL_SCANCODE_RCTRL},
    {"AltLeft", SDL_SCANCODE_LALT},
    {"AltRight", SDL_SCANCODE_RALT},
    {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"Pause", SDL_SCANCODE_PAUSE},
    {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
};

TEST(WebKeys, GiveTheWindowsPcKeys) {
    for (const SameKey& key : kSameKeys) {
        // Zero stands for "no PC key". Without this check, a key missing from both mappings would
        // compare equal below and pass.
        EXPECT_NE(host::web::make_code(key.code), 0) << key.code;
        EXPECT_EQ(host::web::make_code(key.code), host::sdl::make_code(key.sdl)) << key.code;
    }
}

// Fixed constants pin the actual values here, which comparing the two mappings cannot do. The
// right-hand and keypad keys must give the bare code, with nothing to mark them as extended.
TEST(WebKeys, ExtendedKeysGiveTheirPlainCounterparts) {
    EXPECT_EQ(host::web::make_code("ControlRight"), scan::kCtrl);
    EXPECT_EQ(host::web::make_code("AltRight"), scan::kAlt);
    EXPECT_EQ(host::web::make_code("ArrowUp"), scan::kUp);
    EXPECT_EQ(host::web::make_code("NumpadEnter"), scan::kEnter);
}

TEST(WebKeys, CodesOfNoPcKeyAreNotPassedOn) {
    // Mostly near misses: a prefix with nothing after it, one character too many, the wrong case,
    // and F0 and F13 on either side of F1 to F12. "F1x" would slip through if only the start of
    // the name were compared.
    for (std::string_view code : {"", "Key", "KeyAB", "Keya", "Digit", "Digit10", "F0", "F13",
                                  "F1x", "MetaLeft", "Unidentified", "Fn"})
        EXPECT_EQ(host::web::make_code(code), 0) << code;
}

TEST(WebKeys, TheProgramsKeysAreKeptFromTheBrowser) {
    // The query takes the make code, not the browser's string, so keys that share a make code
    // cannot be told apart here.
    for (std::string_view code : {"Escape", "AltLeft", "AltRight", "ControlLeft", "Tab",
                                  "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "F10", "F12"})
        EXPECT_TRUE(host::web::kept_from_browser(host::web::make_code(code))) << code;
    // Having a make code is not enough to be kept: KeyA, Digit1, Enter and Space have non-zero
    // ones in the table above. F5 and R belong to the browser's usual reload shortcuts.
    for (std::string_view code : {"KeyA", "KeyR", "Digit1", "F5", "Enter", "Space"})
        EXPECT_FALSE(host::web::kept_from_browser(host::web::make_code(code))) << code;
}

}  // namespace
