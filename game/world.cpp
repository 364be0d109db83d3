// The world map, the tile class table and the tile animation rules.
#include "game/world.h"

namespace {
// Classifies tiles through a table indexed by tile number, and animates the map by rewriting its
// cells in place. The map itself holds each cell's animation phase, so a cell changed here also
// changes class when its new tile has another one.
constexpr std::uint8_t P = Passable, S = Solid, J = JumpThrough;
}  // namespace

// 0, 2, 4, 6, 7 jump-through; 24..28 and 31..51 solid; everything else passable.
const std::uint8_t tileClassTable[kTileCount] = {
    J, P, J, P, J, P, J, J, P, P,  // 0..9
    P, P, P, P, P, P, P, P, P, P,  // 10..19
    P, P, P, P, S, S, S, S, S, P,  // 20..29
    P, S, S, S, S, S, S, S, S, S,  // 30..39
    S, S, S, S, S, S, S, S, S, S,  // 40..49
    S, S, P, P, P, P, P, P, P, P,  // 50..59
    P, P, P, P, P, P, P, P, P, P,  // 60..69
    P, P, P, P, P, P, P, P, P, P,  // 70..79
    P, P, P, P, P, P, P, P, P, P,  // 80..89
    P, P, P, P, P, P, P, P, P, P,  // 90..99
};

std::uint8_t* worldMap = nullptr;

TileClass ClassOf(std::uint8_t tile) {
    return tile < kTileCount ? static_cast<TileClass>(tileClassTable[tile]) : Passable;
}

void AnimateCell(int column, int row, bool pairTimerFired, bool sceneryTimerFired,
                 bool sparkleTimerFired) {
    std::uint8_t tile = ReadCell(column, row);
    if (pairTimerFired) {
        // The else matters: two separate tests would turn 83 into 85 and straight back.
        if (tile == 83)
            tile = 85;
        else if (tile == 85)
            tile = 83;
    }
    if (sceneryTimerFired) {
        if (tile >= 8 && tile <= 14)
            tile = static_cast<std::uint8_t>(tile + 7);
        else if (tile >= 15 && tile <= 21)
            tile = static_cast<std::uint8_t>(tile - 7);
    }
    // Runs once, not in a loop: 90 steps through 91, 92 and 93 on successive firings, and the
    // fourth empties the cell, so 94 is never stored.
    if (sparkleTimerFired && tile >= kFirstSparkleTile && tile <= 93) {
        tile = static_cast<std::uint8_t>(tile + 1);
        if (tile == 94) tile = kEmptyCell;
    }
    WriteCell(column, row, tile);
}
