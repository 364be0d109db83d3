// The virtual keyboard: the controller's data port, the BIOS keyboard handler with its
// shift state and type-ahead buffer, and the interrupt flag that holds the handler back.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/pc/scan_codes.h"

namespace bios {

// A BIOS key: the word int 16h returns, character code in AL and scan code in AH.
struct KeyCode {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    bool operator==(const KeyCode&) const = default;
};

struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
};

// What the BIOS stores for the make code with the shift state of a US keyboard, or nothing
// for keys and combinations that give no key (the shift keys, Ctrl-1, ...). The grey cursor
// keys share the keypad's make codes; they are translated as the grey keys, which NumLock
// and Shift leave alone.
std::optional<KeyCode> translate(std::uint8_t make, ShiftState state);

// The PC BIOS keeps 15 keys: a key typed into a full buffer is dropped.
inline constexpr std::size_t kTypeAheadKeys = 15;

// Port 0x60 holds the Enter key's release when a program starts from the DOS prompt.
inline constexpr std::uint8_t kStartPortByte = 156;
// The last bytes Pause (E1 1D 45 E1 9D C5) and Ctrl-Break (E0 46 E0 C6) send.
inline constexpr std::uint8_t kPauseByte = 197;
inline constexpr std::uint8_t kBreakByte = 198;

class Keyboard {
  public:
    // A key event from the keyboard (key as in keyscript.h): the port shows its last byte at
    // once; the BIOS handler sees it now, or when interrupts are enabled again.
    void key_event(bool down, int key);

    std::uint8_t port() const { return closed_ ? 1 : port_; }

    // CLI and STI. Enabling serves the keys held back meanwhile, in order.
    void set_interrupts(bool enabled);
    bool interrupts() const { return interrupts_; }
    // The BIOS key calls run with interrupts enabled: serves what is held back, keeps the flag.
    void serve_held_back();

    bool key_ready() const { return closed_ || !buffer_.empty(); }
    // Int 16h function 0 once a key is ready; nullopt when the buffer is empty.
    std::optional<KeyCode> take();
    void flush() { buffer_.clear(); }

    // Ctrl-Break seen by the BIOS handler since the last call.
    bool take_break();

    // The window was closed: Esc is held for good, the port reads 1 and every BIOS key
    // call returns Esc.
    void close_for_good() { closed_ = true; }
    bool closed() const { return closed_; }

    bool held(int key) const;

  private:
    struct Pending {
        bool down;
        int key;
    };
    void handle(const Pending& event);

    std::uint8_t port_ = kStartPortByte;
    bool interrupts_ = true;
    bool closed_ = false;
    bool break_seen_ = false;
    bool held_[scan::kPause + 1] = {};  // keys down as the keyboard knows them
    ShiftState shift_state_{};          // as the BIOS handler knows it
    bool left_shift_ = false;
    bool right_shift_ = false;
    bool caps_key_down_ = false;
    std::deque<Pending> held_back_;
    std::deque<KeyCode> buffer_;
};

}  // namespace bios
