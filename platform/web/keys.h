// The browser backend's keyboard: the page's physical key codes (KeyboardEvent.code) as PC
// keys, and the keys the page keeps from the browser's own shortcuts.
#pragma once

#include <string_view>

namespace host::web {

// A KeyboardEvent.code ("KeyA", "ArrowLeft", "ControlRight", ...) as the make code of its
// PC key, scan code set 1; extended keys give their plain counterparts' codes as in the
// window; 0 for a key that is not passed on.
int make_code(std::string_view code);

// Whether the browser must not see the key (preventDefault): the keys the programs use that
// are also the browser's shortcuts or move its focus: Esc, Alt, Ctrl, Tab, the arrows, F10
// and F12.
bool kept_from_browser(int make_code);

}  // namespace host::web
