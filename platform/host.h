// The host: what a program's main() hands itself to, and the trace hook.
//
// main() only describes the program and calls host::run, which reads the host options
// (--help, --headless, --keys, --record, --shot, --trace, --frames and the window options),
// removes them from the command line, picks the backend, runs the program and returns its
// exit code: 0 when the program returns, the code of dos::Halt otherwise, 124 at the frame
// limit or the end of a headless key script, 125 for what the host refuses to start.
#pragma once

#include <string_view>

namespace host {

struct Program {
    std::string_view name;     // "zanto", as messages and --help name it
    std::string_view usage;    // the program's own arguments and keys, for --help
    bool takes_trace = false;  // --trace FILE is accepted (zanto and protogame)
    bool text_mode = false;    // a text-mode program (keyscan): a small window takes the keys
    void (*main)() = nullptr;  // the program; returning from it is exit code 0
};

int run(const Program& program, int argc, char** argv);

// --trace: whether a trace file was given, and one line of it (the "\n" is added). The file
// is complete however the program ends.
bool tracing();
void trace_line(std::string_view line);

}  // namespace host
