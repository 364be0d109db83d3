// Unit tests of a frame's timers: the tile animation in the renderer's window and the
// palette cycling, counted in frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "display/palette.h"
#include "display/video.h"
#include "game/startup.h"
#include "game/world.h"
#include "world_fixture.h"

namespace {

// Drives whole frames of a session without a level or a screen, so the timers can be counted
// exactly.
class FrameTest : public game_test::WorldMapTest {
  protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        session_.backBuffer = &frame_;
        SetDrawTarget(&frame_);
        session_.player = &hero_;
        hero_.Place(400, 280);
        // Full periods make each timer fire for the first time only after its whole period has
        // passed.
        std::memcpy(session_.animTimers, animTimerPeriods, sizeof session_.animTimers);
        // Each entry's red equals its own index, so after a cycle the red value tells which entry
        // a colour came from.
        for (int i = 0; i < 256; ++i)
            SetPaletteEntry(static_cast<std::int16_t>(i), static_cast<std::uint8_t>(i), 0, 0);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            session_.ComposeFrame();
            session_.PresentFrame();
        }
    }
    std::uint8_t red(int entry) const { return paletteTable[entry].red; }

    FrameBuffer frame_;
    Player hero_;
    // Keeps pointers to the two members above, so it is declared last and destroyed first.
    GameSession session_;
};

TEST_F(FrameTest, TileAnimationPeriods) {
    session_.cameraX = 300;
    session_.cameraY = 196;  // the window: columns 15..32, rows 14..30
    // The first and last cells of the window, to show that animation reaches both of its corners.
    WriteCell(15, 14, 83);
    WriteCell(32, 30, 8);
    WriteCell(20, 20, kFirstSparkleTile);
    WriteCell(20, 21, 15);
    frames(4);
    EXPECT_EQ(ReadCell(20, 20), kFirstSparkleTile);
    frames(1);
    EXPECT_EQ(ReadCell(20, 20), 91);
    // Now 19 frames have run: one short of the pair's 20, and the sparkle has had three of its
    // changes.
    frames(14);
    EXPECT_EQ(ReadCell(15, 14), 83);
    EXPECT_EQ(ReadCell(20, 20), 93);
    frames(1);
    EXPECT_EQ(ReadCell(15, 14), 85);
    EXPECT_EQ(ReadCell(20, 20), kEmptyCell);  // 90, 91, 92, 93 five frames each, then empty
    frames(9);
    EXPECT_EQ(ReadCell(32, 30), 8);
    EXPECT_EQ(ReadCell(20, 21), 15);
    frames(1);
    EXPECT_EQ(ReadCell(32, 30), 15);  // the hidden last column of the window animates too
    EXPECT_EQ(ReadCell(20, 21), 8);
    EXPECT_EQ(ReadCell(15, 14), 85);
    // Frame 40 is the second change of the pair, which brings 83 back.
    frames(10);
    EXPECT_EQ(ReadCell(15, 14), 83);
}

TEST_F(FrameTest, CellsOutsideTheWindowKeepTheirTiles) {
    session_.cameraX = 300;
    session_.cameraY = 196;
    // One cell beyond each side of the window. In 60 frames the pair would change three times and
    // end at 85, and a sparkle would be long gone.
    WriteCell(14, 20, 83);
    WriteCell(33, 20, 83);
    WriteCell(20, 13, kFirstSparkleTile);
    WriteCell(20, 31, kFirstSparkleTile);
    frames(60);
    EXPECT_EQ(ReadCell(14, 20), 83);
    EXPECT_EQ(ReadCell(33, 20), 83);
    EXPECT_EQ(ReadCell(20, 13), kFirstSparkleTile);
    EXPECT_EQ(ReadCell(20, 31), kFirstSparkleTile);
}

TEST_F(FrameTest, WindowAtTheWorldsCornerAnimatesTheLastCell) {
    // From here the window would run past column and row 99, so this checks that the world's last
    // cell is still reached.
    session_.cameraX = 1680;
    session_.cameraY = 1200;
    WriteCell(99, 99, 83);
    frames(20);
    EXPECT_EQ(ReadCell(99, 99), 85);
}

TEST_F(FrameTest, PaletteCyclingPeriods) {
    frames(4);
    EXPECT_EQ(red(7), 7);
    frames(1);  // every 5 frames: 7..11 one step on
    // The colours move up one entry and the last wraps round to the first: 7 takes the red of 11,
    // and 8 that of 7.
    EXPECT_EQ(red(7), 11);
    EXPECT_EQ(red(8), 7);
    EXPECT_EQ(red(11), 10);
    frames(14);
    EXPECT_EQ(red(12), 12);
    frames(1);  // every 20 frames: 12..14
    EXPECT_EQ(red(12), 14);
    EXPECT_EQ(red(13), 12);
    EXPECT_EQ(red(14), 13);
    EXPECT_EQ(red(158), 158);
    frames(20);  // every 40 frames: 158..159
    EXPECT_EQ(red(158), 159);
    EXPECT_EQ(red(159), 158);
    // The entries next to the ranges must never move.
    EXPECT_EQ(red(6), 6);
    EXPECT_EQ(red(15), 15);
}

// Every timer fires in the first frame, then each time its period has passed again: the
// tile pair every 20 frames, the scenery every 30, the sparkle every 5, and the palette
// ranges 12..14 every 20, 158..159 every 40 and 7..11 every 5.
TEST_F(FrameTest, TimersFireAgainAfterTheirPeriods) {
    session_.cameraX = 300;
    session_.cameraY = 196;
    // Sets each timer to 1, so all of them run out in the very first frame.
    std::memset(session_.animTimers, 1, sizeof session_.animTimers);
    WriteCell(20, 20, 83);
    WriteCell(20, 21, 8);
    WriteCell(20, 22, kFirstSparkleTile);
    // The order of the probes is the order of the checks on changed below.
    const std::vector<std::function<int()>> probes = {
        [] { return ReadCell(20, 20); }, [] { return ReadCell(20, 21); },
        [] { return ReadCell(20, 22); }, [this] { return red(12); },
        [this] { return red(158); },     [this] { return red(7); }};
    std::vector<std::vector<int>> changed(probes.size());
    // 45 frames reach the second firing of the slowest timer, in frame 41, and stop before frame
    // 46, when the fastest would fire again.
    for (int frame = 1; frame <= 45; ++frame) {
        std::vector<int> before;
        // The values are taken right before the frame, so a difference belongs to that frame
        // alone.
        for (const auto& probe : probes) before.push_back(probe());
        frames(1);
        for (std::size_t i = 0; i < probes.size(); ++i)
            if (probes[i]() != before[i]) changed[i].push_back(frame);
    }
    EXPECT_EQ(changed[0], (std::vector<int>{1, 21, 41}));
    EXPECT_EQ(changed[1], (std::vector<int>{1, 31}));
    EXPECT_EQ(changed[2], (std::vector<int>{1, 6, 11, 16}));  // 91, 92, 93, then empty
    EXPECT_EQ(changed[3], (std::vector<int>{1, 21, 41}));
    EXPECT_EQ(changed[4], (std::vector<int>{1, 41}));
    EXPECT_EQ(changed[5], (std::vector<int>{1, 6, 11, 16, 21, 26, 31, 36, 41}));
}

}  // namespace
