// Fuzz target: the prototype's level loader, then moves of the hero through the tile list
// it built and frames drawn from it.
#include <cstdint>

#include "display/palette.h"
#include "display/tilesheet.h"
#include "harness.h"
#include "proto/protogame.h"
#include "stage.h"

namespace {

constexpr int kMoves = 40;

void Prepare() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    fuzz::stage_drawing(kProtoSheetBytes, 5, kProtoKeyColour);
    blackOutFirst = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_workdir();
    fuzz::reset_clock();
    Prepare();
    ProtoGame& game = protoGame;
    FreeTileList(game);
    game = ProtoGame{};
    game.hero.lives = 3;
    game.hero.frameTimer = 15;
    game.jumpReleased = 1;
    game.onGround = 1;
    game.speed = 1;
    fuzz::write_file("level.da1", {data, size});
    const int stopped = fuzz::run_stopping(LoadProtoLevel);
    fuzz::require(stopped == -1 || stopped == 100, "a level file is read or ends in error 100");
    if (stopped != -1) return 0;
    for (int i = 0; i < kMoves; ++i) {
        MoveHero(game, static_cast<std::int16_t>(i % 3 - 1), 3);
        if (i % 8 == 0) DrawProtoFrame(game);
    }
    return 0;
}
