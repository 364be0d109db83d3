// Unit tests of the hero: keys, walking, running, jumps, collisions and coins.
#include "game/player.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/world.h"
#include "platform/pc/scan_codes.h"
#include "world_fixture.h"

namespace {

constexpr std::uint8_t kNone = 0;  // a scan code the hero ignores
// A key's release code is its press code plus kReleased, which is how the tests let any key go.
constexpr std::uint8_t kAltUp = scan::kAlt + scan::kReleased;

// Runs the hero directly on the map, one HandleInput call per frame, without the game around him.
// Each test gets a new hero_, but a test that places him more than once keeps his lives and
// facing.
class PlayerTest : public game_test::WorldMapTest {
  protected:
    // Places the hero standing in cell (column, row) on a floor of row + 1.
    void stand(int column, int row) {
        floor(row + 1, 0, 99);
        hero_.Place(static_cast<std::int16_t>(column * 20), static_cast<std::int16_t>(row * 14));
        // One idle frame lets the hero find the floor first, since Alt does nothing while he is
        // falling.
        hero_.HandleInput(kNone);
    }
    // Repeating one code for every frame is how a held key looks to the hero. Some tests call this
    // just to move him and drop the result.
    std::vector<int> ys(std::uint8_t code, int frames) {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            hero_.HandleInput(code);
            out.push_back(hero_.y);
        }
        return out;
    }
    // On an empty map with a floor in row 11: the hero starts at x 200 and walks right for
    // 40 frames towards tile in cell (12, 10).
    void walk_into(std::uint8_t tile) {
        // Called again by hand because one test tries several tiles in turn and each needs an
        // empty map.
        SetUp();
        floor(11, 0, 99);
        WriteCell(12, 10, tile);
        hero_.Place(200, 140);
        // A free way ends at x 240 after 40 steps; a blocking tile in column 12 ends it at 222.
        for (int i = 0; i < 40; ++i) hero_.HandleInput(scan::kRight);
    }
    Player hero_;
};

// A hero no level has placed yet stands at the world's origin, walks at the walking pace
// with its first step image after 11 frames, already faces right (so walking right turns
// nothing for its images), and has five lives: the sixth fall leaves it below 0.
TEST_F(PlayerTest, FreshHeroStartsAtTheOriginFacingRightWithFiveLives) {
    floor(1, 0, 99);
    hero_.HandleInput(kNone);
    EXPECT_EQ(hero_.x, 0);
    EXPECT_EQ(hero_.y, 0);
    EXPECT_EQ(hero_.coins, 0);
    EXPECT_EQ(hero_.fellOut, 0);

    std::vector<int> frames;
    for (int i = 0; i < 11; ++i) {
        hero_.HandleInput(scan::kRight);
        if (i == 0) {
            EXPECT_EQ(hero_.facing, hero_.previousFacing);
        }
        frames.push_back(hero_.frame);
    }
    EXPECT_EQ(hero_.x, 11);
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    // The hero would otherwise keep walking right during the falls below.
    hero_.HandleInput(scan::kRight + scan::kReleased);
    int falls = 0;
    // The limit of 10 ends the loop even if the lives never run out; the count check then fails
    // instead of the test hanging.
    while (hero_.lives >= 0 && falls < 10) {
        hero_.Place(0, 1420);
        // Place leaves fellOut as it was, so after the first fall it is still 1 here. It may be
        // tested only once a frame has run, hence do before while.
        do hero_.HandleInput(kNone);
        while (!hero_.fellOut);
        ++falls;
    }
    EXPECT_EQ(falls, 6);
}

// Each field starts with a value that a reset would change. What belongs to the level goes back to
// its start, while lives, facing and fellOut must outlast being placed again.
TEST(PlayerState, PlaceResetsThePerLevelState) {
    Player hero;
    hero.coins = 4;
    hero.speed = 2;
    hero.jumpTimer = 9;
    hero.movingLeft = 1;
    hero.lives = 2;
    hero.facing = 0;
    hero.fellOut = 1;
    hero.Place(40, 56);
    EXPECT_EQ(hero.x, 40);
    EXPECT_EQ(hero.y, 56);
    EXPECT_EQ(hero.coins, 0);
    EXPECT_EQ(hero.speed, 1);
    EXPECT_EQ(hero.jumpTimer, 0);
    EXPECT_EQ(hero.movingLeft, 0);
    EXPECT_EQ(hero.lives, 2);
    EXPECT_EQ(hero.facing, 0);
    EXPECT_EQ(hero.fellOut, 1);
}

TEST_F(PlayerTest, StandingOnSolidFloorStaysPut) {
    stand(5, 10);
    for (int i = 0; i < 5; ++i) {
        hero_.HandleInput(kNone);
        EXPECT_EQ(hero_.y, 140);
        EXPECT_EQ(hero_.airborne, 0);
        EXPECT_EQ(hero_.frame, 0);
    }
}

