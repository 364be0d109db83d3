// Fuzz target: the level builder's source parser. A source is read into a map whose cells
// are tiles 0..99 or enemy markers, with the start inside the world, or refused with
// "file:line: reason".
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "harness.h"
#include "levelsource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = levelsource::ParseLevelSource(text, "level.txt");
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        fuzz::require(error->rfind("level.txt:", 0) == 0, "an error names the file");
        return 0;
    }
    const auto& map = std::get<levelsource::LevelMap>(parsed);
    for (std::uint8_t cell : map.cells)
        fuzz::require(cell == levelsource::kEmpty || cell < 100, "cells hold tiles 0..99");
    fuzz::require(map.startColumn >= 0 && map.startColumn < levelsource::kColumns &&
                      map.startRow >= 0 && map.startRow < levelsource::kRows,
                  "the start lies in the world");
    return 0;
}
