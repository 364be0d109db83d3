// Reading the host's own input files, the key scripts and host.conf, whole: from a regular
// file or from a pipe (--keys /dev/stdin, --keys <(...)), up to a size limit, and never from
// a device or a directory, which could be read without end or hold the program up.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace host {

inline constexpr std::size_t kKeyScriptLimit = std::size_t{64} << 20;  // 64 MiB
inline constexpr std::size_t kConfigLimit = std::size_t{1} << 20;      // 1 MiB

struct TextFile {
    std::string text;                  // the file's bytes, a UTF-8 byte-order mark left out
    std::optional<std::string> error;  // why it cannot be read: "is a directory", ...
    bool missing = false;              // there is no such file
};

TextFile read_text_file(const std::string& path, std::size_t limit);

}  // namespace host
