// Game controllers for the SDL backend: buttons and the left stick pressed as PC keys, with
// controllers plugged in and out while the program runs; and, for tests, a virtual one.
//
// D-pad and left stick: the arrows. South button (A): Alt, the jump. West and east (X, B):
// Ctrl. Start: Enter. Back: Esc. A PC key stays down while any input that gives it is held.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/backend.h"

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
    // An input of a pad: a button, or a direction of the left stick (kStick + 0..3).
    void set_input(SDL_JoystickID pad, int input, bool held, std::vector<InputEvent>& events);
    void release_all(SDL_JoystickID pad, std::vector<InputEvent>& events);

    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::set<std::pair<SDL_JoystickID, int>> held_;
    std::map<int, int> holders_;  // PC key: inputs holding it down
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
