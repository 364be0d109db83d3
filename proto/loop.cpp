// The prototype's start, frame loop and end.
#include <cstdint>
#include <string>

#include "display/blit.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "platform/host/host.h"
#include "platform/pc/dos.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/vga.h"
#include "proto/protogame.h"

ProtoGame protoGame{};

namespace {

// Scan codes of port 0x60 that the loop acts on; a release is the make code + 128.
constexpr std::uint8_t kEscPressed = scan::kEsc;
constexpr std::uint8_t kCtrlPressed = scan::kCtrl;
constexpr std::uint8_t kCtrlReleased = scan::kCtrl + scan::kReleased;
constexpr std::uint8_t kAltPressed = scan::kAlt;
constexpr std::uint8_t kAltReleased = scan::kAlt + scan::kReleased;
constexpr std::uint8_t kLeftPressed = scan::kLeft;
constexpr std::uint8_t kLeftReleased = scan::kLeft + scan::kReleased;
constexpr std::uint8_t kRightPressed = scan::kRight;
constexpr std::uint8_t kRightReleased = scan::kRight + scan::kReleased;

// The hero's four 20 x 28 frames: 112 sheet rows from row 420 (tile 30).
constexpr std::uint16_t kHeroFramesOffset = kHeroFirstTile * kTileHeight * kTileWidth;
constexpr std::int16_t kHeroFramesRows = 8 * kTileHeight;

// Called once per frame with whatever the port holds, so a held key repeats its case; the walking
// and speed cases only set values, which makes the repeats harmless.
void ActOnScanCode(ProtoGame& game, std::uint8_t scan) {
    switch (scan) {
        case kCtrlPressed:
            game.speed = 2;
            break;
        case kCtrlReleased:
            game.speed = 1;
            break;
        case kRightPressed:
            game.movingRight = 1;
            game.movingLeft = 0;
            break;
        case kRightReleased:
            game.movingRight = 0;
            break;
        case kLeftPressed:
            game.movingLeft = 1;
            game.movingRight = 0;
            break;
        case kLeftReleased:
            game.movingLeft = 0;
            break;
        case kAltPressed:
            // The byte stays in the port while Alt is held: one jump per press.
            if (game.jumpReleased == 1 && game.onGround == 1) StartJump(game.hero);
            // Cleared even when no jump starts, so a press made in the air is used up and Alt must
            // be released and pressed again after landing.
            game.jumpReleased = 0;
            break;
        case kAltReleased:
            game.jumpReleased = 1;
            break;
        default:
            break;
    }
}

void TraceFrame(const ProtoGame& game) {
    if (!host::tracing()) return;
    const ProtoHero& hero = game.hero;
    host::trace_line("retrace=" + std::to_string(vga::retrace_count()) +
                     " x=" + std::to_string(hero.x) + " y=" + std::to_string(hero.y) + " coins=" +
                     std::to_string(hero.coins) + " lives=" + std::to_string(hero.lives) +
                     " cam=" + std::to_string(game.cameraX) + "," + std::to_string(game.cameraY));
}

}  // namespace

// The draw target and tile sheet must exist, and mode 0x13 must be set, before LoadProtoLevel,
// which sets the palette, draws the first frame and fades it in.
void InitProtoGame() {
    ProtoGame& game = protoGame;
    keyColour = kProtoKeyColour;
    blackOutFirst = 1;
    SetDrawTarget(dos::New<FrameBuffer>(dos::Site::current()));
    game.jumpReleased = 1;
    game.onGround = 1;
    game.movingLeft = 0;
    game.movingRight = 0;
    game.facing = 0;
    game.tileHead = nullptr;
    game.tileTail = nullptr;
    game.hero.lives = 3;
    game.hero.coins = 0;
    game.hero.jumpTimer = 0;
    game.hero.frame = 0;
    game.hero.frameTimer = 15;
    game.hero.walking = 0;
    LoadProtoTileSheet();
    SetVideoMode(0x13);
    LoadProtoLevel();
    game.speed = 1;
}

// Each frame handles the key, the sideways move, the vertical move and the drawing, in that order.
// Each MoveHero overwrites moveFree, so the ground tests must directly follow the vertical one.
void RunProtoLoop() {
    ProtoGame& game = protoGame;
    ProtoHero& hero = game.hero;
    std::uint8_t previousFacing = game.facing;
    for (;;) {
        DisableInterrupts();
        const std::uint8_t scan = ReadScanPort();
        ActOnScanCode(game, scan);

        if (game.movingLeft) {
            MoveHero(game, static_cast<std::int16_t>(-game.speed), 0);
            game.facing = 1;
            if (game.facing != previousFacing) hero.frameTimer = 20;
        }
        if (game.movingRight) {
            MoveHero(game, game.speed, 0);
            game.facing = 0;
            if (game.facing != previousFacing) hero.frameTimer = 20;
        }
        if (!game.movingLeft && !game.movingRight) {
            MoveHero(game, 0, 0);
            hero.walking = 0;
            hero.frame = 0;
        } else {
            // A second step per frame for the walk animation: on the ground the sideways move
            // counts one and this another. A timer of 20 lasts 21 steps, so the walk frame toggles
            // about every ten or eleven frames.
            StepHero(hero, 0, 0);
            hero.walking = 1;
        }
        // The sheet always holds the frames facing the current direction.
        if (game.facing != previousFacing)
            MirrorBlock(20, kHeroFramesRows, kHeroFramesOffset, tileSheet);

        // With no rise left the hero is pushed down two pixels, even on the ground; the push being
        // blocked is what tells the loop there is a floor.
        if (hero.jumpTimer != 0) {
            MoveHero(game, 0, -2);
        } else {
            MoveHero(game, 0, 2);
            if (game.moveFree == 0) game.onGround = 1;
        }
        // A free vertical move, up or down, means air, so walking off a ledge takes away the jump
        // as well.
        if (game.moveFree == 1) game.onGround = 0;

        // Tested before drawing, since losing the last life has faded the screen out and
        // ShowProtoGameOver fades its own picture in.
        if (hero.lives < 0) {
            ShowProtoGameOver(game);
            TraceFrame(game);
            return;
        }
        DrawProtoFrame(game);
        EnableInterrupts();
        // The BIOS still stores every key; emptying it each frame keeps it from filling.
        FlushTypeAhead();
        previousFacing = game.facing;
        if (scan == kEscPressed) {
            FadeOut();
            TraceFrame(game);
            return;
        }
        TraceFrame(game);
    }
}

// Gives back the tiles of LoadProtoLevel and the frame buffer made in InitProtoGame, then returns
// to text mode 3.
void ShutdownProtoGame() {
    FreeTileList(protoGame);
    FreeFrameBuffer(drawTarget);
    SetVideoMode(3);
}

void ProtoGameMain() {
    InitProtoGame();
    RunProtoLoop();
    ShutdownProtoGame();
}
