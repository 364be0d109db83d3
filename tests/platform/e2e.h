// Running platform-probe headless in a temporary directory, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "support.h"

namespace probe {

// Runs platform-probe --headless with the arguments in the directory.
inline test::RunResult run(const test::TempDir& dir, std::vector<std::string> args,
                           test::RunOptions options = {}) {
    options.cwd = dir.path();
    args.insert(args.begin(), "--headless");
    return test::run(test::program("platform-probe"), args, options);
}

// The probe's reports: the lines of the text screen that are not host messages.
inline std::vector<std::string> reports(const test::RunResult& result) {
    std::vector<std::string> lines;
    for (auto& line : test::lines(result.err)) {
        if (line.rfind("platform-probe: ", 0) != 0) lines.push_back(line);
    }
    return lines;
}

// The host messages on standard error.
inline std::vector<std::string> messages(const test::RunResult& result) {
    std::vector<std::string> lines;
    for (auto& line : test::lines(result.err)) {
        if (line.rfind("platform-probe: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

}  // namespace probe
