// The virtual VGA adapter: video mode, mode 13h video memory, the colour DAC and the retrace clock.
//
// Programs reach the VGA only through these calls (the display library wraps them in
// SetVideoMode, CopyToScreen, SetDacEntry and WaitRetrace). Every index is bounded here, so
// no caller can read or write outside the 64000 bytes or the 256 DAC entries.
#pragma once

#include <cstdint>
#include <span>

namespace vga {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kMemoryBytes = kWidth * kHeight;
inline constexpr int kDacEntries = 256;
inline constexpr int kTextMode = 3;
inline constexpr int kGraphicsMode = 0x13;

// The refresh rate of mode 13h: 70.086 Hz. All program timing is counted in refreshes.
inline constexpr double kRefreshHz = 70.086;

// Video BIOS int 10h, function 00h. Mode 0x13 opens the picture (a window, or nothing
// headless) and clears video memory to 0; mode 3 closes it and gives back the text screen.
// Other mode numbers are ignored, as they would be on a VGA without them.
void set_mode(int mode);
int mode();

// Mode 13h video memory at segment 0xA000: pixel (x, y) is byte y * 320 + x.
std::span<std::uint8_t, kMemoryBytes> memory();

// One DAC entry written through ports 0x3C8 (index) and 0x3C9 (red, green, blue).
// The DAC keeps 6 bits per component: bits 6 and 7 of each value are ignored.
void write_dac(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

struct DacColour {
    std::uint8_t red, green, blue;  // 0..63 each
};
DacColour read_dac(std::uint8_t index);
std::span<const DacColour, kDacEntries> dac();

// Polling port 0x3DA: returns at the start of the next refresh (the end of the next
// vertical retrace). A frame that took too long waits for the following refresh; there is
// never a burst of catch-up frames. The host sleeps here; it never busy-waits.
void wait_retrace();

// Refreshes since the program started.
std::uint32_t retrace_count();

}  // namespace vga
