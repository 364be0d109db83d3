// The prototype's state and operations: its tile list, hero, camera, frame loop and screens.
#pragma once

#include <cstdint>

#include "display/video.h"
#include "format/level_file.h"
#include "format/proto_level_file.h"

// One placed tile of "level.da1"; the TileList is the prototype's only level data.
struct TileNode {
    std::uint8_t column;  // 255 once a coin is collected: out of sight and out of reach
    std::uint8_t row;
    std::uint8_t tile;
    TileNode* next;
};

struct ProtoHero {
    std::int16_t coins;
    std::int16_t lives;  // the game is over when it drops below 0
    std::int16_t x, y;   // top-left of the lower 20 x 14 half; the sprite starts at y - 14
    std::uint8_t walking;
    std::int16_t jumpTimer;   // remaining rise
    std::int16_t frameTimer;  // step calls left until the walk frame toggles
    std::int16_t frame;       // 0 and 1 walking or standing, 2 falling, 3 rising
};

struct ProtoGame {
    ProtoHero hero;
    TileNode* tileHead;
    TileNode* tileTail;
    std::int16_t startX, startY;
    std::int16_t cameraX, cameraY;  // 0..1680 and 0..1200
    std::int16_t recordCount;
    std::uint8_t backgroundKind;
    std::uint8_t movingLeft;
    std::uint8_t movingRight;
    std::uint8_t onGround;
    std::uint8_t jumpReleased;
    std::int16_t speed;
    std::uint8_t moveFree;  // the last MoveHero: 1 made, 0 blocked
    std::uint8_t facing;    // 0 right, 1 left
};

// The prototype's tile sheet: 38 tiles; 20 is the coin, 30..37 the hero's four frames.
inline constexpr std::uint8_t kCoinTile = protofile::kCoinTile;
inline constexpr std::uint8_t kHeroFirstTile = 30;
inline constexpr std::uint8_t kCollectedColumn = 255;
inline constexpr std::uint8_t kProtoKeyColour = 13;
inline constexpr std::uint8_t kProtoTextColour = 47;

// The camera's last origin: the world is 2000 x 1400 pixels, the screen 320 x 200.
inline constexpr int kMaxCameraX = levelfile::kWorldWidth - kScreenWidth;    // 1680
inline constexpr int kMaxCameraY = levelfile::kWorldHeight - kScreenHeight;  // 1200

extern ProtoGame protoGame;  // the one instance

// The program: InitProtoGame, RunProtoLoop, ShutdownProtoGame.
void ProtoGameMain();

void InitProtoGame();
// Reads "level.da1", places the hero, sets the palette and fades the first frame in.
void LoadProtoLevel();
// Gives every node of the tile list back to the heap and leaves the list empty.
void FreeTileList(ProtoGame& game);
void RunProtoLoop();
void ShutdownProtoGame();

// One attempted move with collision, coin pickup, the fall-out rule and the camera.
void MoveHero(ProtoGame& game, std::int16_t dx, std::int16_t dy);
// Applies a move, clamps it, counts the jump down and runs the walk animation.
void StepHero(ProtoHero& hero, std::int16_t dx, std::int16_t dy);
void StartJump(ProtoHero& hero);
void LoseLife(ProtoHero& hero);
void PlaceHeroAtStart(ProtoGame& game);
void FollowCamera(ProtoGame& game, std::int16_t hx, std::int16_t hy);

void DrawProtoFrame(ProtoGame& game);
void DrawHero(const ProtoHero& hero, std::int16_t cameraX, std::int16_t cameraY);
void DrawProtoStatus(const ProtoGame& game);
void ShowProtoGameOver(ProtoGame& game);
