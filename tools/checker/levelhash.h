// The fingerprint of the ten built level files that the full-game replay records, so that
// a changed level without a regenerated replay is noticed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace levelhash {

// FNV-1a over each file's size (8 bytes, little-endian) and bytes, level00.dat first; as
// 16 hexadecimal digits, or "" when a file cannot be read.
inline std::string LevelFilesHash(const std::filesystem::path& dataDir) {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    };
    for (int n = 0; n < 10; ++n) {
        std::ifstream in(dataDir / ("level0" + std::to_string(n) + ".dat"), std::ios::binary);
        if (!in) return "";
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        for (int i = 0; i < 8; ++i) mix(static_cast<std::uint8_t>(bytes.size() >> (8 * i)));
        for (char byte : bytes) mix(static_cast<std::uint8_t>(byte));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The comment line of the replay that carries the fingerprint.
inline constexpr std::string_view kHashComment = "# level files ";

}  // namespace levelhash
