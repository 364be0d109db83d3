// Fuzz target: the game's level loader, then frames of play on whatever it loaded (enemies
// moving, the hero walking and falling, the camera and the composed frame).
#include <cstdint>
#include <vector>

#include "display/tilesheet.h"
#include "display/video.h"
#include "game/startup.h"
#include "game/world.h"
#include "harness.h"
#include "platform/pc/scan_codes.h"
#include "stage.h"

namespace {

constexpr int kFrames = 40;

struct Stage {
    std::vector<std::uint8_t> map = std::vector<std::uint8_t>(kMapBytes, kEmptyCell);
    Player hero;
    GameSession session;

    Stage() {
        fuzz::stage_drawing(kGameSheetBytes, 7, 137);
        worldMap = map.data();
        session.player = &hero;
        session.backBuffer = drawTarget;
        session.statusAlways = 1;
    }
};

// Right held, a jump now and then: the hero crosses the map and falls out of it.
std::uint8_t ScanFor(int frame) {
    if (frame == 0) return scan::kRight;
    if (frame % 9 == 0) return scan::kCtrl;
    if (frame % 9 == 1) return scan::kCtrl + scan::kReleased;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Stage stage;
    fuzz::enter_workdir();
    fuzz::reset_clock();
    fuzz::write_file("level00.dat", {data, size});
    GameSession& session = stage.session;
    stage.hero = Player();
    const int stopped = fuzz::run_stopping([&] { session.ReadLevelFile("level00.dat"); });
    fuzz::require(stopped == -1 || stopped == 100, "a level file is read or ends in error 100");
    if (stopped != -1) return 0;
    fuzz::require(session.coinTotal >= 0, "the coin total counts tiles");
    for (int frame = 0; frame < kFrames; ++frame) {
        if (session.enemyHead != nullptr) session.enemyHead->Update();
        stage.hero.HandleInput(ScanFor(frame));
        if (stage.hero.fellOut) {
            stage.hero.Place(session.startX, session.startY);
            stage.hero.fellOut = 0;
        }
        session.UpdateCamera();
        session.ComposeFrame();
    }
    return 0;
}
