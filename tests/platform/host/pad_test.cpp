// Game controllers as PC keys, as both window backends use them (pad.h).
#include "platform/host/pad.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/scan_codes.h"

namespace {

using host::InputEvent;
using host::PadInput;

// The defaulted comparison lets whole vectors be checked at once, order and length included.
struct Press {
    bool down;
    int key;
    bool operator==(const Press&) const = default;
};

// Reduces the events to direction and key, so the tests compare nothing else in them.
std::vector<Press> presses(const std::vector<InputEvent>& events) {
    std::vector<Press> out;
    for (const InputEvent& event : events) out.push_back({event.down, event.key});
    return out;
}

// Several inputs share a key: West and East both give Ctrl, and the stick gives the same arrows as
// the pad's cross. North gives 0, meaning no key.
TEST(PadKeys, EachInputGivesItsKey) {
    const std::pair<PadInput, int> kKeys[] = {
        {PadInput::DpadLeft, scan::kLeft},  {PadInput::DpadRight, scan::kRight},
        {PadInput::DpadUp, scan::kUp},      {PadInput::DpadDown, scan::kDown},
        {PadInput::StickLeft, scan::kLeft}, {PadInput::StickDown, scan::kDown},
        {PadInput::South, scan::kAlt},      {PadInput::West, scan::kCtrl},
        {PadInput::East, scan::kCtrl},      {PadInput::Start, scan::kEnter},
        {PadInput::Back, scan::kEsc},       {PadInput::North, 0},
    };
    for (auto [input, key] : kKeys) EXPECT_EQ(host::pad_key(input), key);
}

// Ctrl is held three times over two pads, yet goes down once and comes up only with the last
// release. The events vector is appended to, so the second check still sees the first press.
TEST(PadKeys, AKeyStaysDownWhileAnyInputGivingItIsHeld) {
    host::PadKeys keys;
    std::vector<InputEvent> events;
    keys.set(0, PadInput::West, true, events);
    keys.set(0, PadInput::East, true, events);
    keys.set(1, PadInput::West, true, events);
    keys.set(0, PadInput::West, false, events);
    keys.set(0, PadInput::East, false, events);
    EXPECT_EQ(presses(events), (std::vector<Press>{{true, scan::kCtrl}}));
    keys.set(1, PadInput::West, false, events);
    EXPECT_EQ(presses(events), (std::vector<Press>{{true, scan::kCtrl}, {false, scan::kCtrl}}));
}

// The same 12000 does nothing from rest but keeps the key held after 20000, so the outcome depends
// on the earlier state and the order of calls matters. The flag selects the vertical axis, where
// negative is up.
TEST(PadKeys, TheStickIsPushedPastHalfAndLetGoOnlyNearTheMiddle) {
    host::PadKeys keys;
    std::vector<InputEvent> events;
    keys.stick(0, false, 12000, events);  // not yet pushed
    keys.stick(0, false, 20000, events);  // right
    keys.stick(0, false, 12000, events);  // still held: no chatter near the edge
    keys.stick(0, false, 2000, events);   // let go
    keys.stick(0, true, -30000, events);  // up
    EXPECT_EQ(presses(events),
              (std::vector<Press>{{true, scan::kRight}, {false, scan::kRight}, {true, scan::kUp}}));
}

TEST(PadKeys, APadPulledOutLetsGoOfItsKeysOnly) {
    host::PadKeys keys;
    std::vector<InputEvent> events;
    keys.set(0, PadInput::South, true, events);
    keys.set(0, PadInput::DpadLeft, true, events);
    keys.set(1, PadInput::South, true, events);
    // Drops the presses so that only releases are compared.
    events.clear();
    // Left comes up at once, but Alt is still held by pad 1 and is released only when that pad
    // goes too.
    keys.release_all(0, events);
    EXPECT_EQ(presses(events), (std::vector<Press>{{false, scan::kLeft}}));
    keys.release_all(1, events);
    EXPECT_EQ(presses(events), (std::vector<Press>{{false, scan::kLeft}, {false, scan::kAlt}}));
}

}  // namespace
