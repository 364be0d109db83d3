// The BIOS key translation of a US keyboard and the virtual keyboard's port, buffer and
// interrupt flag.
#include "platform/pc/bios.h"

#include <gtest/gtest.h>

#include "names.h"
#include "platform/pc/scan_codes.h"

namespace {

using bios::KeyCode;
using bios::ShiftState;

// An empty expected means the keystroke gives no word at all. That differs from KeyCode{0, n},
// which is a real word whose character is 0 and whose key is told by the scan number alone. The
// make code is an int so that the table can hold plain numbers; the test narrows it to eight bits,
// so it must stay within 0 to 255.
struct TranslationCase {
    const char* what;
    int make;
    ShiftState state;
    std::optional<KeyCode> expected;
};

// These states are filled by position, in the order shift, ctrl, alt, caps lock. All four are
// plain bools, so reordering the members of ShiftState would still compile and quietly change what
// the cases below ask for.
constexpr ShiftState kPlain{};
constexpr ShiftState kShift{true, false, false, false};
constexpr ShiftState kCtrl{false, true, false, false};
constexpr ShiftState kAlt{false, false, true, false};
constexpr ShiftState kCaps{false, false, false, true};
constexpr ShiftState kCapsShift{true, false, false, true};
constexpr ShiftState kCtrlAlt{false, true, true, false};

class Translation : public testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, GivesTheBiosWord) {
    const auto& c = GetParam();
    auto code = bios::translate(static_cast<std::uint8_t>(c.make), c.state);
    ASSERT_EQ(code.has_value(), c.expected.has_value()) << c.what;
    if (code) {
        EXPECT_EQ(code->character, c.expected->character) << c.what;
        EXPECT_EQ(code->scan, c.expected->scan) << c.what;
    }
}

