// The level player and the search on hand-made maps, and the key scripts they write.
#include "levelplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using levelplay::KeyEvent;
using levelplay::Level;

// A floor of grass on row 98 across the world, the hero standing on it in column 2.
Level Floor() {
    Level level;
    level.map.assign(10000, 255);
    for (int c = 0; c < 100; ++c) level.map[static_cast<std::size_t>(c * 100 + 98)] = 25;
    level.startX = 40;
    level.startY = 97 * 14;
    return level;
}

void AddCoin(Level& level, int column, int row) {
    level.map[static_cast<std::size_t>(column * 100 + row)] = 29;
    level.coins.push_back({column, row});
    ++level.coinTotal;
}

TEST(LevelPlay, PlaysTheEventsWithTheGamesHero) {
    Level level = Floor();
    AddCoin(level, 4, 97);
    // Right from the first frame: one pixel a frame; Ctrl from frame 10: two.
    const auto steps =
        levelplay::Play(level, {{0, true, levelplay::kRight}, {10, true, levelplay::kCtrl}}, 20);
    ASSERT_EQ(steps.size(), 20u);
    EXPECT_EQ(steps[0].x, 41);
    EXPECT_EQ(steps[9].x, 50);
    EXPECT_EQ(steps[19].x, 70);
    EXPECT_EQ(steps[19].y, 97 * 14);
    // The coin's cell starts at x 80; the box (x + 2 .. x + 17) reaches it at x 63.
    EXPECT_EQ(steps[15].coins, 0);  // x 62
    EXPECT_EQ(steps[16].coins, 1);  // x 64
}

TEST(LevelPlay, AnAltHeldFromTheFirstFrameJumpsSeventyPixels) {
    const auto steps = levelplay::Play(Floor(), {{0, true, levelplay::kAlt}}, 36);
    EXPECT_EQ(steps[34].y, 97 * 14 - 70);
    EXPECT_EQ(steps[35].y, 97 * 14 - 68);
}

TEST(LevelPlay, SearchTakesEveryCoinAndItsInputsReplay) {
    Level level = Floor();
    AddCoin(level, 10, 97);
    AddCoin(level, 6, 94);  // three rows up: only a jump reaches it
    const auto result = levelplay::Search(level);
    ASSERT_TRUE(result.complete);
    EXPECT_TRUE(result.missed.empty());
    const auto steps = levelplay::Play(level, result.events, result.frames);
    EXPECT_EQ(steps.back().coins, 2);
    EXPECT_EQ(steps[steps.size() - 2].coins, 1);
}

TEST(LevelPlay, SearchUndoesACoinThatLeavesAnotherOutOfReach) {
    // A ledge on row 80 over columns 0..20, the hero at its right end. The nearer coin lies
    // below, in a pit walled in 10 rows high: once down there, the ledge is out of reach.
    Level level = Floor();
    for (int c = 0; c <= 20; ++c) level.map[static_cast<std::size_t>(c * 100 + 80)] = 25;
    for (int r = 88; r < 98; ++r) {
        level.map[static_cast<std::size_t>(21 * 100 + r)] = 39;
        level.map[static_cast<std::size_t>(31 * 100 + r)] = 39;
    }
    level.startX = 19 * 20;
    level.startY = 79 * 14;
    AddCoin(level, 23, 97);  // in the pit
    AddCoin(level, 0, 79);   // at the far end of the ledge
    levelplay::SearchLimits greedy;
    greedy.backtracks = 0;
    const auto first = levelplay::Search(level, greedy);
    EXPECT_FALSE(first.complete);
    ASSERT_EQ(first.missed.size(), 1u);
    EXPECT_EQ(first.missed[0].column, 0);

    const auto result = levelplay::Search(level);
    ASSERT_TRUE(result.complete);
    const auto steps = levelplay::Play(level, result.events, result.frames);
    EXPECT_EQ(steps.back().coins, 2);
    // The ledge's coin first: the hero is still up there when it takes it.
    const auto one =
        std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.coins == 1; });
    ASSERT_NE(one, steps.end());
    EXPECT_LE(one->y, 79 * 14);
    EXPECT_LT(one->x, 40);
}

