// Game controllers as PC keys.
#include "platform/host/pad.h"

#include "platform/pc/scan_codes.h"

namespace host {

namespace {

// A stick counts as pushed beyond the first, and as let go only back within the second, so
// that a stick held near the edge does not chatter.
constexpr int kPushed = 16000, kLetGo = 8000;

}  // namespace

// Several inputs share a key (D-pad and stick, West and East), which is why PadKeys::set counts
// holders instead of passing each change on.
int pad_key(PadInput input) {
    switch (input) {
        case PadInput::DpadLeft:
        case PadInput::StickLeft:
            return scan::kLeft;
        case PadInput::DpadRight:
        case PadInput::StickRight:
            return scan::kRight;
        case PadInput::DpadUp:
        case PadInput::StickUp:
            return scan::kUp;
        case PadInput::DpadDown:
        case PadInput::StickDown:
            return scan::kDown;
        case PadInput::South:
            return scan::kAlt;
        case PadInput::West:
        case PadInput::East:
            return scan::kCtrl;
        case PadInput::Start:
            return scan::kEnter;
        case PadInput::Back:
            return scan::kEsc;
        case PadInput::North:
            return 0;
    }
    return 0;
}

void PadKeys::set(int pad, PadInput input, bool held, std::vector<InputEvent>& events) {
    const int key = pad_key(input);
    if (key == 0) return;
    const auto entry = std::pair(pad, input);
    // A repeated report of the same state ends here, so stick() may call on every movement and
    // each held input is counted just once.
    if (held == held_.contains(entry)) return;
    int& holders = holders_[key];
    if (held) {
        held_.insert(entry);
        // Only the first holder presses and only the last releases: with DpadLeft and StickLeft
        // both held the count goes 1, 2 and gives one press; letting go of one leaves 1 and gives
        // no event, and the other brings 0 and the release.
        if (++holders == 1) events.push_back({InputEvent::Kind::Key, true, key});
    } else {
        held_.erase(entry);
        if (--holders == 0) events.push_back({InputEvent::Kind::Key, false, key});
    }
}

void PadKeys::stick(int pad, bool vertical, int value, std::vector<InputEvent>& events) {
    const PadInput negative = vertical ? PadInput::StickUp : PadInput::StickLeft;
    const PadInput positive = vertical ? PadInput::StickDown : PadInput::StickRight;
    // Each direction sees its own push as positive: at 20000 right is held and left, at -20000, is
    // let go. Between 8000 and 16000 neither branch runs and the state stays.
    for (auto [input, along] : {std::pair{negative, -value}, std::pair{positive, value}}) {
        if (along > kPushed) {
            set(pad, input, true, events);
        } else if (along < kLetGo) {
            set(pad, input, false, events);
        }
    }
}

void PadKeys::release_all(int pad, std::vector<InputEvent>& events) {
    // Collected first, because set() erases from held_ and would invalidate the iterator of a loop
    // over it. A key that another pad still holds stays down.
    std::vector<PadInput> inputs;
    for (const auto& [id, input] : held_)
        if (id == pad) inputs.push_back(input);
    for (PadInput input : inputs) set(pad, input, false, events);
}

}  // namespace host
