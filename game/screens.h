// Pieces shared by the full-screen pictures and the status line.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::uint8_t kTextColour = 250;
inline constexpr std::uint8_t kShadowColour = 0;
inline constexpr std::uint8_t kEmblemTile = 76;

// A text with its black shadow one pixel right and down.
void DrawShadowText(std::int16_t x, std::int16_t y, std::string_view text);
// Draws tile n of the sheet at (x, y); tiles beyond the sheet draw nothing.
void DrawTile(std::int16_t x, std::int16_t y, int n);
// The bar colours of the intro and "Game Over" screens, and their background.
void SetBlueRamps();
