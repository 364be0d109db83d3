// The prototype's level file, level.da1: a 4-byte header (the record count as a
// little-endian word, a 0 byte, the background kind), then 3-byte records of a cell's
// column, row and tile. The start record has kStartTile for its tile.
#pragma once

#include <cstdint>
#include <vector>

namespace protofile {

inline constexpr int kHeaderBytes = 4;
inline constexpr int kRecordBytes = 3;
inline constexpr std::uint8_t kStartTile = 255;
inline constexpr std::uint8_t kCoinTile = 20;

struct Header {
    std::int16_t recordCount;
    std::uint8_t backgroundKind;
};

struct Record {
    std::uint8_t column, row, tile;
};

// From kHeaderBytes bytes.
inline Header DecodeHeader(const std::uint8_t* bytes) {
    return {static_cast<std::int16_t>(bytes[0] | bytes[1] << 8), bytes[3]};
}

// From kRecordBytes bytes.
inline Record DecodeRecord(const std::uint8_t* bytes) {
    return {bytes[0], bytes[1], bytes[2]};
}

inline void AppendHeader(std::vector<std::uint8_t>& out, const Header& header) {
    const auto count = static_cast<std::uint16_t>(header.recordCount);
    out.push_back(static_cast<std::uint8_t>(count & 0xFF));
    out.push_back(static_cast<std::uint8_t>(count >> 8));
    out.push_back(0);
    out.push_back(header.backgroundKind);
}

inline void AppendRecord(std::vector<std::uint8_t>& out, const Record& record) {
    out.push_back(record.column);
    out.push_back(record.row);
    out.push_back(record.tile);
}

}  // namespace protofile