// CapsLock swaps the effect of Shift for letters only: make code 30 gives 97 plain, 65 with either
// one and 97 with both, while key 2 stays '1'. Ctrl turns a letter into its place in the alphabet,
// so a gives 1, and Alt sets the character to 0. F1 to F10 add 25 to the make code with Shift, 35
// with Ctrl and 45 with Alt: F1 is 59, 84, 94, 104 and Alt-F6 is 64 + 45 = 109. F11 and F12 follow
// their own row, from 133 and 134 in steps of two. Alt wins over Ctrl when both are down.
INSTANTIATE_TEST_SUITE_P(
    UsKeyboard, Translation,
    testing::Values(TranslationCase{"a", 30, kPlain, KeyCode{97, 30}},
                    TranslationCase{"Shift-a", 30, kShift, KeyCode{65, 30}},
                    TranslationCase{"CapsLock a", 30, kCaps, KeyCode{65, 30}},
                    TranslationCase{"CapsLock Shift-a", 30, kCapsShift, KeyCode{97, 30}},
                    TranslationCase{"CapsLock 1", 2, kCaps, KeyCode{'1', 2}},
                    TranslationCase{"Ctrl-a", 30, kCtrl, KeyCode{1, 30}},
                    TranslationCase{"Alt-a", 30, kAlt, KeyCode{0, 30}},
                    TranslationCase{"Ctrl-Alt-a takes Alt", 30, kCtrlAlt, KeyCode{0, 30}},
                    TranslationCase{"z", 44, kPlain, KeyCode{'z', 44}},
                    TranslationCase{"1", 2, kPlain, KeyCode{'1', 2}},
                    TranslationCase{"Shift-1", 2, kShift, KeyCode{'!', 2}},
                    TranslationCase{"Ctrl-1 gives nothing", 2, kCtrl, std::nullopt},
                    TranslationCase{"Ctrl-2", 3, kCtrl, KeyCode{0, 3}},
                    TranslationCase{"Alt-1", 2, kAlt, KeyCode{0, 120}},
                    TranslationCase{"0", 11, kPlain, KeyCode{'0', 11}},
                    TranslationCase{"Shift-0", 11, kShift, KeyCode{')', 11}},
                    TranslationCase{"Esc", 1, kPlain, KeyCode{27, 1}},
                    TranslationCase{"Enter", 28, kPlain, KeyCode{13, 28}},
                    TranslationCase{"Ctrl-Enter", 28, kCtrl, KeyCode{10, 28}},
                    TranslationCase{"Backspace", 14, kPlain, KeyCode{8, 14}},
                    TranslationCase{"Ctrl-Backspace", 14, kCtrl, KeyCode{127, 14}},
                    TranslationCase{"Tab", 15, kPlain, KeyCode{9, 15}},
                    TranslationCase{"Shift-Tab", 15, kShift, KeyCode{0, 15}},
                    TranslationCase{"Space", 57, kPlain, KeyCode{32, 57}},
                    TranslationCase{"Shift-Space", 57, kShift, KeyCode{32, 57}},
                    TranslationCase{"minus", 12, kPlain, KeyCode{'-', 12}},
                    TranslationCase{"Shift-equals", 13, kShift, KeyCode{'+', 13}},
                    TranslationCase{"semicolon", 39, kPlain, KeyCode{';', 39}},
                    TranslationCase{"Shift-quote", 40, kShift, KeyCode{'"', 40}},
                    TranslationCase{"Shift-slash", 53, kShift, KeyCode{'?', 53}},
                    TranslationCase{"Shift-comma", 51, kShift, KeyCode{'<', 51}},
                    TranslationCase{"F1", 59, kPlain, KeyCode{0, 59}},
                    TranslationCase{"Shift-F1", 59, kShift, KeyCode{0, 84}},
                    TranslationCase{"Ctrl-F1", 59, kCtrl, KeyCode{0, 94}},
                    TranslationCase{"Alt-F1", 59, kAlt, KeyCode{0, 104}},
                    TranslationCase{"Alt-F6", 64, kAlt, KeyCode{0, 109}},
                    TranslationCase{"Ctrl-F7", 65, kCtrl, KeyCode{0, 100}},
                    TranslationCase{"Ctrl-F9", 67, kCtrl, KeyCode{0, 102}},
                    TranslationCase{"F10", 68, kPlain, KeyCode{0, 68}},
                    TranslationCase{"Alt-F10", 68, kAlt, KeyCode{0, 113}},
                    TranslationCase{"F11", 87, kPlain, KeyCode{0, 133}},
                    TranslationCase{"F12", 88, kPlain, KeyCode{0, 134}},
                    TranslationCase{"Shift-F12", 88, kShift, KeyCode{0, 136}},
                    TranslationCase{"Ctrl-F12", 88, kCtrl, KeyCode{0, 138}},
                    TranslationCase{"Alt-F12", 88, kAlt, KeyCode{0, 140}},
                    TranslationCase{"Left", 75, kPlain, KeyCode{0, 75}},
                    TranslationCase{"Right", 77, kPlain, KeyCode{0, 77}},
                    TranslationCase{"Up", 72, kPlain, KeyCode{0, 72}},
                    TranslationCase{"Down", 80, kPlain, KeyCode{0, 80}},
                    TranslationCase{"Shift-Right stays an arrow", 77, kShift, KeyCode{0, 77}},
                    TranslationCase{"Ctrl-Left", 75, kCtrl, KeyCode{0, 115}},
                    TranslationCase{"Ctrl-Right", 77, kCtrl, KeyCode{0, 116}},
                    TranslationCase{"Home", 71, kPlain, KeyCode{0, 71}},
                    TranslationCase{"End", 79, kPlain, KeyCode{0, 79}},
                    TranslationCase{"PageUp", 73, kPlain, KeyCode{0, 73}},
                    TranslationCase{"PageDown", 81, kPlain, KeyCode{0, 81}},
                    TranslationCase{"Insert", 82, kPlain, KeyCode{0, 82}},
                    TranslationCase{"Delete", 83, kPlain, KeyCode{0, 83}},
                    TranslationCase{"Alt-Left gives nothing", 75, kAlt, std::nullopt},
                    TranslationCase{"Ctrl alone", 29, kPlain, std::nullopt},
                    TranslationCase{"Shift alone", 42, kPlain, std::nullopt},
                    TranslationCase{"Alt alone", 56, kPlain, std::nullopt},
                    TranslationCase{"CapsLock alone", 58, kPlain, std::nullopt},
                    TranslationCase{"no key 0", 0, kPlain, std::nullopt},
                    TranslationCase{"beyond F12", 89, kPlain, std::nullopt},
                    TranslationCase{"make code 127", 127, kPlain, std::nullopt}),
    [](const auto& item) { return names::test_name(item.index, item.param.what); });

// --- The keyboard controller's port ---

TEST(KeyboardPort, StartsWithTheReleaseOfEnter) {
    bios::Keyboard keyboard;
    // A break code is the make code plus 128, so 156 is 28 + 128. The port holds this before any
    // key event has arrived.
    EXPECT_EQ(keyboard.port(), 156);
}

