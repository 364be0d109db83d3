// The bitmap font: "zanto.fnt" glyphs, and a built-in 8 x 8 set in place of the BIOS ROM's.
#pragma once

#include <cstdint>
#include <string_view>

// The BitmapFont: 256 glyphs of glyphHeight bytes, one byte per row with bit 7 leftmost, read
// whole from the FontFile, which holds nothing else.
extern std::uint8_t* fontData;
extern std::uint8_t glyphHeight;

// The 8 x 8 glyph table at C000:5330 of the video BIOS: glyph c at bytes c * 8 .. c * 8 + 7.
extern const std::uint8_t (&romFont)[256 * 8];

void LoadFont(std::uint8_t height, std::string_view fileName);
void DrawChar(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t colour);
// Texts are at most 255 characters; characters advance by 9 pixels.
void DrawText(std::int16_t x, std::int16_t y, std::string_view text, std::uint8_t colour);
void DrawRomChar(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t colour);
void DrawRomText(std::int16_t x, std::int16_t y, std::string_view text, std::uint8_t colour);
