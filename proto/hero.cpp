// The prototype's hero: moves with collision against the tile list, coins, falling out, the camera.
#include <cstdint>

#include "display/palette.h"
#include "proto/protogame.h"

namespace {

// The world is 1400 pixels high; below this the hero has fallen out.
constexpr int kFallOutY = 1420;
constexpr int kMaxHeroX = levelfile::kWorldWidth - levelfile::kCellWidth;  // 1980

// 16-bit results of int arithmetic, wrapping as the 16-bit registers did.
std::int16_t Word(int value) {
    return static_cast<std::int16_t>(value);
}

// The hero may reach two pixels into a tile from the side before it counts. For column 5, row 10
// (left 100, top 140), nx 83..117 with ny 127..157 overlaps, so at ny 126 the hero rests on the
// tile unblocked.
bool Overlaps(const TileNode& node, int nx, int ny) {
    const int left = 20 * node.column, top = 14 * node.row;
    return left - 18 < nx && nx < left + 18 && top - 14 < ny && ny < top + 18;
}

}  // namespace

void MoveHero(ProtoGame& game, std::int16_t dx, std::int16_t dy) {
    ProtoHero& hero = game.hero;
    const int nx = hero.x + dx, ny = hero.y + dy;
    game.moveFree = 1;
    // Every overlapped node is visited, so a coin is taken even when a wall blocks the move.
    for (TileNode* node = game.tileHead; node != nullptr; node = node->next) {
        if (!Overlaps(*node, nx, ny)) continue;
        if (node->tile == kCoinTile) {
            hero.coins = Word(hero.coins + 1);
            // The node stays linked; column 255 puts its left edge at 5100, far past the hero's
            // last x of 1980, so it cannot be counted again.
            node->column = kCollectedColumn;
        } else {
            game.moveFree = 0;
        }
    }

    if (game.moveFree == 1) {
        StepHero(hero, dx, dy);
        if (dx == 0) {
            hero.walking = 0;
            if (dy == 2) hero.frame = 2;
            if (dy == -2) hero.frame = 3;
        }
    } else if (dx == 0) {
        // A blocked vertical move ends the rise, so a ceiling cuts a jump short.
        hero.jumpTimer = 0;
    } else {
        hero.walking = 0;
        hero.frame = 0;
    }

    if (hero.y > kFallOutY) {
        FadeOut();
        LoseLife(hero);
        // The last life leaves the screen faded out; RunProtoLoop sees the negative count and
        // shows the end.
        if (hero.lives < 0) return;
        PlaceHeroAtStart(game);
        FollowCamera(game, hero.x, hero.y);
        DrawProtoFrame(game);
        FadeIn();
    } else {
        FollowCamera(game, hero.x, hero.y);
    }
}

void StepHero(ProtoHero& hero, std::int16_t dx, std::int16_t dy) {
    hero.y = Word(hero.y + dy);
    hero.x = Word(hero.x + dx);
    if (hero.x < 0) hero.x = 0;
    if (hero.x > kMaxHeroX) hero.x = kMaxHeroX;
    if (hero.y < 0) hero.y = 0;
    // Counts calls, not frames. RunProtoLoop makes two on a frame of a standing jump, so 70 lasts
    // 35 frames of 2 pixels each; walking adds a third call and shortens the rise.
    hero.jumpTimer = Word(hero.jumpTimer - 1);
    if (hero.jumpTimer < 0) hero.jumpTimer = 0;
    if (hero.walking == 1) {
        hero.frameTimer = Word(hero.frameTimer - 1);
        if (hero.frameTimer < 0) {
            hero.frame = hero.frame == 0 ? 1 : 0;
            hero.frameTimer = 20;
        }
    }
}

void StartJump(ProtoHero& hero) {
    hero.jumpTimer = 70;
}

void LoseLife(ProtoHero& hero) {
    hero.lives = Word(hero.lives - 1);
}

void PlaceHeroAtStart(ProtoGame& game) {
    game.hero.x = game.startX;
    game.hero.y = game.startY;
}

// Keeps the hero 100..200 pixels from the view's left and 80..120 from its top, except at the
// world's edges, where the limits win: hx 560 with cameraX 350 moves it to 360, while hx 1980
// gives 1680.
void FollowCamera(ProtoGame& game, std::int16_t hx, std::int16_t hy) {
    if (hx - game.cameraX < 100) game.cameraX = Word(hx - 100);
    if (game.cameraX < 0) game.cameraX = 0;
    if (hx - game.cameraX > 200) game.cameraX = Word(hx - 200);
    if (game.cameraX > kMaxCameraX) game.cameraX = kMaxCameraX;
    if (hy - game.cameraY < 80) game.cameraY = Word(hy - 80);
    if (game.cameraY < 0) game.cameraY = 0;
    if (hy - game.cameraY > 120) game.cameraY = Word(hy - 120);
    if (game.cameraY > kMaxCameraY) game.cameraY = kMaxCameraY;
}