// One walk from x 200: a code for each frame, then the expected x and facing, where 1 is right and
// 0 is left.
struct WalkCase {
    std::vector<std::uint8_t> codes;
    int x_after;
    int facing;
};

class PlayerWalk : public PlayerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PlayerWalk, MovesByItsSpeed) {
    stand(10, 10);
    for (std::uint8_t code : GetParam().codes) hero_.HandleInput(code);
    EXPECT_EQ(hero_.x, GetParam().x_after);
    EXPECT_EQ(hero_.facing, GetParam().facing);
    EXPECT_EQ(hero_.y, 140);
}

// Releasing Ctrl slows the walk without ending it: 202, then 203 and 204. Releasing Left when it
// wasn't pressed changes nothing, and an ignored code lets the walk go on, to 203 in the last
// case.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerWalk,
    ::testing::Values(WalkCase{{scan::kRight, scan::kRight, scan::kRight}, 203, 1},
                      WalkCase{{scan::kLeft, scan::kLeft}, 198, 0},
                      WalkCase{{scan::kCtrl, scan::kRight, scan::kRight}, 204, 1},
                      WalkCase{{scan::kCtrl, scan::kRight, scan::kCtrl + scan::kReleased,
                                scan::kCtrl + scan::kReleased},
                               204,
                               1},
                      WalkCase{{scan::kRight, scan::kRight + scan::kReleased, kNone}, 201, 1},
                      WalkCase{{scan::kLeft + scan::kReleased}, 200, 1},
                      WalkCase{{scan::kRight, scan::kLeft, scan::kLeft}, 199, 0},
                      WalkCase{{scan::kRight, kNone, kNone}, 203, 1}));

TEST_F(PlayerTest, WorldEdgesHoldTheHero) {
    stand(0, 10);
    for (int i = 0; i < 5; ++i) hero_.HandleInput(scan::kLeft);
    EXPECT_EQ(hero_.x, 0);
    // 1980 is the left side of column 99, the last one. Place also ends the walk to the left that
    // is still going on.
    hero_.Place(1980, 140);
    for (int i = 0; i < 5; ++i) hero_.HandleInput(scan::kRight);
    EXPECT_EQ(hero_.x, 1980);
}

TEST_F(PlayerTest, WalkingAnimationFlipsEvery11Frames) {
    stand(10, 10);
    std::vector<int> frames;
    for (int i = 0; i < 23; ++i) {
        hero_.HandleInput(scan::kRight);
        frames.push_back(hero_.frame);
    }
    // The image changes in frames 11 and 22, which are indexes 10 and 21 here.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(frames[i], 0) << i;
    for (std::size_t i = 10; i < 21; ++i) EXPECT_EQ(frames[i], 1) << i;
    EXPECT_EQ(frames[21], 0);
}

TEST_F(PlayerTest, WallsBlockSideways) {
    const std::uint8_t blockers[] = {31, 24, 51, 0, 7};
    for (std::uint8_t wall : blockers) {
        walk_into(wall);
        EXPECT_EQ(hero_.x, 222) << "tile " << int(wall);
        // The image rests while the way is blocked. Had it gone on changing every 11 frames, frame
        // 40 would show 1.
        EXPECT_EQ(hero_.frame, 0) << "tile " << int(wall);
    }
}

TEST_F(PlayerTest, PassableAndHighTilesNeverBlock) {
    // 1, 23, 30 and 52 lie right beside the blocking 0, 24, 31 and 51 of the test above, so a
    // limit that is off by one shows up.
    const std::uint8_t passables[] = {1, 23, 30, 52, 99, 100, 200, 254};
    for (std::uint8_t tile : passables) {
        walk_into(tile);
        EXPECT_EQ(hero_.x, 240) << "tile " << int(tile);
    }
}

TEST_F(PlayerTest, JumpRises70PixelsThenFallsBack) {
    stand(10, 20);  // y 280
    std::vector<int> path = ys(scan::kAlt, 80);
    // The 35 frames up end at 280 - 70 = 210, and 35 frames down at the same speed bring him back
    // to 280 at index 69.
    for (std::size_t i = 0; i < 35; ++i) EXPECT_EQ(path[i], 278 - 2 * static_cast<int>(i)) << i;
    EXPECT_EQ(path[34], 210);
    EXPECT_EQ(path[35], 212);
    EXPECT_EQ(path[68], 278);
    EXPECT_EQ(path[69], 280);
    // Alt still held after the landing: no second jump.
    for (std::size_t i = 70; i < 80; ++i) EXPECT_EQ(path[i], 280) << i;
}

TEST_F(PlayerTest, FramesWhileRisingAndFalling) {
    stand(10, 20);
    hero_.HandleInput(scan::kAlt);
    EXPECT_EQ(hero_.frame, 3);
    hero_.HandleInput(kAltUp);
    // The falling image is still shown in the frame that brings him back to the floor at 280.
    EXPECT_EQ(hero_.frame, 2);
    EXPECT_EQ(hero_.y, 280);
}

