// The BIOS keyboard handler of a US keyboard and the keyboard controller's data port.
#include "platform/pc/bios.h"

#include <array>

#include "platform/pc/scan_codes.h"

namespace bios {

namespace {

// One row of the BIOS translation: the word stored without modifiers, with Shift, with Ctrl
// and with Alt (0 where the combination stores nothing). High byte scan code, low byte
// character code, as int 16h returns them.
struct Row {
    std::uint16_t normal, shift, ctrl, alt;
};

// Indexed by make code 0..88 (F12). Letters are marked by caps-lock in kLetter below.
constexpr std::array<Row, 89> kRows{{
    {0, 0, 0, 0},                      // 0: no key
    {0x011B, 0x011B, 0x011B, 0x0100},  // Esc
    {0x0231, 0x0221, 0, 0x7800},       // 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 2 @
    {0x0433, 0x0423, 0, 0x7A00},       // 3 #
    {0x0534, 0x0524, 0, 0x7B00},       // 4 $
    {0x0635, 0x0625, 0, 0x7C00},       // 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
    {0x0837, 0x0826, 0, 0x7E00},       // 7 &
    {0x0938, 0x092A, 0, 0x7F00},       // 8 *
    {0x0A39, 0x0A28, 0, 0x8000},       // 9 (
    {0x0B30, 0x0B29, 0, 0x8100},       // 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D3D, 0x0D2B, 0, 0x8300},       // = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // Q
    {0x1177, 0x1157, 0x1117, 0x1100},  // W
    {0x1265, 0x1245, 0x1205, 0x1200},  // E
    {0x1372, 0x1352, 0x1312, 0x1300},  // R
    {0x1474, 0x1454, 0x1414, 0x1400},  // T
    {0x1579, 0x1559, 0x1519, 0x1500},  // Y
    {0x1675, 0x1655, 0x1615, 0x1600},  // U
    {0x1769, 0x1749, 0x1709, 0x1700},  // I
    {0x186F, 0x184F, 0x180F, 0x1800},  // O
    {0x1970, 0x1950, 0x1910, 0x1900},  // P
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {0, 0, 0, 0},                      // Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // A
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // S
    {0x2064, 0x2044, 0x2004, 0x2000},  // D
    {0x2166, 0x2146, 0x2106, 0x2100},  // F
    {0x2267, 0x2247, 0x2207, 0x2200},  // G
    {0x2368, 0x2348, 0x2308, 0x2300},  // H
    {0x246A, 0x244A, 0x240A, 0x2400},  // J
    {0x256B, 0x254B, 0x250B, 0x2500},  // K
    {0x266C, 0x264C, 0x260C, 0x2600},  // L
    {0x273B, 0x273A, 0, 0x2700},       // ; :
    {0x2827, 0x2822, 0, 0x2800},       // ' "
    {0x2960, 0x297E, 0, 0x2900},       // ` ~
    {0, 0, 0, 0},                      // left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // Z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // X
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // C
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // V
    {0x3062, 0x3042, 0x3002, 0x3000},  // B
    {0x316E, 0x314E, 0x310E, 0x3100},  // N
    {0x326D, 0x324D, 0x320D, 0x3200},  // M
    {0x332C, 0x333C, 0, 0x3300},       // , <
    {0x342E, 0x343E, 0, 0x3400},       // . >
    {0x352F, 0x353F, 0, 0x3500},       // / ?
    {0, 0, 0, 0},                      // right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},  // keypad *
    {0, 0, 0, 0},                      // Alt
    {0x3920, 0x3920, 0x3920, 0x3920},  // Space
    {0, 0, 0, 0},                      // CapsLock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0, 0, 0, 0},                      // NumLock
    {0, 0, 0, 0},                      // ScrollLock
    {0x4700, 0x4700, 0x7700, 0},       // Home
    {0x4800, 0x4800, 0x8D00, 0},       // Up
    {0x4900, 0x4900, 0x8400, 0},       // PageUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // keypad -
    {0x4B00, 0x4B00, 0x7300, 0},       // Left
    {0x4C00, 0x4C00, 0x8F00, 0},       // keypad 5
    {0x4D00, 0x4D00, 0x7400, 0},       // Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // keypad +
    {0x4F00, 0x4F00, 0x7500, 0},       // End
    {0x5000, 0x5000, 0x9100, 0},       // Down
    {0x5100, 0x5100, 0x7600, 0},       // PageDown
    {0x5200, 0x5200, 0x9200, 0},       // Insert
    {0x5300, 0x5300, 0x9300, 0},       // Delete
    {0, 0, 0, 0},                      // SysReq
    {0, 0, 0, 0},                      // (none)
    {0x565C, 0x567C, 0, 0},            // the 102nd key: \ |
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
}};

bool is_letter(std::uint8_t make) {
    return (make >= 0x10 && make <= 0x19) || (make >= 0x1E && make <= 0x26) ||
           (make >= 0x2C && make <= 0x32);
}

}  // namespace

std::optional<KeyCode> translate(std::uint8_t make, ShiftState state) {
    if (make >= kRows.size()) return std::nullopt;
    const Row& row = kRows[make];
    // The handler looks at Alt first, then Ctrl, then Shift; CapsLock inverts Shift for letters.
    std::uint16_t word;
    if (state.alt) {
        word = row.alt;
    } else if (state.ctrl) {
        word = row.ctrl;
    } else if (state.shift != (state.caps_lock && is_letter(make))) {
        word = row.shift;
    } else {
        word = row.normal;
    }
    if (word == 0) return std::nullopt;
    return KeyCode{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

void Keyboard::key_event(bool down, int key) {
    if (key < 0 || key > scan::kPause) return;
    if (key == scan::kPause) {
        // Pause sends nothing when released; with Ctrl down it is Ctrl-Break.
        if (!down) return;
        port_ = held_[scan::kCtrl] ? kBreakByte : kPauseByte;
    } else {
        port_ = static_cast<std::uint8_t>(down ? key : key + scan::kReleased);
        held_[key] = down;
    }
    Pending event{down, key};
    if (interrupts_) {
        handle(event);
    } else {
        held_back_.push_back(event);
    }
}

void Keyboard::set_interrupts(bool enabled) {
    interrupts_ = enabled;
    if (enabled) serve_held_back();
}

void Keyboard::serve_held_back() {
    while (!held_back_.empty()) {
        Pending event = held_back_.front();
        held_back_.pop_front();
        handle(event);
    }
}

void Keyboard::handle(const Pending& event) {
    switch (event.key) {
        case scan::kLeftShift:
            left_shift_ = event.down;
            break;
        case scan::kRightShift:
            right_shift_ = event.down;
            break;
        case scan::kCtrl:
            shift_state_.ctrl = event.down;
            return;
        case scan::kAlt:
            shift_state_.alt = event.down;
            return;
        case scan::kCapsLock:
            // A held CapsLock repeats its make code but toggles once.
            if (event.down && !caps_key_down_) shift_state_.caps_lock = !shift_state_.caps_lock;
            caps_key_down_ = event.down;
            return;
        case scan::kPause:
            // Ctrl-Break empties the buffer and stores the word 0000; plain Pause stores nothing.
            if (shift_state_.ctrl) {
                buffer_.clear();
                buffer_.push_back({0, 0});
                break_seen_ = true;
            }
            return;
        default:
            if (!event.down) return;
            if (auto code = translate(static_cast<std::uint8_t>(event.key), shift_state_)) {
                if (buffer_.size() < kTypeAheadKeys) buffer_.push_back(*code);
            }
            return;
    }
    shift_state_.shift = left_shift_ || right_shift_;
}

std::optional<KeyCode> Keyboard::take() {
    if (closed_) return KeyCode{27, scan::kEsc};
    if (buffer_.empty()) return std::nullopt;
    KeyCode code = buffer_.front();
    buffer_.pop_front();
    return code;
}

bool Keyboard::take_break() {
    bool seen = break_seen_;
    break_seen_ = false;
    return seen;
}

bool Keyboard::held(int key) const {
    return key >= 0 && key <= scan::kPause && held_[key];
}

}  // namespace bios
