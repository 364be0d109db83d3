// Block copies with clipping and a key colour, in-place mirroring, lines and rectangles.
//
// Sources are spans: a block that would reach past its source's end draws only the rows
// that lie inside it, so no tile number can read beyond the sheet.
#pragma once

#include <cstdint>
#include <span>

// The transparent colour of BlitKeyed: 137 in zanto and leveledit, 13 in protogame.
extern std::uint8_t keyColour;

void BlitKeyed(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
               std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcStride,
               std::span<const std::uint8_t> src);
void BlitOpaque(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcStride,
                std::span<const std::uint8_t> src);
// Reverses each row of the width x height block stored contiguously from base[offset].
void MirrorBlock(std::int16_t width, std::int16_t height, std::uint16_t offset,
                 std::span<std::uint8_t> base);
void VerticalLine(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour);
void HorizontalLine(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour);
void FillRect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
              std::uint8_t colour);
void FrameRect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
               std::uint8_t colour);
