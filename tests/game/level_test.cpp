// Unit tests of level loading without a screen: map, coins, enemies and the start record.
#include "game/level.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "game/startup.h"
#include "game/world.h"
#include "levels.h"

namespace {

using game_test::enemy;
using game_test::Level;
using game_test::start;
using game_test::tile;

// Each test builds a level in memory, and load() writes it as level00.dat into a temporary
// directory and has the session read it back. The results are then checked in the map, the
// session's counters and enemy list, and the hero. The map is reached through the global worldMap
// and the hero through the session, so SetUp() must connect both before the first load.
class LevelTest : public ::testing::Test {
  protected:
    // ReadLevelFile() is given a bare file name, so the working directory has to be the temporary
    // one. map_ is not filled here: emptying it is the loader's work.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        worldMap = map_;
        session_.player = &hero_;
    }
    // The enemies outlive a load and are freed here through the session's own head and tail.
    // worldMap is reset because map_ goes away with the fixture.
    void TearDown() override {
        EnemyList{session_.enemyHead, session_.enemyTail}.Clear();
        worldMap = nullptr;
        std::filesystem::current_path(previous_);
    }
    void load(const Level& level) {
        test::write_bytes(dir_ / "level00.dat", level.bytes());
        session_.ReadLevelFile("level00.dat");
    }
    std::vector<std::pair<int, int>> enemies() const {
        std::vector<std::pair<int, int>> out;
        for (const Enemy* e = session_.enemyHead; e != nullptr; e = e->next)
            out.emplace_back(e->x, e->kind);
        return out;
    }
    test::TempDir dir_;
    std::filesystem::path previous_;
    std::uint8_t map_[kMapBytes];
    Player hero_;
    GameSession session_;
};

TEST_F(LevelTest, TilesEnemiesAndStart) {
    load(Level{}
             .add(tile(3, 4, 31))
             .add(tile(5, 6, 29))
             .add_enemy(enemy(7, 8, 2))
             .add_enemy(enemy(9, 8, 0))
             .at(2, 3));
    EXPECT_EQ(ReadCell(3, 4), 31);
    EXPECT_EQ(ReadCell(5, 6), 29);
    EXPECT_EQ(ReadCell(0, 0), kEmptyCell);
    EXPECT_EQ(session_.coinTotal, 1);
    // Both counts are the header's words as read, so they can differ from what ends up in the map
    // or list.
    EXPECT_EQ(session_.tileRecordCount, 2);
    EXPECT_EQ(session_.enemyRecordCount, 2);
    EXPECT_EQ(enemies(), (std::vector<std::pair<int, int>>{{140, 2}, {180, 0}}));
    EXPECT_EQ(session_.enemyTail->x, 180);
    EXPECT_EQ(hero_.x, 40);
    EXPECT_EQ(hero_.y, 42);
    EXPECT_EQ(session_.startX, 40);
    EXPECT_EQ(session_.startY, 42);
}

TEST_F(LevelTest, LoadingEmptiesTheMapAndTheEnemyList) {
    load(Level{}.add(tile(3, 4, 31)).add_enemy(enemy(7, 8, 2)).at(2, 3));
    load(Level{}.at(2, 3));
    EXPECT_EQ(ReadCell(3, 4), kEmptyCell);
    EXPECT_EQ(session_.enemyHead, nullptr);
    EXPECT_EQ(session_.enemyTail, nullptr);
}

TEST_F(LevelTest, CoinCounting) {
    load(Level{}
             .add(tile(1, 1, 29))
             .add(tile(1, 1, 29))   // the same cell twice: two coins counted, one in the map
             .add(tile(2, 1, 285))  // 29 + 256: a coin in the map but not counted
             .add(tile(3, 1, 30))
             .at(0, 0));
    // Coins are counted from the records by their whole 16-bit number, not from the finished map,
    // where cells (1, 1) and (2, 1) both hold 29.
    EXPECT_EQ(session_.coinTotal, 2);
    EXPECT_EQ(ReadCell(1, 1), 29);
    EXPECT_EQ(ReadCell(2, 1), 29);
}