TEST(KeyboardPort, ShowsMakeThenBreakCode) {
    bios::Keyboard keyboard;
    keyboard.key_event(true, 30);
    EXPECT_EQ(keyboard.port(), 30);
    keyboard.key_event(false, 30);
    // The release puts 30 + 128 = 158 in the port, replacing the make code.
    EXPECT_EQ(keyboard.port(), 158);
}

// The port is a single byte and no queue. Nobody reads it between the two events, so the make code
// 75 is lost and only 75 + 128 = 203 can be seen.
TEST(KeyboardPort, ShowsOnlyTheLatestByte) {
    bios::Keyboard keyboard;
    keyboard.key_event(true, 75);
    keyboard.key_event(false, 75);
    EXPECT_EQ(keyboard.port(), 203);
}

TEST(KeyboardPort, PauseLeaves197AndSendsNothingOnRelease) {
    bios::Keyboard keyboard;
    keyboard.key_event(true, scan::kPause);
    // 197 is 69 + 128, so the press alone already ends with a break code in the port. That is why
    // the release has nothing left to send and must leave the value as it is.
    EXPECT_EQ(keyboard.port(), 197);
    keyboard.key_event(false, scan::kPause);
    EXPECT_EQ(keyboard.port(), 197);
    // Pause without Ctrl stores no word in the buffer and does not raise the break flag, unlike
    // the Ctrl case in the next test.
    EXPECT_FALSE(keyboard.key_ready());
    EXPECT_FALSE(keyboard.take_break());
}

TEST(KeyboardPort, CtrlPauseIsCtrlBreak) {
    bios::Keyboard keyboard;
    // This key puts a word in the buffer first, so that the test can tell a buffer that was
    // emptied from one that was empty all along.
    keyboard.key_event(true, 30);
    keyboard.key_event(true, scan::kCtrl);
    keyboard.key_event(true, scan::kPause);
    EXPECT_EQ(keyboard.port(), 198);
    // Reading the flag also clears it: one press of Ctrl-Break is reported once, and the second
    // call gives false.
    EXPECT_TRUE(keyboard.take_break());
    EXPECT_FALSE(keyboard.take_break());
    // The handler empties the buffer and stores the word 0000.
    EXPECT_EQ(keyboard.take(), (KeyCode{0, 0}));
    // Exactly one word was waiting. Had the word of key 30 survived, or had 0000 been stored
    // behind it, a second take would still find something.
    EXPECT_FALSE(keyboard.take());
}

TEST(KeyboardPort, ClosedWindowIsEscForGood) {
    bios::Keyboard keyboard;
    keyboard.close_for_good();
    // A key after closing no longer counts: the port shows 1, the make code of Esc, and not 30.
    keyboard.key_event(true, 30);
    EXPECT_EQ(keyboard.port(), 1);
    // Taking a word does not use up the Esc. Code that asks for a key again and again, through
    // nested menus for example, gets Esc every time and can work its way out. Three rounds show
    // that the supply does not stop after the first word.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(keyboard.key_ready());
        EXPECT_EQ(keyboard.take(), (KeyCode{27, 1}));
    }
}

// --- The BIOS handler and the type-ahead buffer ---

TEST(BiosBuffer, KeepsFifteenKeysAndDropsTheRest) {
    bios::Keyboard keyboard;
    // The twenty presses run twice through the make codes 16 to 25. Each key is released before
    // the next goes down, so every event is a fresh press and each would give one word if there
    // were room.
    for (int i = 0; i < 20; ++i) {
        keyboard.key_event(true, 16 + i % 10);
        keyboard.key_event(false, 16 + i % 10);
    }
    int taken = 0;
    // take gives an empty optional once the buffer has run dry, which ends the loop. The scan
    // check shows which keys were kept: the words start at 16 and the fifteenth is 16 + 14 % 10 =
    // 20. If a full buffer pushed out its oldest words instead, the first one would be 16 + 5 % 10
    // = 21.
    while (auto code = keyboard.take()) {
        EXPECT_EQ(code->scan, 16 + taken % 10);
        ++taken;
    }
    EXPECT_EQ(taken, 15);
}

TEST(BiosBuffer, SecondDownOfAHeldKeyIsATypematicRepeat) {
    bios::Keyboard keyboard;
    keyboard.key_event(true, 30);
    // No release comes in between, so this is the same key still held down. Each further down
    // event stores another word, and the port keeps showing the make code.
    keyboard.key_event(true, 30);
    keyboard.key_event(true, 30);
    EXPECT_EQ(keyboard.port(), 30);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(keyboard.take(), (KeyCode{97, 30}));
    EXPECT_FALSE(keyboard.take());
}

