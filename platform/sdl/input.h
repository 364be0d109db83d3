// The SDL backend's keyboard: SDL's keys as PC keys, and the keys the host keeps.
#pragma once

#include <SDL.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/host/backend.h"

namespace host::sdl {

// SDL's USB-style scan codes to the PC's scan code set 1 make codes. Extended keys give the
// make code of their plain counterparts (right Ctrl 29, grey arrows 75/77/72/80); 0 means
// the key is not passed on.
int make_code(SDL_Scancode code);

// Keys the host takes for itself, never passed to the program: F11 fullscreen on and off,
// PrintScreen a screenshot. No host key uses Alt, the game's jump.
enum class HostKey { None, Fullscreen, Screenshot };
HostKey host_key(SDL_Scancode code);

// A key press or release as the program's key event, after the config file's key map;
// nothing for a key that is not passed on. An automatic repeat is another press, as the
// keyboard's typematic sends.
std::optional<InputEvent> key_input(const SDL_KeyboardEvent& key,
                                    const std::vector<std::pair<int, int>>& key_map);

}  // namespace host::sdl
