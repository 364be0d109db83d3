// What artc makes from parsed sources: the BMP tile sheet, the font file and preview pictures
// (as palette images, for the platform's PNG writer).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "art_source.h"

namespace art {

inline constexpr int kBmpHeaderBytes = 14 + 40;
inline constexpr int kBmpPixelOffset = kBmpHeaderBytes + 256 * 4;

// An uncompressed 8-bit BMP, 20 pixels wide, stored top-down (negative height) so that the
// file's stored row order is the sheet's own order and image viewers show tile 0 at the top.
std::vector<std::uint8_t> encode_sheet_bmp(const Palette& palette, const Sheet& sheet);

// The glyphs one after another, `height` bytes each: the font file has no header.
std::vector<std::uint8_t> encode_font(const Font& font);

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;                  // palette indices, row by row
    std::vector<std::array<std::uint8_t, 3>> palette;  // 256 RGB entries
    int transparent = -1;                              // the index shown transparent, or -1
};

// Every tile magnified and numbered (transparent pixels shown in the key's own colour),
// then each scene drawn at twice the size with transparency as the games draw it.
// Fails with a reason when a scene names a tile the sheet does not have.
Parsed<Image> render_contact_sheet(const Palette& palette, const Sheet& sheet,
                                   const std::vector<Scene>& scenes);

// An icon of size x size pixels: the tile cropped to its pixels that are not the key,
// magnified by the largest whole number that fits and centred, on the key, which the
// picture shows transparent. Fails when the tile is missing or wholly transparent, or
// larger than the icon.
Parsed<Image> render_icon(const Palette& palette, const Sheet& sheet, int tile, int size);

// All 256 glyphs in a 16 x 16 grid, magnified, then the sample lines at their real size
// and doubled, drawn 9 pixels a character as the games draw text.
Image render_font_preview(const Font& font, const std::vector<std::string>& samples);

}  // namespace art
