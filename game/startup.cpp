// The program entry and the GameSession's construction and destruction.
#include "game/startup.h"

#include <cstdio>
#include <cstring>

#include "display/font.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "game/params.h"
#include "game/world.h"
#include "platform/pc/dos.h"

// Sets up the single GameSession, runs it and takes it down again. ZantoMain calls Init, Run and
// Done in that order. Init loads the sheet and font before entering graphics mode, and Done
// returns to text mode before it writes the farewell lines.
const std::uint8_t animTimerPeriods[kAnimTimerCount] = {20, 40, 5, 20, 30, 5};

GameSession* game = nullptr;

namespace {
constexpr double kVersion = 3.5;
constexpr std::uint8_t kGlyphHeight = 14;
}  // namespace

void GameSession::Init() {
    enemyHead = nullptr;
    enemyTail = nullptr;
    LoadTileSheet();
    LoadFont(kGlyphHeight, "zanto.fnt");
    SetVideoMode(0x13);
    backBuffer = AllocFrameBuffer();
    // Has to come before ShowTitle, which draws through this target and then copies backBuffer to
    // the screen.
    SetDrawTarget(backBuffer);
    BlackOutPalette();
    SetGreyRamps();
    if (!ParamPresent("-S")) ShowTitle();
    statusAlways = ParamPresent("-T") ? 1 : 0;
    demoMode = ParamPresent("-D") ? 1 : 0;
    player = dos::New<Player>(dos::Site::current());
    // Hero and map must both exist before LoadLevel, which writes the cells and aims the camera at
    // the hero.
    worldMap = static_cast<std::uint8_t*>(dos::GetMem(kMapBytes));
    levelNumber = 0;
    LoadLevel(0);
    // Loading a level composes no game frame, so the timers can wait until here to get their full
    // periods.
    std::memcpy(animTimers, animTimerPeriods, sizeof animTimers);
    player->lives = 5;
    showStatus = 0;
}

void GameSession::Done() {
    dos::FreeMem(worldMap);
    worldMap = nullptr;
    if (enemyHead != nullptr) EnemyList{enemyHead, enemyTail}.Clear();
    FreeFrameBuffer(backBuffer);
    FreeTileSheet();
    SetVideoMode(3);
    char version[16];
    std::snprintf(version, sizeof version, "%.2f", kVersion);
    dos::ConsoleWrite("Zanto v" + std::string(version) + "\n");
    dos::ConsoleWrite("(c) The Zanto Team. Thank you for playing!\n");
}

void ZantoMain() {
    // The banner's version is the program's only real number; a PC without a coprocessor
    // cannot occur here, so there is no check for one.
    game = dos::New<GameSession>(dos::Site::current());
    game->Init();
    game->Run();
    game->Done();
    dos::Dispose(game);
    game = nullptr;
}
