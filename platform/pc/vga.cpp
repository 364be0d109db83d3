// The virtual VGA: mode, video memory, the DAC and the retrace clock.
#include "platform/pc/vga.h"

#include <array>

#include "platform/pc/machine.h"
#include "platform/pc/services.h"

namespace vga {

namespace {

struct Adapter {
    int mode = kTextMode;
    std::array<std::uint8_t, kMemoryBytes> memory{};
    std::array<DacColour, kDacEntries> dac{};
};

Adapter& adapter() {
    static Adapter a;
    return a;
}

}  // namespace

void set_mode(int mode) {
    Adapter& m = adapter();
    if (mode != kTextMode && mode != kGraphicsMode) return;
    // Setting mode 13h clears video memory, as the video BIOS does.
    if (mode == kGraphicsMode) m.memory.fill(0);
    bool changed = m.mode != mode;
    m.mode = mode;
    if (changed) pc::services().mode_changed(mode);
}

int mode() {
    return adapter().mode;
}

std::span<std::uint8_t, kMemoryBytes> memory() {
    return adapter().memory;
}

void write_dac(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The DAC keeps six bits per component.
    adapter().dac[index] = {static_cast<std::uint8_t>(red & 63),
                            static_cast<std::uint8_t>(green & 63),
                            static_cast<std::uint8_t>(blue & 63)};
}

DacColour read_dac(std::uint8_t index) {
    return adapter().dac[index];
}

std::span<const DacColour, kDacEntries> dac() {
    return adapter().dac;
}

void wait_retrace() {
    pc::services().wait_retrace();
}

std::uint32_t retrace_count() {
    pc::services().sync();
    return pc::machine().count;
}

}  // namespace vga
