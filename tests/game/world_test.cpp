// Unit tests of the world map: lookups, tile classes and the tile animation rules.
#include "game/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world_fixture.h"

namespace {

class WorldTest : public game_test::WorldMapTest {};

// The cells are written through WriteCell and read from the raw bytes, which ties down the layout:
// with 100 cells to a column, (1, 1) is byte 100 + 1 = 101 and (99, 99) is the last byte, 9999.
TEST_F(WorldTest, CellIsStoredColumnByColumn) {
    WriteCell(1, 1, 42);
    EXPECT_EQ(map_[101], 42);
    WriteCell(99, 99, 7);
    EXPECT_EQ(map_[9999], 7);
    EXPECT_EQ(ReadCell(1, 1), 42);
}

TEST_F(WorldTest, PixelsMapToCellsByTruncatingDivision) {
    WriteCell(0, 0, 1);
    WriteCell(1, 1, 2);
    // Cells are 20 by 14 pixels, so pixel (19, 13) is still in cell (0, 0) and (20, 14) is the
    // first of (1, 1).
    EXPECT_EQ(ReadCell(19 / kCellWidth, 13 / kCellHeight), 1);
    EXPECT_EQ(ReadCell(20 / kCellWidth, 14 / kCellHeight), 2);
}

TEST_F(WorldTest, CellsOutsideTheMapReadEmptyAndIgnoreWrites) {
    // The map is filled with a solid tile, so a read that strayed into it would return 31 and not
    // the empty cell. Indexing alone is not enough: a coordinate of 100 can still land on a byte
    // of a neighbouring column.
    std::memset(map_, 31, sizeof map_);
    const std::vector<std::uint8_t> before(map_, map_ + kMapBytes);
    const int outside[][2] = {{-1, 0}, {0, -1}, {100, 0}, {0, 100}, {101, 103}, {-5, 2000}};
    for (const auto& cell : outside) {
        EXPECT_EQ(ReadCell(cell[0], cell[1]), kEmptyCell) << cell[0] << "," << cell[1];
        WriteCell(cell[0], cell[1], 29);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(map_, map_ + kMapBytes), before);
}

// A plain test without the fixture, which would install a map. A null map reads as empty and
// swallows writes, so the rules can run before one is set.
TEST(WorldWithoutMap, EveryCellIsEmpty) {
    worldMap = nullptr;
    EXPECT_EQ(ReadCell(3, 3), kEmptyCell);
    WriteCell(3, 3, 1);
    EXPECT_EQ(ReadCell(3, 3), kEmptyCell);
}

// The expected classes are written out as ranges apart from the table under test, and all 256
// values are tried. The JumpThrough and Solid sets don't overlap, so the order of the two ifs has
// no effect.
TEST(TileClassTable, ClassesOfEveryTile) {
    for (int t = 0; t < 256; ++t) {
        TileClass expected = Passable;
        if (t == 0 || t == 2 || t == 4 || t == 6 || t == 7) expected = JumpThrough;
        if ((t >= 24 && t <= 28) || (t >= 31 && t <= 51)) expected = Solid;
        EXPECT_EQ(ClassOf(static_cast<std::uint8_t>(t)), expected) << "tile " << t;
    }
}

// A cell's tile before and after one call, with the flags that say which groups of rules are due
// in it.
struct AnimationCase {
    std::uint8_t before;
    bool pair, scenery, sparkle;
    std::uint8_t after;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second copy of the
// gtest fixture class beside the one from WorldTest.
class AnimationRule : public WorldTest, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(AnimationRule, ChangesTheCellOnce) {
    const AnimationCase& c = GetParam();
    WriteCell(4, 5, c.before);
    AnimateCell(4, 5, c.pair, c.scenery, c.sparkle);
    EXPECT_EQ(ReadCell(4, 5), c.after);
}

// The pair flag swaps 83 with 85, scenery swaps 8 with 15 and 14 with 21, and sparkle moves 90 up
// to 93 and then clears the cell. The rows also try a tile with only the other groups' flags, and
// tiles next to the animated ones, such as 7, 22 and 84, with every flag set: they must not
// change.
INSTANTIATE_TEST_SUITE_P(
    Rules, AnimationRule,
    ::testing::Values(
        AnimationCase{83, true, false, false, 85}, AnimationCase{85, true, false, false, 83},
        AnimationCase{83, false, true, true, 83}, AnimationCase{8, false, true, false, 15},
        AnimationCase{14, false, true, false, 21}, AnimationCase{15, false, true, false, 8},
        AnimationCase{21, false, true, false, 14}, AnimationCase{7, true, true, true, 7},
        AnimationCase{22, true, true, true, 22}, AnimationCase{84, true, true, true, 84},
        AnimationCase{8, true, false, true, 8}, AnimationCase{90, false, false, true, 91},
        AnimationCase{92, false, false, true, 93},
        AnimationCase{93, false, false, true, kEmptyCell}, AnimationCase{90, true, true, false, 90},
        AnimationCase{29, true, true, true, 29},
        AnimationCase{kEmptyCell, true, true, true, kEmptyCell}));

TEST_F(WorldTest, SparkleNeverShowsTile94) {
    WriteCell(2, 2, kFirstSparkleTile);
    std::vector<int> seen;
    // Five steps from tile 90 are one more than it takes to empty the cell, which shows that an
    // emptied cell stays empty at 255.
    for (int step = 0; step < 5; ++step) {
        AnimateCell(2, 2, false, false, true);
        seen.push_back(ReadCell(2, 2));
    }
    EXPECT_EQ(seen, (std::vector<int>{91, 92, 93, 255, 255}));
}

TEST_F(WorldTest, AnimatingOutsideTheMapChangesNothing) {
    const std::vector<std::uint8_t> before(map_, map_ + kMapBytes);
    AnimateCell(100, 5, true, true, true);
    AnimateCell(5, 101, true, true, true);
    EXPECT_EQ(std::vector<std::uint8_t>(map_, map_ + kMapBytes), before);
}

}  // namespace
