// The game's level file, levelNN.dat, and the world it describes.
//
// The world is 100 x 100 cells of 20 x 14 pixels. The file is an 8-byte header of four
// little-endian 16-bit words (tile record count, enemy record count, an extra count no file
// has records for, a spare word), then the tile records, the enemy records and one start
// record. A record is three such words: a cell's world x and y, and its value (a tile, an
// enemy kind, or kStartMarker).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace levelfile {

inline constexpr int kMapColumns = 100;
inline constexpr int kMapRows = 100;
inline constexpr int kCellWidth = 20;
inline constexpr int kCellHeight = 14;
inline constexpr int kWorldWidth = kMapColumns * kCellWidth;  // 2000 pixels
inline constexpr int kWorldHeight = kMapRows * kCellHeight;   // 1400 pixels
inline constexpr std::uint8_t kEmptyCell = 255;

inline constexpr int kHeaderBytes = 8;
inline constexpr int kRecordBytes = 6;
inline constexpr std::int16_t kStartMarker = 255;

// The map values that stand for enemy kinds 0..3 where a map holds enemies among its
// tiles (the editor, the level sources).
inline constexpr std::array<std::uint8_t, 4> kEnemyMarkers = {61, 70, 72, 76};
// The tiles that picture enemies: the markers and every enemy image, 61..78.
inline constexpr int kFirstEnemyTile = 61;
inline constexpr int kLastEnemyTile = 78;

struct Header {
    std::int16_t tileRecordCount;
    std::int16_t enemyRecordCount;
    std::int16_t extraRecordCount;
    std::int16_t spareWord;
};

struct Record {
    std::int16_t x, y, value;
};

struct Cell {
    int column, row;
};

inline std::int16_t WordAt(const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

// From kHeaderBytes bytes.
inline Header DecodeHeader(const std::uint8_t* bytes) {
    return {WordAt(bytes), WordAt(bytes + 2), WordAt(bytes + 4), WordAt(bytes + 6)};
}

// From kRecordBytes bytes.
inline Record DecodeRecord(const std::uint8_t* bytes) {
    return {WordAt(bytes), WordAt(bytes + 2), WordAt(bytes + 4)};
}

// The low 16 bits of value, low byte first.
inline void AppendWord(std::vector<std::uint8_t>& out, int value) {
    const auto word = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

inline void AppendHeader(std::vector<std::uint8_t>& out, const Header& header) {
    AppendWord(out, header.tileRecordCount);
    AppendWord(out, header.enemyRecordCount);
    AppendWord(out, header.extraRecordCount);
    AppendWord(out, header.spareWord);
}

inline void AppendRecord(std::vector<std::uint8_t>& out, int x, int y, int value) {
    AppendWord(out, x);
    AppendWord(out, y);
    AppendWord(out, value);
}

// The cell a record's position names (the division truncates toward zero), or nothing when
// it lies outside the map.
inline std::optional<Cell> CellOf(const Record& record) {
    const int column = record.x / kCellWidth;
    const int row = record.y / kCellHeight;
    if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) return std::nullopt;
    return Cell{column, row};
}

}  // namespace levelfile