// A record's cell is its position divided by the cell size. -20 gives column -1, 2000 column 100
// and 1400 row 100, all just outside the 100 by 100 cells. The coin in row 100 is not counted
// either, which leaves a total of 1.
TEST_F(LevelTest, RecordsOutsideTheMapAreIgnored) {
    load(Level{}
             .add({-20, 14, 31})
             .add({2000, 0, 31})
             .add({0, 1400, 29})
             .add({-19, 28, 31})  // -19 div 20 truncates to column 0: inside
             .add({40, -13, 29})  // likewise row 0
             .add_enemy({2000, 0, 2})
             .add_enemy({100, -14, 2})
             .add_enemy({100, 140, 2})
             .at(1, 1));
    EXPECT_EQ(session_.coinTotal, 1);
    EXPECT_EQ(ReadCell(0, 2), 31);
    EXPECT_EQ(ReadCell(2, 0), 29);
    EXPECT_EQ(enemies(), (std::vector<std::pair<int, int>>{{100, 2}}));
}

TEST_F(LevelTest, HighTileNumbersKeepTheirLowByte) {
    load(Level{}.add(tile(4, 4, 0x1FE)).add(tile(5, 5, 120)).at(0, 0));
    EXPECT_EQ(ReadCell(4, 4), 0xFE);
    EXPECT_EQ(ReadCell(5, 5), 120);
}

// With no records to read, the loader must find the start record directly after the header: 6 * 20
// = 120 and 7 * 14 = 98.
TEST_F(LevelTest, NegativeCountsReadNoRecords) {
    Level level;
    level.tile_count = -3;
    level.enemy_count = -32768;
    level.at(6, 7);
    load(level);
    EXPECT_EQ(session_.tileRecordCount, -3);
    EXPECT_EQ(session_.enemyHead, nullptr);
    EXPECT_EQ(hero_.x, 120);
    EXPECT_EQ(hero_.y, 98);
}

TEST_F(LevelTest, ExtraCountReadsNothing) {
    Level level;
    level.add(tile(1, 1, 31)).at(6, 7);
    // The file holds no extra records. Were five skipped or read, the start record would be lost
    // and the hero would not reach x 120.
    level.extra_count = 5;
    level.spare = -77;
    load(level);
    EXPECT_EQ(session_.extraRecordCount, 5);
    EXPECT_EQ(session_.spareWord, -77);
    EXPECT_EQ(hero_.x, 120);
    EXPECT_EQ(ReadCell(1, 1), 31);
}

TEST_F(LevelTest, StartWithoutMarkerKeepsTheHero) {
    hero_.Place(300, 420);
    // Set after Place(), so that the 3 does not depend on what Place() does to coins.
    hero_.coins = 3;
    Level level;
    level.add(tile(1, 1, 31));
    // The position is valid, but 254 is not the start marker 255, so the hero is left alone, coins
    // included.
    level.start_record = game_test::Record{40, 42, 254};
    load(level);
    EXPECT_EQ(hero_.x, 300);
    EXPECT_EQ(hero_.y, 420);
    EXPECT_EQ(hero_.coins, 3);
}

TEST_F(LevelTest, StartOutsideTheMapKeepsTheHero) {
    hero_.Place(300, 420);
    Level level;
    // Here the marker is right and the column, 2000 / 20 = 100, is not: both must hold before the
    // hero is placed.
    level.start_record = game_test::Record{2000, 42, 255};
    load(level);
    EXPECT_EQ(hero_.x, 300);
}

TEST_F(LevelTest, FirstLevelWithoutStartLeavesTheFreshHeroAtTheOrigin) {
    Level level;
    level.start_record = game_test::Record{40, 42, 0};
    load(level);
    EXPECT_EQ(hero_.x, 0);
    EXPECT_EQ(hero_.y, 0);
    EXPECT_EQ(hero_.lives, 5);
}

// The counterpart of StartWithoutMarkerKeepsTheHero: a valid start record sets the coins back to
// 0.
TEST_F(LevelTest, PlaceResetsCoinsOnReload) {
    hero_.coins = 7;
    load(Level{}.at(1, 1));
    EXPECT_EQ(hero_.coins, 0);
}

}  // namespace
