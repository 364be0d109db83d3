// The fuzz targets' shared harness: working directory, files, the clock and the stop.
#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host/host_internal.h"
#include "platform/pc/machine.h"

namespace fuzz {

namespace {

// The host ends a program with _exit; here the end becomes an exception.
[[noreturn]] void stop(int exit_code) {
    // Unwinds to run_stopping, which returns the code; a stop outside run_stopping is not caught
    // in the harness.
    throw Stop{exit_code};
}

}  // namespace

void enter_workdir() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "zanto-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the new directory's real name.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::current_path(pattern);
    // Static because the exit handler captures nothing. It is built before the handler is
    // registered, so it is destroyed only after the handler has run.
    static const std::filesystem::path workdir = pattern;
    std::atexit([] {
        // With an error code remove_all reports failure instead of throwing, which would end the
        // process inside an exit handler.
        std::error_code ignored;
        std::filesystem::remove_all(workdir, ignored);
    });
    auto& session = host::detail::session();
    session.frame_limit.reset();
    session.end = stop;
}

void write_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

std::vector<std::uint8_t> read_file(const std::string& name) {
    // A file that cannot be opened reads as an empty vector, not as an error.
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool temporary_files_left() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().filename().string().ends_with(".$$$")) return true;
    }
    return false;
}

void reset_clock() {
    pc::machine().count = 0;
}

void require(bool holds, const char* what) {
    // Uses abort rather than Stop, so run_stopping cannot mistake a broken property for a
    // program's stop.
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
