// The browser backend's game controllers: the Gamepad API's pads in the standard mapping
// (Xbox, PlayStation, Switch and most others in Chromium), sampled at each poll, as PC keys
// through pad.h, the mapping the window shares.
#pragma once

#include <array>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/pad.h"

namespace host::web {

class Gamepads {
  public:
    // What changed on the pads since the last call, as key events; a pad that went away
    // lets go of its keys.
    void poll(std::vector<InputEvent>& events);

  private:
    static constexpr int kPads = 4;
    std::array<bool, kPads> connected_{};
    PadKeys keys_;
};

}  // namespace host::web
