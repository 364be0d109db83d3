// The prototype's pictures: the frame with its tiles, hero and status line, and "Game Over".
#include <cstdint>
#include <string>

#include "display/background.h"
#include "display/blit.h"
#include "display/font.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "platform/pc/keyboard.h"
#include "proto/protogame.h"

namespace {

// Tiles past the sheet's 38 have no picture: BlitKeyed draws nothing beyond its source.
void DrawTile(int x, int y, std::uint8_t tile) {
    BlitKeyed(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), kTileWidth, kTileHeight,
              0, static_cast<std::uint16_t>(tile * kTileHeight), kTileWidth, tileSheet);
}

// Texts stand out on any background with a black copy one pixel right and down.
void DrawShadowedRomText(std::int16_t x, std::int16_t y, const std::string& text) {
    DrawRomText(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1), text, 0);
    DrawRomText(x, y, text, kProtoTextColour);
}

}  // namespace

void DrawProtoFrame(ProtoGame& game) {
    // No clear: with a background kind that draws nothing the last frame shows through.
    DrawProtoBackground(game.cameraX, game.cameraY, game.backgroundKind);
    for (const TileNode* node = game.tileHead; node != nullptr; node = node->next) {
        const int x = 20 * node->column, y = 14 * node->row;
        if (x >= game.cameraX - 20 && y >= game.cameraY - 14 && x < game.cameraX + 320 &&
            y < game.cameraY + 200) {
            DrawTile(x - game.cameraX, y - game.cameraY, node->tile);
        }
    }
    DrawHero(game.hero, game.cameraX, game.cameraY);
    DrawProtoStatus(game);
    WaitRetrace();
    CopyToScreen(drawTarget);
}

void DrawHero(const ProtoHero& hero, std::int16_t cameraX, std::int16_t cameraY) {
    // Frame f is tiles 30 + 2f and 31 + 2f, one 20 x 28 block.
    const int sheetRow = kTileHeight * (kHeroFirstTile + 2 * hero.frame);
    BlitKeyed(static_cast<std::int16_t>(hero.x - cameraX),
              static_cast<std::int16_t>(hero.y - cameraY - 14), kTileWidth, 2 * kTileHeight, 0,
              static_cast<std::uint16_t>(sheetRow), kTileWidth, tileSheet);
}

void DrawProtoStatus(const ProtoGame& game) {
    DrawShadowedRomText(240, 185, "Lives:" + std::to_string(game.hero.lives));
    DrawTile(10, 180, kCoinTile);
    DrawShadowedRomText(35, 185, std::to_string(game.hero.coins));
}

void ShowProtoGameOver(ProtoGame& game) {
    DrawProtoBackground(game.cameraX, game.cameraY, game.backgroundKind);
    DrawShadowedRomText(120, 96, "Game Over");
    CopyToScreen(drawTarget);
    FadeIn();
    WaitKeyPress();
    FadeOut();
}
