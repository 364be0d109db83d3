// protolevel: builds the prototype's "level.da1" from its text source.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "protolevel.h"
#include "read_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: protolevel SOURCE OUTPUT\n";
        return 2;
    }
    // Past a file-size limit a write then fails instead of killing the tool midway, so the
    // half-written file is removed and the old level stays.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::filesystem::path source = argv[1], output = argv[2];
    const auto text = sourcetext::read_file(source);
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

    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const std::filesystem::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "protolevel: cannot write " << temporary.string() << "\n";
            std::filesystem::remove(temporary);
            return 2;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, output, error);
    if (error) {
        std::cerr << "protolevel: cannot write " << output.string() << ": " << error.message()
                  << "\n";
        std::filesystem::remove(temporary);
        return 2;
    }
    return 0;
}
