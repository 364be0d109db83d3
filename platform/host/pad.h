// Game controllers as PC keys, for every window backend: which input of a pad gives which
// key, and a key that stays down while any input giving it is held, as if one key were held.
//
// D-pad and left stick: the arrows. South button (A, cross): Alt, the jump. West and east
// (X and B, square and circle): Ctrl. Start: Enter. Back (Select, Share): Esc.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/host/backend.h"

namespace host {

enum class PadInput {
    DpadLeft,
    DpadRight,
    DpadUp,
    DpadDown,
    South,
    East,
    West,
    North,
    Start,
    Back,
    StickLeft,
    StickRight,
    StickUp,
    StickDown,
};

// The PC key an input gives, 0 for none.
int pad_key(PadInput input);

class PadKeys {
  public:
    // An input of a pad (any number that tells the pads apart) held or let go.
    void set(int pad, PadInput input, bool held, std::vector<InputEvent>& events);
    // The left stick along one axis, -32768..32767, negative left or up.
    void stick(int pad, bool vertical, int value, std::vector<InputEvent>& events);
    // A pad pulled out lets go of its keys.
    void release_all(int pad, std::vector<InputEvent>& events);

  private:
    std::set<std::pair<int, PadInput>> held_;
    std::map<int, int> holders_;  // PC key: inputs holding it down
};

}  // namespace host
