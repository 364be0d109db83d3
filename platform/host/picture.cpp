// The DAC as palettes for the window and the screenshots.
#include "platform/host/picture.h"

namespace platform {

std::array<std::array<std::uint8_t, 3>, vga::kDacEntries> dac_palette(
    std::span<const vga::DacColour, vga::kDacEntries> dac) {
    std::array<std::array<std::uint8_t, 3>, vga::kDacEntries> palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Components stay in red, green, blue order, and entry i keeps its number, so pixel
        // indices need no change. A component of 32 becomes 128 | 2 = 130.
        palette[i] = {expand_component(dac[i].red), expand_component(dac[i].green),
                      expand_component(dac[i].blue)};
    }
    return palette;
}

std::array<std::uint32_t, vga::kDacEntries> argb_palette(
    std::span<const vga::DacColour, vga::kDacEntries> dac) {
    std::array<std::uint32_t, vga::kDacEntries> argb;
    for (std::size_t i = 0; i < argb.size(); ++i) {
        // The top byte is the opaque alpha; the casts make the shifts work on unsigned 32-bit
        // values. Red 63 with green and blue 0 gives 0xFFFF0000.
        argb[i] = 0xFF000000u | static_cast<std::uint32_t>(expand_component(dac[i].red)) << 16 |
                  static_cast<std::uint32_t>(expand_component(dac[i].green)) << 8 |
                  expand_component(dac[i].blue);
    }
    return argb;
}

}  // namespace platform
