// The host: what a program's main() hands itself to, and the trace hook.
//
// main() only describes the program and calls host::run, which reads the host options
// (--help, --headless, --keys, --record, --shot, --trace, --frames and the window options),
// removes them from the command line, picks the backend, runs the program and returns its
// exit code: 0 when the program returns, the code of dos::Halt otherwise, 124 at the frame
// limit or the end of a headless key script, 125 for what the host refuses to start, and
// 101 in place of 0 or 124 when a --trace, --record or --shot file could not be written
// completely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What a program has not saved yet, kept when it is stopped from outside.
struct UnsavedWork {
    std::string what;                 // "level", as the message names it
    std::string file;                 // where it is kept
    std::vector<std::uint8_t> bytes;  // the whole of that file
};

struct Program {
    std::string_view name;     // "zanto", as messages and --help name it
    std::string_view usage;    // the program's own arguments and keys, for --help
    bool takes_trace = false;  // --trace FILE is accepted (zanto and protogame)
    bool text_mode = false;    // a text-mode program (keyscan): a small window takes the keys
    // A tool that shows nothing: it always runs headless, in virtual time, with or without a
    // display and --headless; window options are accepted and ignored, as headless.
    bool windowless = false;
    void (*main)() = nullptr;  // the program; returning from it is exit code 0
    // The program's unsaved work, or nothing when all is saved. With it, SIGHUP, SIGTERM and
    // SIGINT no longer end the program at once: the host takes them at its next wait for the
    // retrace or a key, writes this work (replacing the file all at once) and ends the
    // program with 128 plus the signal. When the display goes away it does the same and
    // ends with 1. A second signal before the first is taken ends the program at once.
    std::optional<UnsavedWork> (*unsaved_work)() = nullptr;
};

// Defined by the window backend library the program links (platform/sdl).
int run(const Program& program, int argc, char** argv);

// --trace: whether a trace file was given, and one line of it (the "\n" is added). The file
// is complete however the program ends.
bool tracing();
void trace_line(std::string_view line);

}  // namespace host
