// The virtual PC shared by the platform's modules: screen, keyboard and the retrace clock,
// with the host's per-refresh duties (scripted keys, shots, the frame limit).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyscript.h"
#include "platform/options.h"
#include "platform/vga.h"

namespace host::detail {

inline constexpr std::uint32_t kHeadlessFrameLimit = 1000000;

struct Machine {
    std::string name = "program";
    std::unique_ptr<Backend> backend;
    bool live = false;  // the clock is real (a window)

    std::uint32_t count = 0;
    int mode = vga::kTextMode;
    std::array<std::uint8_t, vga::kMemoryBytes> memory{};
    std::array<vga::DacColour, vga::kDacEntries> dac{};
    bios::Keyboard keyboard;

    std::vector<KeyEvent> script;
    std::size_t next_event = 0;
    std::deque<InputEvent> live_input;  // polled, delivered one per refresh

    std::optional<std::uint32_t> frame_limit = kHeadlessFrameLimit;
    struct Shot {
        ShotRequest request;
        bool done = false;
    };
    std::vector<Shot> shots;
    // --record and --trace: the stream, its path, and whether a write to it failed.
    struct Output {
        std::FILE* file = nullptr;
        std::string path;
        bool failed = false;
    };
    Output record;
    Output trace;
    bool shot_failed = false;
    std::optional<UnsavedWork> (*unsaved_work)() = nullptr;

    std::vector<std::string> params;

    // The one-sample-per-refresh rules of the port and of the BIOS key test.
    std::optional<std::uint32_t> last_port_read;
    std::optional<std::uint32_t> last_empty_key_test;
};

// The machine of this process; outside host::run a headless one with no script.
Machine& machine();

// Takes the window's input, to be delivered at the next refreshes.
void sync();
// WaitRetrace: the start of the next refresh (presented in a window).
void wait_retrace();
// A key wait found no key: in a window the next refresh; headless the time of the next
// scripted event, or the end of the program with 124 when the script has none left.
void wait_for_key_event();
// Ends the program: shots, record and trace completed, the backend closed, then _exit.
[[noreturn]] void end_program(int exit_code);
// A host message on standard error, with the program's name in front.
void message(std::string_view text);

}  // namespace host::detail
