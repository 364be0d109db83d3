// Keyboard services: the keyboard controller's data port, the BIOS keyboard and the
// interrupt flag, as the programs rely on them.
#pragma once

#include <cstdint>

// Port 0x60: the last make or break code the keyboard sent (scan code set 1). Reading does
// not consume it. A second read within one refresh waits for the next refresh, so a loop
// that only polls the port takes one sample per refresh.
std::uint8_t ReadScanPort();

// True when TakeKey would return without waiting, a pending second code included.
bool KeyWaiting();

// Waits for a key and returns its character code. A key without one (arrows, Delete,
// function keys) returns 0 and keeps its scan code pending: the next TakeKey returns it at
// once. When checkBreak is set, Ctrl-Break seen while waiting ends the program with 255.
std::uint8_t TakeKey();

// Waits for one key through int 16h function 0 and consumes it whole; nothing stays pending.
void WaitKeyPress();

// DOS function 0Ch with AL = 0: empties the BIOS type-ahead buffer. A code kept pending by
// TakeKey is not removed.
void FlushTypeAhead();

// CLI and STI. While interrupts are disabled the port still changes, but the BIOS stores no
// keys; they reach the type-ahead buffer when interrupts are enabled again. KeyWaiting,
// TakeKey and WaitKeyPress enable them while they run, as the BIOS does.
void DisableInterrupts();
void EnableInterrupts();

// The run-time library's Ctrl-Break check. Off unless a program turns it on (leveledit).
extern bool checkBreak;
