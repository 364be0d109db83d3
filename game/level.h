// The level file: its records and its name.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kLevelHeaderBytes = 8;
inline constexpr int kLevelRecordBytes = 6;
inline constexpr std::int16_t kStartMarker = 255;
inline constexpr int kLevelCount = 10;

// "level" + n with at least two digits + ".dat".
std::string LevelFileName(std::int16_t n);