TEST_F(PlayerTest, ReleasingAltEndsTheRise) {
    stand(10, 20);
    ys(scan::kAlt, 10);
    EXPECT_EQ(hero_.y, 260);
    hero_.HandleInput(kAltUp);
    // Ten frames of rise give 260; the release frame itself already falls by 2 and clears both the
    // timer and the held state.
    EXPECT_EQ(hero_.y, 262);
    EXPECT_EQ(hero_.jumpTimer, 0);
    EXPECT_EQ(hero_.jumpHeld, 0);
}

TEST_F(PlayerTest, AltAgainAfterReleaseJumpsAgain) {
    stand(10, 20);
    ys(scan::kAlt, 80);
    hero_.HandleInput(kAltUp);
    hero_.HandleInput(scan::kAlt);
    EXPECT_EQ(hero_.y, 278);
}

TEST_F(PlayerTest, AltWhileFallingDoesNothing) {
    hero_.Place(200, 100);
    hero_.HandleInput(kNone);
    EXPECT_EQ(hero_.y, 102);
    hero_.HandleInput(scan::kAlt);
    EXPECT_EQ(hero_.y, 104);
    // A press in the air isn't taken as a held jump, and the fall goes on by 2 as before.
    EXPECT_EQ(hero_.jumpHeld, 0);
}

TEST_F(PlayerTest, SolidCeilingStopsTheRise) {
    stand(10, 20);
    WriteCell(10, 16, 31);  // y 224..237
    const std::vector<int> path = ys(scan::kAlt, 60);
    int highest = 1000;
    for (int y : path) highest = std::min(highest, y);
    // The box starts at y - 4, so at 242 its top is 238, one pixel below the ceiling tile.
    EXPECT_EQ(highest, 242);
    EXPECT_EQ(path.back(), 280);
}

TEST_F(PlayerTest, JumpThroughPassedFromBelowAndLandedOnFromAbove) {
    stand(10, 20);
    WriteCell(10, 16, 0);
    const std::vector<int> path = ys(scan::kAlt, 80);
    // The rise ends at 210, exactly the height for standing on the tile's top at 224, so he lands
    // there without falling any further.
    EXPECT_EQ(path[34], 210);
    EXPECT_EQ(path.back(), 210);
    EXPECT_EQ(hero_.airborne, 0);
}

TEST_F(PlayerTest, RiseEndingInsideJumpThroughKeepsTheHeroThere) {
    stand(10, 20);
    WriteCell(10, 18, 2);  // y 252..265: the hero's box (y - 4 ..) still overlaps it
    ys(scan::kAlt, 7);
    hero_.HandleInput(kAltUp);
    const int y = hero_.y;
    // Seven frames up give 280 - 14 = 266, where the box's top, 262, is still inside the tile.
    // That overlap holds him like a floor instead of letting him fall to 268, and he can even jump
    // from there.
    EXPECT_EQ(y, 266);
    for (int i = 0; i < 5; ++i) hero_.HandleInput(kNone);
    EXPECT_EQ(hero_.y, y);
    hero_.HandleInput(scan::kAlt);
    EXPECT_EQ(hero_.y, y - 2);
}

TEST_F(PlayerTest, CoinTouchedByABlockedMoveIsCollected) {
    floor(11, 0, 99);
    WriteCell(12, 10, 31);
    WriteCell(12, 9, kCoinTile);  // above the wall, within the hero's box
    hero_.Place(222, 140);
    hero_.HandleInput(scan::kRight);
    EXPECT_EQ(hero_.x, 222);
    // The step to x 223 is refused because of the wall, but the box tried there also touches the
    // coin above it, and that is enough to collect it.
    EXPECT_EQ(hero_.coins, 1);
    EXPECT_EQ(ReadCell(12, 9), kFirstSparkleTile);
}

TEST_F(PlayerTest, TwoCoinsInOneMoveCountTwo) {
    floor(11, 0, 99);
    WriteCell(12, 10, kCoinTile);
    WriteCell(12, 9, kCoinTile);
    hero_.Place(200, 140);
    while (hero_.x < 222) hero_.HandleInput(scan::kRight);
    // At 222 the box ends just before column 12. The next step enters it in rows 9 and 10
    // together, because the box from y 136 spans both.
    EXPECT_EQ(hero_.coins, 0);
    hero_.HandleInput(scan::kRight);
    EXPECT_EQ(hero_.coins, 2);
    EXPECT_EQ(ReadCell(12, 10), kFirstSparkleTile);
    EXPECT_EQ(ReadCell(12, 9), kFirstSparkleTile);
}

TEST_F(PlayerTest, TopOfTheWorldClampsY) {
    hero_.Place(200, 0);
    // The timer alone keeps him rising, with no key. From y 0 that would give -2, so 0 shows the
    // clamp; a fall would have given 2.
    hero_.jumpTimer = 5;
    hero_.HandleInput(kNone);
    EXPECT_EQ(hero_.y, 0);
}

}  // namespace
