// The hero's keys, moves, coin pickup and fall out of the world.
#include "game/player.h"

#include "display/blit.h"
#include "display/tilesheet.h"
#include "game/params.h"
#include "game/world.h"
#include "platform/pc/scan_codes.h"

namespace {
// Moves the hero one update per scan code against the cells of the world map. HandleInput turns
// presses and releases into lasting flags, then tries the sideways and the vertical step as
// separate moves, so a wall does not stop a fall. Afterwards it clamps the position and takes a
// life for a fall, while the frame it chose is what Draw shows.
constexpr int kMaxX = kWorldWidth - kCellWidth;            // 1980: the hero is a cell wide
constexpr int kFallOutY = kWorldHeight + 2 * kCellHeight;  // 1428
constexpr std::int16_t kJumpFrames = 35;
constexpr std::int16_t kWalkFrames = 10;
// The hero's four images, each two tiles high, are tiles 53..60 of the sheet.
constexpr int kHeroFirstTile = 53;
// In bytes: a tile takes 20 * 14 = 280, so the images start at 53 * 280 = 14840.
constexpr std::uint16_t kHeroImagesOffset = kHeroFirstTile * kCellWidth * kCellHeight;
constexpr std::int16_t kHeroImagesRows = 8 * kCellHeight;
}  // namespace

Player::Player() {
    lives = 5;
    Reset();
    facing = 1;
    previousFacing = 1;
}

// Lives, facing and position are left alone, so restarting a level through Place keeps the lives.
void Player::Reset() {
    coins = 0;
    frame = 0;
    frameTimer = kWalkFrames;
    movingRight = 0;
    movingLeft = 0;
    airborne = 0;
    speed = 1;
    jumpTimer = 0;
    jumpHeld = 0;
}

void Player::Place(std::int16_t newX, std::int16_t newY) {
    x = newX;
    y = newY;
    Reset();
}

void Player::HandleInput(std::uint8_t scanCode) {
    // Counts on a Draw after the last update: a turn not yet mirrored in the sheet would be
    // forgotten here.
    previousFacing = facing;
    switch (scanCode) {
        case scan::kCtrl:
            speed = 2;
            break;
        case scan::kCtrl + scan::kReleased:
            speed = 1;
            break;
        case scan::kRight:
            movingRight = 1;
            movingLeft = 0;
            facing = 1;
            break;
        case scan::kRight + scan::kReleased:
            movingRight = 0;
            break;
        case scan::kLeft:
            movingLeft = 1;
            movingRight = 0;
            facing = 0;
            break;
        case scan::kLeft + scan::kReleased:
            movingLeft = 0;
            break;
        case scan::kAlt:
            // jumpHeld lasts until Alt is released, so a key still held on landing does not start
            // another jump.
            if (airborne == 0 && jumpHeld == 0) {
                jumpTimer = kJumpFrames;
                jumpHeld = 1;
            }
            break;
        case scan::kAlt + scan::kReleased:
            // Letting go early cuts the rise short; held to the end it lasts 35 updates of 2
            // pixels, 70 in all.
            jumpTimer = 0;
            jumpHeld = 0;
            break;
        default:
            break;
    }

    bool moved = true;
    if (movingRight) moved = Move(speed, 0);
    if (movingLeft) moved = Move(Wrap16(-speed), 0);
    if (!movingRight && !movingLeft) frame = 0;

    if (jumpTimer != 0) {
        airborne = Move(0, -2);
        frame = 3;
    } else {
        // The fall is tried in every update without a jump; a blocked one returns false, which is
        // how the hero is known to stand.
        airborne = Move(0, 2);
        if (airborne) frame = 2;
    }

    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x > kMaxX) x = kMaxX;
    if (y > kFallOutY) {
        // From here one more step down would count as another fall, unless Place moves the hero
        // first.
        y = kFallOutY;
        fellOut = 1;
        if (!ParamPresent("-GROVEMILKS")) lives = Wrap16(lives - 1);
    } else {
        fellOut = 0;
    }

    jumpTimer = Wrap16(jumpTimer - 1);
    if (jumpTimer < 0) jumpTimer = 0;

    if (airborne == 0 && (movingLeft || movingRight)) {
        frameTimer = Wrap16(frameTimer - 1);
        // The count runs from 10 down to -1, so a walking image lasts 11 updates.
        if (frameTimer < 0) {
            frameTimer = kWalkFrames;
            frame = frame == 0 ? 1 : 0;
        }
        if (!moved) frame = 0;
    }
}

bool Player::Move(std::int16_t dx, std::int16_t dy) {
    const int nx = x + dx;
    const int ny = y + dy;
    bool free = true;
    ForEachTouchedCell(x / kCellWidth, y / kCellHeight, kHeroReach, nx, ny, [&](int c, int r) {
        const std::uint8_t tile = ReadCell(c, r);
        if (tile != kEmptyCell && free) {
            const TileClass kind = ClassOf(tile);
            if (kind == Solid) free = false;
            if (kind == JumpThrough && !(dx == 0 && dy < 0)) free = false;
        }
        if (tile == kCoinTile) {
            // Replacing the coin at once keeps the next touch from counting it again.
            WriteCell(c, r, kFirstSparkleTile);
            coins = Wrap16(coins + 1);
        }
    });
    if (free) {
        x = Wrap16(nx);
        y = Wrap16(ny);
    } else if (dx == 0) {
        // A blocked vertical step ends the jump, so the hero drops from a ceiling instead of
        // hanging there until the timer runs out.
        jumpTimer = 0;
    }
    return free;
}

void Player::Draw(std::int16_t cameraX, std::int16_t cameraY) {
    if (facing != previousFacing) {
        MirrorBlock(kCellWidth, kHeroImagesRows, kHeroImagesOffset, tileSheet);
        previousFacing = facing;
    }
    BlitKeyed(Wrap16(x - cameraX), Wrap16(y - cameraY - kCellHeight), kCellWidth, 2 * kCellHeight,
              0, static_cast<std::uint16_t>(kCellHeight * (kHeroFirstTile + 2 * frame)), kCellWidth,
              tileSheet);
}
