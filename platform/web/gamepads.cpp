// The browser backend's game controllers.
#include "platform/web/gamepads.h"

#include <emscripten/html5.h>

#include <cmath>
#include <string_view>
#include <utility>

namespace host::web {

namespace {

// The buttons of the Gamepad API's standard mapping, by index, as the inputs of pad.h.
constexpr std::pair<int, PadInput> kButtons[] = {
    {0, PadInput::South},      {1, PadInput::East},      {2, PadInput::West},
    {3, PadInput::North},      {8, PadInput::Back},      {9, PadInput::Start},
    {12, PadInput::DpadUp},    {13, PadInput::DpadDown}, {14, PadInput::DpadLeft},
    {15, PadInput::DpadRight},
};

// A stick axis of -1..1 on the -32768..32767 scale of pad.h.
int stick_value(double axis) {
    // Scales by 32767 on both sides and rounds to the nearest integer: 1.0 gives 32767 and -1.0
    // gives -32767, so -32768 is not reached from within -1..1.
    return static_cast<int>(std::lround(axis * 32767.0));
}

}  // namespace

void Gamepads::poll(std::vector<InputEvent>& events) {
    // When no fresh sample can be taken, the call returns with connected_ and the held keys
    // untouched, so a failed sample releases nothing.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    for (int pad = 0; pad < kPads; ++pad) {
        EmscriptenGamepadEvent state{};
        // The tests run left to right, so the connected flag and the mapping are looked at only
        // after the status call has succeeded.
        const bool present =
            pad < count &&
            emscripten_get_gamepad_status(pad, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
            state.connected && std::string_view(state.mapping) == "standard";
        auto& was = connected_[static_cast<std::size_t>(pad)];
        if (!present) {
            // Released only on the step from present to absent; a pad that stays away adds no
            // further events.
            if (was) keys_.release_all(pad, events);
            was = false;
            continue;
        }
        was = true;
        for (auto [button, input] : kButtons)
            if (button < state.numButtons)
                keys_.set(pad, input, state.digitalButton[button] != 0, events);
        if (state.numAxes >= 2) {
            keys_.stick(pad, false, stick_value(state.axis[0]), events);
            keys_.stick(pad, true, stick_value(state.axis[1]), events);
        }
    }
}

}  // namespace host::web
