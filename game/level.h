// The level file: its records and its name.
#pragma once

#include <cstdint>
#include <string>

#include "format/level_file.h"

inline constexpr int kLevelHeaderBytes = levelfile::kHeaderBytes;
inline constexpr int kLevelRecordBytes = levelfile::kRecordBytes;
inline constexpr std::int16_t kStartMarker = levelfile::kStartMarker;
inline constexpr int kLevelCount = 10;

// "level" + n with at least two digits + ".dat".
std::string LevelFileName(std::int16_t n);
