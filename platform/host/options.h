// The host options every program takes, read off the command line before the program runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct ShotRequest {
    std::uint32_t refresh = 0;
    std::string file;
};

struct HostOptions {
    bool help = false;
    bool headless = false;
    std::optional<std::string> keys_file;
    std::optional<std::string> record_file;
    std::optional<std::string> trace_file;
    std::optional<std::uint32_t> frames;
    std::vector<ShotRequest> shots;
    // The window options in order, without their "--", a flag with the value it stands for
    // (host_config.h reads them).
    std::vector<std::pair<std::string, std::string>> window_settings;
    std::vector<std::string> program_args;  // argv[0] and the program's own arguments
};

struct ParsedOptions {
    HostOptions options;
    std::optional<std::string> error;  // why the host refuses to start the program
};

// Takes the host options from anywhere before "--"; everything else, and all after "--",
// stays for the program. "--name=value" is accepted beside "--name value".
ParsedOptions parse_host_options(const std::vector<std::string>& argv, bool takes_trace);

// The --help text of the host options (the program adds its usage above it).
std::string host_options_help(bool takes_trace);

}  // namespace host
