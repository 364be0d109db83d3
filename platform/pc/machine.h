// The virtual PC's state shared by its modules: the retrace count, the keyboard and the
// program's command line. The VGA's mode, video memory and DAC are vga.cpp's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/bios.h"

namespace pc {

struct Machine {
    std::uint32_t count = 0;  // refreshes since the program started
    bios::Keyboard keyboard;

    std::vector<std::string> params;  // ParamStr(1) ... ParamStr(ParamCount)

    // The one-sample-per-refresh rules of the port and of the BIOS key test.
    std::optional<std::uint32_t> last_port_read;
    std::optional<std::uint32_t> last_empty_key_test;
};

// The PC of this process.
Machine& machine();

}  // namespace pc
