// Unit tests of the enemies: walkers, the riser, images and the list.
#include "game/enemy.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/world.h"
#include "platform/pc/dos.h"
#include "world_fixture.h"

namespace {

// Enemies are stepped one Update() at a time on a small map made of floors and wall cells, and
// their position, direction and image are checked after known numbers of updates. A cell is 20
// wide and 14 high, and a walker moves 1 sideways or falls 2 per update, so the expected numbers
// follow from the cells placed. The parameterised suites check images alone. The last test links
// enemies into a list and updates them through its head.
class EnemyTest : public game_test::WorldMapTest {
  protected:
    // Takes cells, not pixels: at(10, 10, 2) stands at x 200, y 140, with its feet at y 154, the
    // top of the floor in row 11 that the walking tests lay.
    static Enemy at(int column, int row, int kind) {
        return Enemy(static_cast<std::int16_t>(column * 20), static_cast<std::int16_t>(row * 14),
                     static_cast<std::int16_t>(kind), 1);
    }
};

// Each kind walked for 200 frames between two walls: the images it shows as it walks, turns
// and steps (the walkers' frames change every 30 frames; a crab never turns its face).
struct KindCase {
    int kind;
    std::set<int> images;
};

class EnemyKind : public game_test::WorldMapTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EnemyKind, ShowsItsImagesAsItWalksAndTurns) {
    const KindCase& c = GetParam();
    floor(11, 0, 99);
    // Kind 0 spans two rows, so both walls fill rows 9 and 10. The free stretch runs from x 160 to
    // 220, because an enemy is 20 wide and the right wall begins at 240.
    for (int row : {9, 10}) {
        WriteCell(7, row, 31);
        WriteCell(12, row, 31);
    }
    Enemy e(200, 140, static_cast<std::int16_t>(c.kind), 1);
    std::set<int> images;
    // From x 200 it takes 20 updates to reach 220, one to turn, 60 to reach 160, one to turn and
    // 60 to come back. 200 updates therefore show both directions, each long enough for both
    // 30-frame images.
    for (int frame = 0; frame < 200; ++frame) {
        e.Update();
        images.insert(e.ImageTile());
    }
    EXPECT_EQ(images, c.images) << "kind " << c.kind;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnemyKind,
                         ::testing::Values(KindCase{0, {62, 64, 66, 68}}, KindCase{1, {70, 71}},
                                           KindCase{2, {72, 73, 74, 75}}, KindCase{3, {76}},
                                           KindCase{4, {77}}, KindCase{5, {78}}));

struct ImageCase {
    int kind, facing, frame, tile;
};

class EnemyImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(EnemyImage, ImageTileFollowsFacingAndFrame) {
    const ImageCase& c = GetParam();
    Enemy e(100, 140, static_cast<std::int16_t>(c.kind), 1);
    e.facing = static_cast<std::int16_t>(c.facing);
    // The case's frame is a flag, not the field's value: kind 0 has its two images 2 tiles apart
    // (62 and 64), kind 1 only 1 apart (70 and 71), so the enemy's own frameStep supplies the
    // distance.
    e.frame = static_cast<std::int16_t>(c.frame == 0 ? 0 : e.frameStep);
    EXPECT_EQ(e.ImageTile(), c.tile);
}

INSTANTIATE_TEST_SUITE_P(Images, EnemyImage,
                         ::testing::Values(ImageCase{0, 0, 0, 62}, ImageCase{0, 0, 1, 64},
                                           ImageCase{0, 1, 0, 66}, ImageCase{0, 1, 1, 68},
                                           ImageCase{1, 0, 0, 70}, ImageCase{1, 0, 1, 71},
                                           ImageCase{2, 0, 0, 72}, ImageCase{2, 1, 1, 75},
                                           ImageCase{3, 0, 0, 76}, ImageCase{3, 1, 1, 76}));

// A kind without images must still give a number, and one at or above kTileCount cannot be
// mistaken for a tile of the sheet.
TEST(EnemyImage, KindsWithoutImagesPointBeyondTheSheet) {
    for (int kind : {-1, 6, 99, 32767}) {
        const Enemy e(100, 140, static_cast<std::int16_t>(kind), 1);
        EXPECT_GE(e.ImageTile(), kTileCount) << kind;
    }
}

TEST_F(EnemyTest, WalkerTurnsAtAWallWithoutMoving) {
    floor(11, 0, 99);
    // The wall's left side is at x 280, so a 20 wide walker can get no further than 260. Update 60
    // reaches it, update 61 only turns, and update 62 steps back to 259.
    WriteCell(14, 10, 31);
    Enemy e = at(10, 10, 2);
    std::vector<int> xs;
    for (int i = 0; i < 62; ++i) {
        e.Update();
        xs.push_back(e.x);
    }
    EXPECT_EQ(xs[0], 201);
    EXPECT_EQ(xs[59], 260);
    EXPECT_EQ(xs[60], 260);  // blocked: turned around
    EXPECT_EQ(e.direction, -1);
    EXPECT_EQ(e.facing, 0);
    EXPECT_EQ(xs[61], 259);
    EXPECT_EQ(e.y, 140);
}

TEST_F(EnemyTest, KindOneNeverChangesFacing) {
    floor(11, 0, 99);
    WriteCell(14, 10, 0);  // jump-through blocks enemies as well
    Enemy e = at(10, 10, 1);
    // 60 updates to x 260, one to turn, then 9 steps back give 251.
    for (int i = 0; i < 70; ++i) e.Update();
    EXPECT_EQ(e.direction, -1);
    EXPECT_EQ(e.facing, 0);
    EXPECT_EQ(e.x, 251);
}

