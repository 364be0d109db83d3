// The host's own record and calls, for the backends and harnesses that run with it: the
// session of a program's run (the backend, the key script and live input, the shots, the
// record and trace files, the frame limit and the unsaved-work hook). The PC's own state
// is pc::machine().
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/host.h"
#include "platform/host/keyscript.h"
#include "platform/host/options.h"

namespace host::detail {

inline constexpr std::uint32_t kHeadlessFrameLimit = 1000000;

struct Session {
    std::string name = "program";
    std::unique_ptr<Backend> backend;
    bool live = false;  // the clock is real (a window)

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

    // The end of the program for a harness that runs program code over and over (the fuzz
    // targets): called with the exit code in place of everything end_program does, and
    // must not return (it throws).
    void (*end)(int exit_code) = nullptr;
};

// The session of this process, made (headless, no script) and attached to the PC on first
// use; host::run fills it in from the command line.
Session& session();

// A host message on standard error, with the program's name in front.
void message(std::string_view text);

// Ends the program: shots, record and trace completed, the backend closed, then the end.
[[noreturn]] void end_program(int exit_code);

// host::run with the window backend of the library that defines host::run, and the backend
// of virtual time (--headless, the tools): the headless one, or the browser's, which also
// shows the picture and lets the page run between refreshes.
int run_program(const Program& program, int argc, char** argv, WindowBackendMaker make_window,
                std::unique_ptr<Backend> (*make_virtual)() = make_headless_backend);

}  // namespace host::detail
