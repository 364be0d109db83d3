// Checks of --shot pictures against the glyphs of zanto.fnt and the tiles of zanto.dat.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace game_test {

inline constexpr int kSheetPixelsAt = 1078;
inline constexpr std::uint8_t kKeyColour = 137;

struct Sheet {
    explicit Sheet(const std::filesystem::path& file) : bytes(test::read_bytes(file)) {}
    std::uint8_t pixel(int tile, int column, int row) const {
        return bytes.at(static_cast<std::size_t>(kSheetPixelsAt + (tile * 14 + row) * 20 + column));
    }
    std::vector<std::uint8_t> bytes;
};

struct Font {
    explicit Font(const std::filesystem::path& file) : bytes(test::read_bytes(file)) {}
    std::uint8_t row(std::uint8_t code, int i) const {
        return bytes.at(static_cast<std::size_t>(code * 14 + i));
    }
    std::vector<std::uint8_t> bytes;
};

// Number of pixels of the picture that differ from the text drawn in colour 250 at (x, y);
// *checked counts the glyph pixels looked at.
int text_mismatches(const test::IndexedImage& image, const Font& font, int x, int y,
                    const std::string& text, int* checked);
// Number of visible, non-transparent pixels of the tiles from first (tiles_high high)
// drawn at (x, y), turned left to right when mirrored, that differ from the picture;
// *checked counts the pixels looked at.
int tile_mismatches(const test::IndexedImage& image, const Sheet& sheet, int first, int tiles_high,
                    int x, int y, int* checked, bool mirrored = false);

}  // namespace game_test