// The events all come before the first take. The words must therefore be translated when the key
// goes down; if translation waited for take, the modifiers would all be up again and each word
// would come out plain.
TEST(BiosBuffer, ModifiersShapeTheKey) {
    bios::Keyboard keyboard;
    keyboard.key_event(true, scan::kLeftShift);
    keyboard.key_event(true, 30);
    keyboard.key_event(false, scan::kLeftShift);
    keyboard.key_event(true, scan::kRightShift);
    keyboard.key_event(true, 48);
    keyboard.key_event(false, scan::kRightShift);
    // Both shift keys have been released by now, so this letter must come out small again. It
    // would stay a capital if the release of either one were missed.
    keyboard.key_event(true, 30);
    keyboard.key_event(true, scan::kCtrl);
    // With Ctrl down, 65 becomes 65 + 35 = 100; with Alt down, 64 becomes 64 + 45 = 109 below.
    keyboard.key_event(true, 65);
    keyboard.key_event(false, scan::kCtrl);
    keyboard.key_event(true, scan::kAlt);
    keyboard.key_event(true, 64);
    keyboard.key_event(false, scan::kAlt);
    // The five takes follow the five ordinary keys in order. The modifiers themselves store no
    // word, or the sequence would be shifted from here on.
    EXPECT_EQ(keyboard.take(), (KeyCode{'A', 30}));
    EXPECT_EQ(keyboard.take(), (KeyCode{'B', 48}));
    EXPECT_EQ(keyboard.take(), (KeyCode{'a', 30}));
    EXPECT_EQ(keyboard.take(), (KeyCode{0, 100}));
    EXPECT_EQ(keyboard.take(), (KeyCode{0, 109}));
}

TEST(BiosBuffer, CapsLockTogglesOnceWhileHeld) {
    bios::Keyboard keyboard;
    keyboard.key_event(true, scan::kCapsLock);
    // If this repeat toggled as well, the lock would be off again and the first word would be 'a'
    // and not 'A'. Only a down event after a release may toggle.
    keyboard.key_event(true, scan::kCapsLock);  // typematic
    keyboard.key_event(false, scan::kCapsLock);
    keyboard.key_event(true, 30);
    keyboard.key_event(true, scan::kCapsLock);
    keyboard.key_event(false, scan::kCapsLock);
    keyboard.key_event(true, 30);
    EXPECT_EQ(keyboard.take(), (KeyCode{'A', 30}));
    EXPECT_EQ(keyboard.take(), (KeyCode{'a', 30}));
}

TEST(BiosBuffer, FlushEmptiesIt) {
    bios::Keyboard keyboard;
    keyboard.key_event(true, 30);
    keyboard.flush();
    EXPECT_FALSE(keyboard.key_ready());
    // Flushing concerns the buffer alone; the port still shows the last byte the keyboard sent.
    EXPECT_EQ(keyboard.port(), 30);
}

// --- The interrupt flag ---

TEST(Interrupts, PortChangesButKeysWaitForEnable) {
    bios::Keyboard keyboard;
    keyboard.set_interrupts(false);
    keyboard.key_event(true, scan::kLeftShift);
    keyboard.key_event(true, 30);
    keyboard.key_event(false, scan::kLeftShift);
    keyboard.key_event(false, 30);
    // The port follows the keys even with interrupts off: the last event is the release of 30, so
    // it shows 158, while no word has reached the buffer.
    EXPECT_EQ(keyboard.port(), 158);
    EXPECT_FALSE(keyboard.key_ready());
    keyboard.flush();  // held back keys are not in the buffer yet
    keyboard.set_interrupts(true);
    // The held-back bytes are served in order, with the shift state they had.
    EXPECT_EQ(keyboard.take(), (KeyCode{'A', 30}));
    // Four bytes were held back but only one is the press of an ordinary key. The shift key and
    // the two releases add no word.
    EXPECT_FALSE(keyboard.take());
}

TEST(Interrupts, BiosCallServesHeldBackKeysAndKeepsTheFlag) {
    bios::Keyboard keyboard;
    keyboard.set_interrupts(false);
    keyboard.key_event(true, 77);
    // This serves what is waiting without turning interrupts on, so the word of key 77 can be
    // taken while the flag stays false.
    keyboard.serve_held_back();
    EXPECT_FALSE(keyboard.interrupts());
    EXPECT_EQ(keyboard.take(), (KeyCode{0, 77}));
    // The flag still has its effect afterwards: a key pressed now is held back again and is not
    // ready.
    keyboard.key_event(true, 75);
    EXPECT_FALSE(keyboard.key_ready());
}

}  // namespace
