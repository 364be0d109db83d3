// Parsers of the art sources: palette, tile sheet, font and preview scene texts.
//
// Each parser takes the whole text of one source and gives either the parsed value or the
// first error with its line number (1-based) and reason; none of them throws or reads files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "format/level_file.h"

namespace art {

struct SourceError {
    int line = 0;
    std::string reason;
};

template <class T>
class Parsed {
  public:
    Parsed(T value) : v_(std::move(value)) {}
    Parsed(SourceError error) : v_(std::move(error)) {}
    bool ok() const { return std::holds_alternative<T>(v_); }
    const T& value() const { return std::get<T>(v_); }
    T& value() { return std::get<T>(v_); }
    const SourceError& error() const { return std::get<SourceError>(v_); }

  private:
    std::variant<T, SourceError> v_;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// 256 entries on the 8-bit scale; entries the source does not list are black.
struct Palette {
    std::array<Rgb, 256> entries{};
    std::array<bool, 256> listed{};
};

// A tile covers one cell of the game's world.
inline constexpr int kTileWidth = levelfile::kCellWidth;
inline constexpr int kTileHeight = levelfile::kCellHeight;
inline constexpr int kTilePixels = kTileWidth * kTileHeight;

using TilePixels = std::array<std::uint8_t, kTilePixels>;

struct Sheet {
    int key = 0;                    // the transparent palette index
    std::vector<TilePixels> tiles;  // tile n is tiles[n], row by row
    std::vector<bool> opaque;       // tiles declared without transparent pixels
};

struct Font {
    int height = 0;                   // rows per glyph
    std::vector<std::uint8_t> bytes;  // 256 glyphs of `height` bytes, bit 7 leftmost
    std::array<bool, 256> defined{};  // glyphs the source draws (the rest are blank)
};

// A small picture made of tiles, for judging how tiles look together.
struct Scene {
    int background = -1;                  // tile repeated behind everything, or -1
    int block = -1;                       // upper tile of a 20 x 28 block on every 4th cell, or -1
    std::vector<std::vector<int>> cells;  // rows of tile numbers, -1 empty
};

// Lines "index red green blue", components 0..255, each index at most once; '#' starts a
// comment.
Parsed<Palette> parse_palette(std::string_view text);

// Directives "tiles N", "key K", "reserve FIRST LAST" and "legend C INDEX", then for each
// tile in order "tile N [opaque]" followed by 14 rows of 20 legend characters.
Parsed<Sheet> parse_sheet(std::string_view text);

// "height N", then "glyph CODE" blocks of N rows of 8 characters, '#' set and '.' clear.
Parsed<Font> parse_font(std::string_view text);

// Optional "background N" and "block N", then rows of tile numbers or '.'.
Parsed<Scene> parse_scene(std::string_view text);

}  // namespace art
