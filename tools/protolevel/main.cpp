// protolevel: builds the prototype's "level.da1" from its text source.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "files.h"
#include "platform/pc/replace.h"
#include "protolevel.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: protolevel SOURCE OUTPUT\n";
        return 2;
    }
    // Past a file-size limit a write then fails instead of killing the tool midway, so the
    // half-written file is removed and the old level stays.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::filesystem::path source = argv[1], output = argv[2];
    const auto text = toolfiles::read_file(source);
    if (!text) {
        std::cerr << "protolevel: cannot read " << source.string() << "\n";
        return 2;
    }

    const auto result = protolevel::ParseProtoLevel(*text, source.filename().string());
    if (const auto* errors = std::get_if<std::vector<std::string>>(&result)) {
        for (const auto& message : *errors) std::cerr << message << "\n";
        return 1;
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(result);

    if (const int error = platform::write_whole_file(output.string(), bytes)) {
        std::cerr << "protolevel: cannot write " << output.string() << ": " << std::strerror(error)
                  << "\n";
        return 2;
    }
    return 0;
}
