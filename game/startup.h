// The GameSession, the game's one object, with its start-up and shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/video.h"
#include "game/enemy.h"
#include "game/player.h"

inline constexpr int kAnimTimerCount = 6;
// Frames per step of the six animation timers: 1..3 palette cycling, 4..6 tile animation.
extern const std::uint8_t animTimerPeriods[kAnimTimerCount];

struct GameSession {
    std::uint8_t showStatus = 0;
    std::uint8_t statusAlways = 0;
    std::uint8_t demoMode = 0;
    Enemy* enemyHead = nullptr;
    Enemy* enemyTail = nullptr;
    FrameBuffer* backBuffer = nullptr;
    std::int16_t tileRecordCount = 0;
    std::int16_t enemyRecordCount = 0;
    std::int16_t extraRecordCount = 0;
    std::int16_t spareWord = 0;
    std::int16_t cameraX = 0;
    std::int16_t cameraY = 0;
    Player* player = nullptr;
    std::int16_t startX = 0;
    std::int16_t startY = 0;
    std::int16_t levelNumber = 0;
    std::int16_t coinTotal = 0;
    std::uint8_t animTimers[kAnimTimerCount] = {};  // timer i (1..6) is animTimers[i - 1]

    // The constructor and destructor of the running game: data files, graphics mode, title,
    // level 0 and its intro; and back to text mode with the banner. A GameSession that is
    // only default-constructed has no screen, map or hero: a level checker gives it a
    // player and a world map and calls ReadLevelFile.
    void Init();
    void Done();

    // The main loop (mainloop).
    void Run();

    // Level loading (level). ReadLevelFile does all of it but the camera and the intro.
    void LoadLevel(std::int16_t n);
    void ReadLevelFile(std::string_view fileName);

    // Camera and frames (render). RenderFrame is ComposeFrame, the retrace wait and
    // PresentFrame.
    void UpdateCamera();
    void RenderFrame();
    void ComposeFrame();
    void PresentFrame();
    void DrawStatusLine();

    // Full-screen pictures (screens).
    void ShowTitle();
    void ShowWorldIntro();
    void ShowGameOver();
    void ShowEnding();
    void DrawEndingFrame(std::int16_t offset);
};

extern GameSession* game;

// The program entry of zanto.
void ZantoMain();
