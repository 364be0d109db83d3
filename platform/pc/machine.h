// The virtual PC's state, shared by its modules: the VGA's mode, video memory and DAC, the
// retrace count, the keyboard and the program's command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/vga.h"

namespace pc {

struct Machine {
    std::uint32_t count = 0;  // refreshes since the program started
    int mode = vga::kTextMode;
    std::array<std::uint8_t, vga::kMemoryBytes> memory{};
    std::array<vga::DacColour, vga::kDacEntries> dac{};
    bios::Keyboard keyboard;

    std::vector<std::string> params;  // ParamStr(1) ... ParamStr(ParamCount)

    // The one-sample-per-refresh rules of the port and of the BIOS key test.
    std::optional<std::uint32_t> last_port_read;
    std::optional<std::uint32_t> last_empty_key_test;
};

// The PC of this process.
Machine& machine();

}  // namespace pc
