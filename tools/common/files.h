// Whole files for the tools: their sources and scripts read in one piece, and their outputs
// replaced all or nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <system_error>

namespace toolfiles {

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Why replace_file failed: the file it could not write (the temporary beside the target, or
// the target itself) and the system's reason where the rename gave one.
struct WriteFailure {
    std::filesystem::path path;
    std::error_code error;
};

// Writes the bytes beside the target as TARGET.tmp and renames that over the target, so a
// failed run (a full disk, a file size limit) leaves no half file: on failure the temporary
// is removed and the target is as it was.
inline std::optional<WriteFailure> replace_file(const std::filesystem::path& path,
                                                std::span<const std::uint8_t> bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::error_code ignored;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ignored);
            return WriteFailure{temporary, {}};
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, ignored);
        return WriteFailure{path, error};
    }
    return std::nullopt;
}

}  // namespace toolfiles
