// The main loop: one frame per pass, the keys it acts on, the demo mode and the trace.
#include <string>

#include "display/palette.h"
#include "game/level.h"
#include "game/params.h"
#include "game/startup.h"
#include "game/world.h"
#include "platform/host/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/vga.h"

namespace {
// Runs play from the first fade-in until Esc, the last lost life or the ending. A pass reads one
// scan code, moves the enemies, then updates the hero or the demo countdown, tests for a finished
// level and a fall, and draws. A level change or restart loads, renders and fades in within the
// pass, which then goes on to its ordinary drawing. Run relies on Init having created the hero and
// the map and loaded a level.
constexpr std::int16_t kDemoFrames = 500;

void trace_pass(const GameSession& session) {
    const Player& hero = *session.player;
    std::string line =
        "retrace=" + std::to_string(vga::retrace_count()) +
        " level=" + std::to_string(session.levelNumber) + " x=" + std::to_string(hero.x) +
        " y=" + std::to_string(hero.y) + " coins=" + std::to_string(hero.coins) +
        " total=" + std::to_string(session.coinTotal) + " lives=" + std::to_string(hero.lives) +
        " fell=" + std::to_string(hero.fellOut) + " cam=" + std::to_string(session.cameraX) + "," +
        std::to_string(session.cameraY) + " enemies=";
    for (const Enemy* enemy = session.enemyHead; enemy != nullptr; enemy = enemy->next) {
        if (enemy != session.enemyHead) line += ";";
        line += std::to_string(enemy->x) + "," + std::to_string(enemy->y);
    }
    host::trace_line(line);
}
}  // namespace

void GameSession::Run() {
    RenderFrame();
    FadeIn();
    std::int16_t demoCountdown = kDemoFrames;
    for (;;) {
        DisableInterrupts();
        const std::uint8_t code = ReadScanPort();
        if (code == scan::kTab) showStatus = 1;
        if (code == scan::kTab + scan::kReleased) showStatus = 0;
        if (enemyHead != nullptr) enemyHead->Update();
        if (demoMode) {
            demoCountdown = Wrap16(demoCountdown - 1);
            if (demoCountdown == 0) {
                FadeOut();
                ShowTitle();
                SetGreyRamps();
                LoadLevel(levelNumber);
                RenderFrame();
                FadeIn();
                demoCountdown = kDemoFrames;
            }
        } else {
            // Demo mode skips this call, so the hero gets neither keys nor gravity and cannot
            // fall.
            player->HandleInput(code);
        }
        if (code == scan::kF12 && ParamPresent("-QUMPRELT7X")) {
            ShowEnding();
            return;
        }
        // With no coin in the level and none collected, 0 == 0 also counts as finished.
        if (player->coins == coinTotal || (code == scan::kF10 && ParamPresent("-FEXNUPA4"))) {
            levelNumber = Wrap16(levelNumber + 1);
            if (levelNumber == kLevelCount) {
                ShowEnding();
                return;
            }
            LoadLevel(levelNumber);
            UpdateCamera();
            RenderFrame();
            FadeIn();
        }
        if (player->fellOut && !demoMode) {
            FadeOut();
            // HandleInput has already taken the life, so play goes on at 0 and stops at -1:
            // starting from 5, the sixth fall ends the game.
            if (player->lives < 0) {
                ShowGameOver();
                return;
            }
            LoadLevel(levelNumber);
            RenderFrame();
            FadeIn();
        }
        UpdateCamera();
        RenderFrame();
        EnableInterrupts();
        FlushTypeAhead();
        if (host::tracing()) trace_pass(*this);
        // Esc is tested against the code read at the top, after the pass has been drawn and
        // traced.
        if (code == scan::kEsc) break;
    }
    FadeOut();
}
