// The hero: keys, movement with collision against the world map, coins and falling out.
#pragma once

#include <cstdint>

#include "game/world.h"

// The hero's collision box: what its moves test against the cells around it.
inline constexpr CellReach kHeroReach{18, 18, 14, 18};

struct Player {
    std::int16_t x = 0;  // world x of the image's left edge, 0..1980 after every update
    std::int16_t y = 0;  // world y; the image spans y - 14 .. y + 13
    std::int16_t coins = 0;
    std::int16_t lives = 0;
    std::int16_t frame = 0;  // 0 standing / first walking image, 1 second, 2 falling, 3 rising
    std::int16_t frameTimer = 0;
    std::int16_t speed = 0;
    std::int16_t jumpTimer = 0;
    std::uint8_t movingRight = 0;
    std::uint8_t movingLeft = 0;
    std::uint8_t airborne = 0;
    std::uint8_t jumpHeld = 0;
    std::uint8_t facing = 0;          // 1 right, 0 left
    std::uint8_t previousFacing = 0;  // the way the hero's images in the tile sheet face
    std::uint8_t fellOut = 0;

    // 5 lives, the per-level state reset, facing right; the hero stands at (0, 0) until a
    // level places it.
    Player();

    void Reset();
    void Place(std::int16_t newX, std::int16_t newY);
    // One update for the frame's scan code. Touches only the hero and the world map, so a
    // level checker can drive the hero without a screen.
    void HandleInput(std::uint8_t scanCode);
    // One attempted move; true when the hero moved. Coins touched are collected either way.
    bool Move(std::int16_t dx, std::int16_t dy);
    // Draws the hero; turns the hero's images in the tile sheet when the facing changed.
    void Draw(std::int16_t cameraX, std::int16_t cameraY);
};
