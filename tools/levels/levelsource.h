// The text form of a level: a legend of characters and a 100 x 100 grid, read into a map.
//
// A source is a sequence of lines. Before the grid come blank lines, comment lines
// starting with '#', and one legend line per character:
//
//     tile C N     character C stands for tile N (0..99, but not 61..78, the enemies)
//     enemy C K    character C stands for an enemy of kind K (0..3) standing in its cell
//     start C      character C marks the hero's start cell (exactly once in the grid)
//
// Words after these are a description for the reader.
// Then the line "map" and exactly 100 lines of exactly 100 characters each, row 0 first;
// '.' is an empty cell. After the grid only blank lines may follow. A line may end in
// "\r\n". C is one printable character other than '.' and ' '.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "format/level_file.h"

namespace levelsource {

inline constexpr int kColumns = levelfile::kMapColumns;
inline constexpr int kRows = levelfile::kMapRows;
inline constexpr std::uint8_t kEmpty = levelfile::kEmptyCell;

// The map as the level editor holds it: cell (c, r) at c * kRows + r, enemies as their
// marker tiles (levelfile::kEnemyMarkers).
struct LevelMap {
    std::array<std::uint8_t, kColumns * kRows> cells;
    int startColumn = 0;
    int startRow = 0;
};

// The editor's marker tile for an enemy kind 0..3; an empty cell for any other kind.
std::uint8_t EnemyMarker(int kind);

// A map, or "file:line: reason" for the first fault found.
std::variant<LevelMap, std::string> ParseLevelSource(std::string_view text,
                                                     std::string_view fileName);

}  // namespace levelsource
