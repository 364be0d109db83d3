// The picture as a modern display shows it: the DAC's 6-bit components on the 8-bit scale.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/pc/vga.h"

namespace platform {

// The VGA DAC has 6 bits per component; c is shown as (c << 2) | (c >> 4), so 0 stays black
// and 63 becomes full 255.
constexpr std::uint8_t expand_component(std::uint8_t c) {
    return static_cast<std::uint8_t>(((c & 63) << 2) | ((c & 63) >> 4));
}

// The DAC as an RGB palette (the --shot files).
std::array<std::array<std::uint8_t, 3>, vga::kDacEntries> dac_palette(
    std::span<const vga::DacColour, vga::kDacEntries> dac);

// The DAC as 0xAARRGGBB pixels, opaque (the window's picture).
std::array<std::uint32_t, vga::kDacEntries> argb_palette(
    std::span<const vga::DacColour, vga::kDacEntries> dac);

}  // namespace platform