TEST_F(EnemyTest, KindZeroIsBlockedByItsUpperRow) {
    floor(11, 0, 99);
    WriteCell(14, 9, 31);  // only the upper of the two rows it spans
    Enemy e = at(10, 10, 0);
    for (int i = 0; i < 61; ++i) e.Update();
    EXPECT_EQ(e.x, 260);
    EXPECT_EQ(e.direction, -1);
}

// The map is 100 columns wide, so x 1980 is the last place where a walker still fits. Its first
// update at either edge turns it without moving it.
TEST_F(EnemyTest, WorldSidesTurnWalkers) {
    floor(11, 0, 99);
    Enemy right = at(99, 10, 2);
    right.Update();
    EXPECT_EQ(right.x, 1980);
    EXPECT_EQ(right.direction, -1);
    Enemy left = at(0, 10, 2);
    // Both directions are set so that the walker starts out as one already heading left.
    left.direction = -1;
    left.lastDirection = -1;
    left.Update();
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.direction, 1);
}

TEST_F(EnemyTest, WalkerFallsOffALedgeAndWalksOn) {
    floor(11, 0, 12);
    floor(20, 0, 99);
    Enemy e = at(10, 10, 2);
    int frames = 0;
    // The frame limits here and below make a walker that never falls or never lands fail the
    // checks instead of looping for ever.
    while (e.y == 140 && frames < 200) {
        e.Update();
        ++frames;
    }
    EXPECT_EQ(e.x, 260);  // the first step that leaves column 12 behind
    const int y = e.y;
    EXPECT_EQ(y, 142);
    for (int i = 0; i < 10; ++i) e.Update();
    // Ten more updates at 2 each: 142 + 20.
    EXPECT_EQ(e.y, 162);
    // The lower floor's top is at 20 * 14 = 280, so a walker 14 high comes to rest at y 266.
    while (e.y != 266 && frames < 400) {
        e.Update();
        ++frames;
    }
    const int landed_x = e.x;
    e.Update();
    EXPECT_EQ(e.y, 266);
    EXPECT_EQ(e.x, landed_x + 1);
    EXPECT_EQ(e.direction, 1);
}

TEST_F(EnemyTest, AnimationChangesEvery30Frames) {
    floor(11, 0, 99);
    Enemy e = at(10, 10, 2);
    for (int i = 0; i < 29; ++i) e.Update();
    EXPECT_EQ(e.frame, 0);
    e.Update();
    EXPECT_EQ(e.frame, 1);
    for (int i = 0; i < 30; ++i) e.Update();
    EXPECT_EQ(e.frame, 0);
}

TEST_F(EnemyTest, RiserRisesSinksAndWaits) {
    // The row given sets only the top of the path, 50 * 14 = 700; the riser itself starts at the
    // bottom, at y 1414.
    Enemy e = at(5, 50, kRiserKind);  // top of its path y 700
    EXPECT_EQ(e.y, 1414);
    int frames = 0;
    while (e.y > 700) {
        e.Update();
        ++frames;
    }
    // (1414 - 700) / 2 = 357 updates up. The way down ends at 1416, one step lower than the start,
    // and so takes 358.
    EXPECT_EQ(frames, 357);
    EXPECT_EQ(e.direction, 1);
    frames = 0;
    while (e.y < 1416) {
        e.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 358);
    EXPECT_EQ(e.direction, 0);
    // Starts at 1 because the update that arrived at 1416 counts as the first of the 150 spent
    // waiting.
    frames = 1;
    while (e.direction == 0) {
        e.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 150);
    EXPECT_EQ(e.y, 1416);
    e.Update();
    EXPECT_EQ(e.y, 1414);
    EXPECT_EQ(e.x, 100);
}

TEST_F(EnemyTest, BlockedRiserStaysWhereItIs) {
    // Row 99 ends at y 1400, so the riser gets there in 7 updates and the other 13 leave it in
    // place. A block does not turn it: the direction stays -1.
    WriteCell(5, 99, 31);
    Enemy e = at(5, 50, kRiserKind);
    for (int i = 0; i < 20; ++i) e.Update();
    EXPECT_EQ(e.y, 1400);
    EXPECT_EQ(e.direction, -1);
}

TEST_F(EnemyTest, WalkerFallingForeverWrapsAroundItsY) {
    Enemy e = at(10, 98, 2);
    int expected = e.y;
    for (int i = 0; i < 40000; ++i) {
        e.Update();
        // The cast repeats the 16-bit wrap from 32766 to -32768. 40000 updates fall 80000, more
        // than the 65536 of a full circle, so the walker also passes through the empty map a
        // second time.
        expected = static_cast<std::int16_t>(expected + 2);
        ASSERT_EQ(e.y, expected) << "update " << i;
    }
}

TEST_F(EnemyTest, UpdateAndListCoverEveryEnemyInOrder) {
    floor(11, 0, 99);
    Enemy* head = nullptr;
    Enemy* tail = nullptr;
    // The list works on the caller's two pointers: Append() and Clear() change head and tail
    // themselves.
    EnemyList list{head, tail};
    for (int c : {10, 20, 30})
        list.Append(dos::New<Enemy>(dos::Site::current(), static_cast<std::int16_t>(c * 20),
                                    std::int16_t{140}, std::int16_t{2}, std::int16_t{1}));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->x, 200);
    EXPECT_EQ(tail->x, 600);
    // One call on the head moves all three enemies, since Update() carries on along next. Calling
    // it on each enemy in turn would move the later ones more than once.
    head->Update();
    std::vector<int> xs;
    for (const Enemy* e = head; e != nullptr; e = e->next) xs.push_back(e->x);
    EXPECT_EQ(xs, (std::vector<int>{201, 401, 601}));
    list.Clear();
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
}

}  // namespace
