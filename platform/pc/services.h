// What the virtual PC takes from whatever runs it: the clock's waits, the input, the
// picture's mode, the text screen, messages and the end of the program.
//
// The PC calls these and nothing else above it. A host attaches its services before the
// program runs (platform/host does, when its session is made) and they stay attached for
// the whole run. Until one is attached the PC runs bare: virtual time with no input, no
// picture, the text screen and messages on standard error, and the end of the program is
// _exit.
#pragma once

#include <string_view>

namespace pc {

class Services {
  public:
    virtual ~Services() = default;

    // Takes the input that arrived since the last call; whenever the program touches the
    // clock or the keyboard.
    virtual void sync() = 0;
    // WaitRetrace: returns at the start of the next refresh, the count one higher.
    virtual void wait_retrace() = 0;
    // A key wait found no key: returns when one may have come (at least one refresh on).
    virtual void wait_for_key_event() = 0;
    // vga::set_mode, when the mode changes: 0x13 opens the picture, 3 closes it.
    virtual void mode_changed(int mode) = 0;
    // dos::ConsoleWrite: the text screen.
    virtual void console_write(std::string_view text) = 0;
    // A message of the platform's own on standard error, with the program's name in front.
    virtual void message(std::string_view text) = 0;
    // dos::Halt: the program ends with this exit code; never returns.
    [[noreturn]] virtual void end_program(int exit_code) = 0;
};

// The services in use: the attached ones, or the bare PC's.
Services& services();
// Attaches services for the rest of the run (they must outlive it).
void attach(Services& services);

// services().end_program, for callers that rely on it not returning.
[[noreturn]] void end_program(int exit_code);

}  // namespace pc
