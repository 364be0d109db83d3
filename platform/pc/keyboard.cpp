// The keyboard services on the virtual keyboard: port 0x60, int 16h, DOS 0Ch, CLI and STI.
#include "platform/pc/keyboard.h"

#include <optional>

#include "platform/pc/dos.h"
#include "platform/pc/machine.h"
#include "platform/pc/services.h"

bool checkBreak = false;

namespace {

using pc::machine;

// The scan code TakeKey keeps after returning the 0 of a key without a character code.
std::optional<std::uint8_t> pendingScan;

// The BIOS key calls run with interrupts enabled, so keys held back reach the buffer.
bios::Keyboard& served_keyboard() {
    pc::services().sync();
    bios::Keyboard& keyboard = machine().keyboard;
    keyboard.serve_held_back();
    return keyboard;
}

bios::KeyCode wait_bios_key() {
    for (;;) {
        bios::Keyboard& keyboard = served_keyboard();
        if (checkBreak && keyboard.take_break()) dos::Halt(255);
        if (auto code = keyboard.take()) return *code;
        pc::services().wait_for_key_event();
    }
}

}  // namespace

std::uint8_t ReadScanPort() {
    auto& m = machine();
    pc::services().sync();
    if (m.last_port_read == m.count) pc::services().wait_retrace();
    m.last_port_read = m.count;
    return m.keyboard.port();
}

bool KeyWaiting() {
    if (pendingScan) return true;
    auto& m = machine();
    if (served_keyboard().key_ready()) return true;
    // A loop that only tests for a key takes one test per refresh, as the port does.
    if (m.last_empty_key_test == m.count) {
        pc::services().wait_retrace();
        if (served_keyboard().key_ready()) return true;
    }
    m.last_empty_key_test = m.count;
    return false;
}

std::uint8_t TakeKey() {
    if (pendingScan) {
        std::uint8_t scan = *pendingScan;
        pendingScan.reset();
        return scan;
    }
    bios::KeyCode code = wait_bios_key();
    if (code.character == 0) pendingScan = code.scan;
    return code.character;
}

void WaitKeyPress() {
    wait_bios_key();
}

void FlushTypeAhead() {
    machine().keyboard.flush();
}

void DisableInterrupts() {
    machine().keyboard.set_interrupts(false);
}

void EnableInterrupts() {
    machine().keyboard.set_interrupts(true);
}
