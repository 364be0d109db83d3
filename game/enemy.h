// Enemies: walkers and the vertical riser, moved and drawn once per frame, in one list.
#pragma once

#include <cstdint>

#include "game/world.h"

inline constexpr std::int16_t kRiserKind = 3;
// 1414: a row below the last row of the world.
inline constexpr std::int16_t kRiserStartY = kWorldHeight + kCellHeight;

extern const std::uint8_t enemySpriteOffsets[6];

struct Enemy {
    std::int16_t direction;      // walkers +1 / -1; the riser -1 rising, +1 sinking, 0 waiting
    std::int16_t lastDirection;  // walkers: direction after the last update; riser: its top
    std::int16_t x;
    std::int16_t y;  // the image's lowest tile row
    std::int16_t kind;
    std::int16_t facing;
    std::int16_t frame;
    std::int16_t timer;
    std::int16_t frameStep;
    std::int16_t heightTiles;
    std::int16_t spriteBase;  // a kind without images has a base beyond the sheet
    Enemy* next;
    std::uint8_t turns;

    Enemy(std::int16_t x, std::int16_t y, std::int16_t kind, std::int16_t direction);

    // Moves this enemy and every one behind it in the list.
    void Update();
    // Draws this enemy and every one behind it in the list.
    void Draw(std::int16_t cameraX, std::int16_t cameraY);
    // One attempted move; a blocked sideways move turns a walker around.
    void Move(std::int16_t dx, std::int16_t dy);

    // The image's first tile for the current facing and frame.
    int ImageTile() const;

  private:
    void UpdateOne();
};

// The game's enemy list (the GameSession's enemyHead and enemyTail).
struct EnemyList {
    Enemy*& head;
    Enemy*& tail;
    void Append(Enemy* enemy);
    // Frees every enemy of the list and leaves it empty.
    void Clear();
};
