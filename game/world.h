// The world map of 100 x 100 cells, the tile classes and the tile animation rules.
#pragma once

#include <cstdint>

#include "format/level_file.h"

inline constexpr int kMapColumns = levelfile::kMapColumns;
inline constexpr int kMapRows = levelfile::kMapRows;
inline constexpr int kMapBytes = kMapColumns * kMapRows;
inline constexpr int kCellWidth = levelfile::kCellWidth;
inline constexpr int kCellHeight = levelfile::kCellHeight;
inline constexpr int kWorldWidth = levelfile::kWorldWidth;
inline constexpr int kWorldHeight = levelfile::kWorldHeight;
inline constexpr int kTileCount = 100;  // the sheet holds tiles 0..99

inline constexpr std::uint8_t kEmptyCell = levelfile::kEmptyCell;
inline constexpr std::uint8_t kCoinTile = 29;
inline constexpr std::uint8_t kFirstSparkleTile = 90;

enum TileClass : std::uint8_t { Passable = 0, Solid = 1, JumpThrough = 2 };

extern const std::uint8_t tileClassTable[kTileCount];

// The game's 16-bit arithmetic: computed in int, wrapped to 16 bits.
inline std::int16_t Wrap16(int value) {
    return static_cast<std::int16_t>(value);
}

// kMapBytes bytes, cell (c, r) at byte c * kMapRows + r; owned by the GameSession.
extern std::uint8_t* worldMap;

// Cell lookups by (column, row). Every cell outside the map (or any cell while there is no
// map) reads as empty, and a write there does nothing: the scans of the hero, the enemies
// and the renderer reach past the map's edges. Inline, since every frame reads hundreds.
inline bool InsideMap(int column, int row) {
    return worldMap != nullptr && column >= 0 && column < kMapColumns && row >= 0 && row < kMapRows;
}

inline std::uint8_t ReadCell(int column, int row) {
    return InsideMap(column, row) ? worldMap[column * kMapRows + row] : kEmptyCell;
}

inline void WriteCell(int column, int row, std::uint8_t value) {
    if (InsideMap(column, row)) worldMap[column * kMapRows + row] = value;
}

// How far a moving box reaches around a cell's top-left corner: a box at (x, y) touches
// cell (c, r) when c * kCellWidth - left < x < c * kCellWidth + right and
// r * kCellHeight - above < y < r * kCellHeight + below.
struct CellReach {
    int left, right, above, below;
};

inline bool BoxTouchesCell(const CellReach& reach, int x, int y, int column, int row) {
    const int cellX = column * kCellWidth;
    const int cellY = row * kCellHeight;
    return cellX - reach.left < x && x < cellX + reach.right && cellY - reach.above < y &&
           y < cellY + reach.below;
}

// Calls visit(c, r) for each cell of the 3 x 3 around cell (column, row) that a box at
// (x, y) touches, column by column and each column top to bottom: the cells a move of the
// hero or of an enemy can run into.
template <typename Visit>
void ForEachTouchedCell(int column, int row, const CellReach& reach, int x, int y, Visit&& visit) {
    for (int c = column - 1; c <= column + 1; ++c)
        for (int r = row - 1; r <= row + 1; ++r)
            if (BoxTouchesCell(reach, x, y, c, r)) visit(c, r);
}

// The class of a non-empty cell's tile. Tiles 100..254 have no entry and never block.
TileClass ClassOf(std::uint8_t tile);

// One cell's tile animation in a frame in which animTimers 4, 5 and 6 are at 0 as given.
void AnimateCell(int column, int row, bool pairTimerFired, bool sceneryTimerFired,
                 bool sparkleTimerFired);
