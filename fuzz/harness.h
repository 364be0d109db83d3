// What every fuzz target shares: a private working directory, the input written as a file,
// and the program's stops (dos::Halt, the run-time error stop) caught as an exit code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

// Inside the fuzzer the program's end throws this instead of ending the process, so one
// input that stops the program is one more input and the next one runs (enter_workdir
// sets the host's end hook).
struct Stop {
    int exit_code;
};

// Moves into a fresh temporary directory, once per process, makes the host's virtual
// clock run without a frame limit and turns the program's end into Stop. The fuzzer reads its
// corpus after the first input, so corpus directories must be given as absolute paths.
void enter_workdir();

void write_file(const std::string& name, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> read_file(const std::string& name);

// Whether the working directory holds a temporary file of a save (NAME.XXXXXX.$$$).
bool temporary_files_left();

// The retrace count back to 0, so the frame limit never ends a long fuzzing run.
void reset_clock();

// Runs the program's code: -1 when it returned, else the exit code it stopped with.
template <class Body>
int run_stopping(Body body) {
    try {
        body();
    } catch (const Stop& stop) {
        return stop.exit_code;
    }
    return -1;
}

// Aborts, so the fuzzer records the input, when a property of the program does not hold.
void require(bool holds, const char* what);

}  // namespace fuzz
