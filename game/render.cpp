// The camera, the composition of a game frame, its display with the palette cycling, and
// the status line.
#include "game/render.h"

#include "display/background.h"
#include "display/blit.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "game/screens.h"
#include "game/startup.h"
#include "game/world.h"

namespace {
constexpr int kWindowColumns = 18;
constexpr int kWindowRows = 17;
constexpr int kPlayBackground = 2;

// Timers 1..3 and the palette range each one cycles.
struct PaletteCycle {
    std::int16_t first, count;
};
constexpr PaletteCycle paletteCycles[3] = {{12, 2}, {158, 1}, {7, 4}};

// One 8-bit countdown step; a timer is reloaded in the frame in which it reaches 0.
void count_down(std::uint8_t& timer) {
    timer = static_cast<std::uint8_t>(timer - 1);
}
}  // namespace

std::int16_t FollowAxis(std::int16_t camera, std::int16_t hero, int low, int high, int max) {
    int position = camera;
    if (hero - position < low) position = hero - low;
    if (position < 0) position = 0;
    if (hero - position > high) position = hero - high;
    if (position > max) position = max;
    return Wrap16(position);
}

std::string LivesText(std::int16_t lives) {
    return "Lives " + std::to_string(lives);
}

std::string CoinsText(std::int16_t coins, std::int16_t coinTotal) {
    return std::to_string(coins) + "/" + std::to_string(coinTotal);
}

void GameSession::UpdateCamera() {
    cameraX = FollowAxis(cameraX, player->x, 100, 200, kCameraMaxX);
    cameraY = FollowAxis(cameraY, player->y, 80, 120, kCameraMaxY);
}

void GameSession::ComposeFrame() {
    DrawBackground(cameraX, cameraY, kPlayBackground);
    for (int i = 3; i < 6; ++i) count_down(animTimers[i]);
    const bool pairFired = animTimers[3] == 0;
    const bool sceneryFired = animTimers[4] == 0;
    const bool sparkleFired = animTimers[5] == 0;
    // In a frame in which no timer fired, AnimateCell leaves every cell as it is.
    const bool animate = pairFired || sceneryFired || sparkleFired;

    const int c0 = cameraX / kCellWidth;
    const int r0 = cameraY / kCellHeight;
    for (int c = c0; c < c0 + kWindowColumns; ++c) {
        for (int r = r0; r < r0 + kWindowRows; ++r) {
            const std::uint8_t tile = ReadCell(c, r);
            if (tile != kEmptyCell)
                DrawTile(Wrap16(c * kCellWidth - cameraX), Wrap16(r * kCellHeight - cameraY), tile);
            if (animate) AnimateCell(c, r, pairFired, sceneryFired, sparkleFired);
        }
    }
    for (int i = 3; i < 6; ++i)
        if (animTimers[i] == 0) animTimers[i] = animTimerPeriods[i];

    if (enemyHead != nullptr) enemyHead->Draw(cameraX, cameraY);
    player->Draw(cameraX, cameraY);
    if (showStatus || statusAlways) DrawStatusLine();
}

void GameSession::PresentFrame() {
    CopyToScreen(backBuffer);
    for (int i = 0; i < 3; ++i) count_down(animTimers[i]);
    for (int i = 0; i < 3; ++i) {
        if (animTimers[i] != 0) continue;
        animTimers[i] = animTimerPeriods[i];
        RotatePalette(paletteCycles[i].first, paletteCycles[i].count);
    }
}

void GameSession::RenderFrame() {
    ComposeFrame();
    WaitRetrace();
    PresentFrame();
}

void GameSession::DrawStatusLine() {
    DrawShadowText(250, 181, LivesText(player->lives));
    // The coin's tile beside the count.
    BlitKeyed(10, 180, kCellWidth, kCellHeight, 0, kCoinTile * kCellHeight, kCellWidth, tileSheet);
    DrawShadowText(35, 181, CoinsText(player->coins, coinTotal));
}
