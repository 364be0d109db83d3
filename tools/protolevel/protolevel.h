// The prototype's level source: a grid of characters with a legend, turned into "level.da1".
//
// Source format, line by line:
//   # comment                  (before the map; blank lines are skipped there too)
//   background KIND            kind byte of the file, 0..255 (default 0: the bars)
//   origin COLUMN ROW          world cell of the map's first character (default 0 0)
//   tile CHAR NUMBER           CHAR in the map places tile NUMBER (0..29; 20 is the coin)
//   start CHAR                 CHAR in the map marks the hero's start cell (at most one)
//   map                        every following line is one row of cells, top row first
// In the map '.' is an empty cell, and a row may end early. Cells must lie in the world's
// 100 x 100 cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace protolevel {

// The file's bytes, or messages of the form "file:line: reason".
using ParseResult = std::variant<std::vector<std::uint8_t>, std::vector<std::string>>;

// Records come row by row, left to right: the start record where its cell is.
ParseResult ParseProtoLevel(std::string_view text, std::string_view fileName);

}  // namespace protolevel
