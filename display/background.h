// The scrolling backgrounds, drawn at half the camera's speed.
#pragma once

#include <cstdint>

// zanto: kind 0 bars, 1 tiled (tile 94), 2 layered (tile 87 and the block of 88, 89);
// any other kind draws nothing.
void DrawBackground(std::int16_t cameraX, std::int16_t cameraY, std::int16_t kind);
void DrawBarsBackground(std::int16_t cameraX, std::int16_t cameraY);
void DrawTiledBackground(std::int16_t cameraX, std::int16_t cameraY);
void DrawLayeredBackground(std::int16_t cameraX, std::int16_t cameraY);
// protogame: kinds 0 and 1 draw its bars (entries 102..134); other kinds draw nothing.
void DrawProtoBackground(std::int16_t cameraX, std::int16_t cameraY, std::uint8_t kind);
