// Game controllers for the SDL backend: buttons and the left stick pressed as PC keys, with
// controllers plugged in and out while the program runs; and, for tests, a virtual one.
//
// Which input gives which PC key is pad.h's, shared with the browser backend.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/pad.h"

namespace host::sdl {

class Controllers {
  public:
    Controllers() = default;
    ~Controllers();
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;

    // Every SDL event goes through here; controller events become key events.
    void handle(const SDL_Event& event, std::vector<InputEvent>& events);

  private:
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    PadKeys keys_;
};

// ZANTO_TEST_CONTROLLER, for tests only: a virtual controller, plugged in at the start or
// at a given refresh, its inputs set at given refreshes. The text is events separated by
// ';' or line ends: "<refresh> <button> down|up" (SDL's names: a, b, x, start, back,
// dpleft, ...), "<refresh> <axis> <value>" (leftx, lefty; -32768..32767), "<refresh> plug"
// (then it is not plugged in at the start) and "<refresh> unplug".
class VirtualPad {
  public:
    static constexpr const char* kVariable = "ZANTO_TEST_CONTROLLER";

    // Nullptr and no error when the variable is unset.
    static std::unique_ptr<VirtualPad> from_environment(std::string& error);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Carries out the events due by refresh count.
    void at_refresh(std::uint32_t count);

  private:
    enum class Kind { Button, Axis, Plug, Unplug };
    struct Event {
        std::uint32_t when = 0;
        Kind kind = Kind::Button;
        SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
        SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
        int value = 0;  // button: 1 down, 0 up
    };
    VirtualPad() = default;
    bool plug(std::string& error);
    void unplug();

    std::vector<Event> events_;
    std::size_t next_ = 0;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace host::sdl