TEST(LevelPlay, ALevelWithoutCoinsIsCompleteInItsFirstFrame) {
    const auto result = levelplay::Search(Floor());
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.frames, 1);
    EXPECT_TRUE(result.events.empty());
}

TEST(LevelPlay, SearchReportsTheCoinsOutOfReach) {
    Level level = Floor();
    AddCoin(level, 10, 97);
    AddCoin(level, 50, 40);  // far above anything to stand on
    levelplay::SearchLimits limits;
    limits.nodesPerCoin = 200000;
    const auto result = levelplay::Search(level, limits);
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.missed.size(), 1u);
    EXPECT_EQ(result.missed[0].column, 50);
    EXPECT_EQ(result.missed[0].row, 40);
}

TEST(LevelPlay, SearchWalksWhereWalkingWorks) {
    // Coins on the floor on both sides of the start: the route walks there, one turn, no jump.
    Level level = Floor();
    AddCoin(level, 12, 97);
    AddCoin(level, 16, 97);
    AddCoin(level, 0, 97);
    const auto result = levelplay::Search(level);
    ASSERT_TRUE(result.complete);
    const auto figures = levelplay::Measure(level, result.events, result.frames);
    EXPECT_EQ(figures.jumps, 0);
    int turns = 0;
    levelplay::Key last = levelplay::kCtrl;
    for (const KeyEvent& event : result.events) {
        EXPECT_NE(event.key, levelplay::kAlt);
        if (!event.down || (event.key != levelplay::kLeft && event.key != levelplay::kRight))
            continue;
        if (last != levelplay::kCtrl && event.key != last) ++turns;
        last = event.key;
    }
    EXPECT_EQ(turns, 1);
}

TEST(LevelPlay, FiguresMeasureTheJumpsOfARoute) {
    // The floor of row 98 with a gap over the abyss at columns 10..12, and a crate on the far
    // side: the hero runs, jumps the gap, then jumps onto the crate.
    Level level = Floor();
    for (int c = 10; c <= 12; ++c) level.map[static_cast<std::size_t>(c * 100 + 98)] = 255;
    level.map[static_cast<std::size_t>(20 * 100 + 97)] = 44;
    // The port holds one byte a frame: keys pressed together go down a frame apart.
    const std::vector<KeyEvent> events = {
        {0, true, levelplay::kCtrl},     {1, true, levelplay::kRight},
        {70, true, levelplay::kAlt},     {140, false, levelplay::kAlt},
        {150, false, levelplay::kRight}, {151, false, levelplay::kCtrl},
        {200, true, levelplay::kRight},  {222, true, levelplay::kAlt},
        {247, false, levelplay::kRight}, {262, false, levelplay::kAlt}};
    const auto steps = levelplay::Play(level, events, 320);
    ASSERT_EQ(steps[319].y, 96 * 14) << "on the crate at last";
    const auto figures = levelplay::Measure(level, events, 320);
    EXPECT_EQ(figures.frames, 320);
    EXPECT_EQ(figures.jumps, 2);
    EXPECT_EQ(figures.runningJumps, 1);
    EXPECT_EQ(figures.deadlyGaps, 1);
    EXPECT_EQ(figures.narrowestLanding, 20);  // the crate
    EXPECT_GT(figures.longestJump, 100);      // the running jump over three columns
    EXPECT_EQ(levelplay::FormatFigures(figures).rfind("frames=320 jumps=2 running-jumps=1 ", 0),
              0u);
}

TEST(LevelPlay, ScriptReleasesTheHeldKeysOneAFrameAfterTheLastFrame) {
    const std::vector<KeyEvent> events = {{0, true, levelplay::kRight},
                                          {3, true, levelplay::kAlt},
                                          {5, false, levelplay::kAlt},
                                          {6, true, levelplay::kCtrl}};
    EXPECT_EQ(levelplay::FormatScript(events, 9, {"a level", "second line"}),
              "# a level\n# second line\n"
              "0 down Right\n3 down Alt\n5 up Alt\n6 down Ctrl\n"
              "9 up Right\n10 up Ctrl\n");
}

TEST(LevelPlay, NothingHeldNothingReleased) {
    EXPECT_TRUE(
        levelplay::ReleaseAll({{0, true, levelplay::kLeft}, {2, false, levelplay::kLeft}}, 4)
            .empty());
}

}  // namespace
