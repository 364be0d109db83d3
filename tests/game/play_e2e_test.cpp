// End-to-end tests of play, through the trace: walking, running, jumps, coins, level
// completion, falling out, lives, enemies, the camera and the key-driven switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>

#include "levels.h"

namespace {

using namespace game_test;

// Plays level 0 for `passes` passes (Esc read by the last one) and returns the trace.
std::vector<Pass> play(const Level& level, const std::string& keys, int passes,
                       std::vector<std::string> args = {"-S"}) {
    // Each call gets a game directory of its own, so one test can call play twice, as the test
    // with and without enemies does, and neither run finds the other's files.
    GameDir game;
    game.level(0, level);
    // Passes count from 0, so Esc in pass passes - 1 still gives `passes` trace lines: 15 asked
    // for, 15 returned.
    const auto result = game.play(args, keys + key_for_pass(passes - 1, "down", "Esc"));
    // EXPECT rather than ASSERT, because an ASSERT can't leave a function that returns a value;
    // the trace is returned even after a failed exit.
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return game.trace();
}

std::string down(int pass, const std::string& key) {
    return key_for_pass(pass, "down", key);
}
std::string up(int pass, const std::string& key) {
    return key_for_pass(pass, "up", key);
}

std::vector<int> xs(const std::vector<Pass>& passes) {
    std::vector<int> out;
    for (const Pass& p : passes) out.push_back(p.x);
    return out;
}
std::vector<int> ys(const std::vector<Pass>& passes) {
    std::vector<int> out;
    for (const Pass& p : passes) out.push_back(p.y);
    return out;
}

TEST(Play, TraceLineFormat) {
    GameDir game;
    game.level(0, plain_level().add_enemy(enemy(10, 19, 2)).add_enemy(enemy(20, 19, 1)));
    game.play({"-S"}, key_for_pass(1, "down", "Esc"));
    const auto lines = game.trace_lines();
    ASSERT_GE(lines.size(), 2u);
    // The positions are cell times 20 by 14: column 5, row 19 is x 100, y 266. Both enemies
    // already show their first step, 200 to 201 and 400 to 401, since a line is written after its
    // pass has moved things.
    const std::regex format(
        R"(retrace=\d+ level=0 x=100 y=266 coins=0 total=1 lives=5 fell=0 cam=0,146 enemies=201,266;401,266)");
    EXPECT_TRUE(std::regex_match(lines[0], format)) << lines[0];
    // An undisturbed pass takes exactly one retrace; later tests read a larger step as a screen
    // shown between two passes.
    EXPECT_EQ(parse_pass(lines[1]).retrace, parse_pass(lines[0]).retrace + 1);
}

TEST(Play, EmptyEnemyListTracesNothingAfterTheEquals) {
    GameDir game;
    game.level(0, plain_level());
    game.play({"-S"}, key_for_pass(0, "down", "Esc"));
    const auto lines = game.trace_lines();
    ASSERT_FALSE(lines.empty());
    // The nine characters compared are the space, the word and the equals sign, so anything after
    // the equals would shift them and fail.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 9), " enemies=");
}

TEST(Play, WalkingRightAndStopping) {
    // Right acts in passes 0 to 9, ten steps from 100 to 110; the release is already in force in
    // pass 10, which adds nothing.
    const auto passes = play(plain_level(), down(0, "Right") + up(10, "Right"), 15);
    ASSERT_EQ(passes.size(), 15u);
    for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(passes[k].x, 101 + static_cast<int>(k)) << k;
    for (std::size_t k = 10; k < 15; ++k) EXPECT_EQ(passes[k].x, 110) << k;
}

TEST(Play, WalkingLeft) {
    const auto passes = play(plain_level(), down(0, "Left"), 5);
    EXPECT_EQ(xs(passes), (std::vector<int>{99, 98, 97, 96, 95}));
}

TEST(Play, RunningWithCtrl) {
    // Ctrl alone in pass 0 moves nothing. Passes 1 to 3 step by 2, up to 106; releasing Ctrl in
    // pass 4 drops the step to 1 but doesn't stop the walk.
    const auto passes = play(plain_level(), down(0, "Ctrl") + down(1, "Right") + up(4, "Ctrl"), 6);
    EXPECT_EQ(xs(passes), (std::vector<int>{100, 102, 104, 106, 107, 108}));
}

TEST(Play, PressAndReleaseBetweenTwoFramesIsNotSeen) {
    // Both bytes arrive ahead of the same frame, which sees only the later one, the release, so
    // the hero doesn't take a single step.
    const auto passes = play(plain_level(), down(2, "Right") + up(2, "Right"), 5);
    EXPECT_EQ(xs(passes), (std::vector<int>{100, 100, 100, 100, 100}));
}

TEST(Play, JumpRises70PixelsAndLands) {
    const auto passes = play(plain_level(), down(2, "Alt"), 120);
    const auto y = ys(passes);
    EXPECT_EQ(y[1], 266);
    // The rise is 35 passes of 2 pixels, from 264 in pass 2 to 196 in pass 36. The fall has the
    // same speed, so 198 in pass 37 reaches the floor's 266 in pass 71.
    for (std::size_t k = 2; k <= 36; ++k) EXPECT_EQ(y[k], 266 - 2 * (static_cast<int>(k) - 1)) << k;
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 196);
    EXPECT_EQ(y[37], 198);
    EXPECT_EQ(y[71], 266);
    for (std::size_t k = 71; k < 120; ++k) EXPECT_EQ(y[k], 266) << "Alt held: no second jump " << k;
}

TEST(Play, ReleasingAltEndsTheJump) {
    // Passes 2 to 11 rise ten times 2 pixels, to 246. The pass that reads the release already
    // falls, to 248, without hanging at the top.
    const auto passes = play(plain_level(), down(2, "Alt") + up(12, "Alt"), 40);
    const auto y = ys(passes);
    EXPECT_EQ(y[11], 246);
    EXPECT_EQ(y[12], 248);
    EXPECT_EQ(y[30], 266);
}

TEST(Play, SolidCeilingStopsTheJump) {
    const auto passes = play(plain_level().add(tile(5, 16, 31)), down(2, "Alt"), 60);
    const auto y = ys(passes);
    // Row 16 covers y 224 to 237 and the hero's box begins 4 pixels above his y, so 242 puts its
    // top at 238, just under the tile.
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 242);
    EXPECT_EQ(y.back(), 266);
}

TEST(Play, JumpThroughFromBelowAndLandOnTop) {
    const auto passes = play(plain_level().add(tile(5, 16, 0)), down(2, "Alt"), 60);
    const auto y = ys(passes);
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 196);
    // The tile's top is y 224 and the hero stands 14 above it, at 210. The rise has to pass that
    // height, up to 196, before he can land there.
    EXPECT_EQ(y.back(), 210);
}

TEST(Play, JumpThroughBlocksSideways) {
    const auto passes = play(plain_level().add(tile(7, 19, 4)), down(0, "Right"), 40);
    // Tile 4 starts at x 140 and the hero's box reaches 17 pixels right of his x, so 122 is the
    // last free place; at 123 he would overlap it.
    EXPECT_EQ(passes.back().x, 122);
}

TEST(Play, CoinPickupCountsOnce) {
    const auto passes =
        play(plain_level().add(tile(8, 19, 29)), down(0, "Right") + up(60, "Right"), 80);
    // The level's own coin and the added one make 2, so taking one coin doesn't complete the level
    // and the count can be watched afterwards.
    for (const Pass& p : passes) EXPECT_EQ(p.total, 2);
    // The coin's cell starts at x 160, which the box touches from x 143 on. The hero stops at 160,
    // still inside that cell, and the count must stay at 1.
    for (const Pass& p : passes) EXPECT_EQ(p.coins, p.x >= 143 ? 1 : 0) << p.x;
    EXPECT_EQ(passes.back().level, 0);
}

TEST(Play, LastCoinCompletesTheLevel) {
    GameDir game;
    // Built without plain_level, whose own coin would keep the level from being completed by this
    // one.
    game.level(0, Level{}.floor(20, 0, 99, 31).add(tile(8, 19, 29)).at(5, 19));
    game.level(1, plain_level().at(30, 19));
    // Esc is set by retrace and well past the intro between the levels, which takes more than 200
    // retraces and would upset a count by passes.
    game.play({"-S"},
              key_for_pass(0, "down", "Right") + key_at(first_pass_retrace() + 400, "down", "Esc"));
    const auto passes = game.trace();
    ASSERT_GT(passes.size(), 45u);
    EXPECT_EQ(passes[41].level, 0);
    // Pass 42 takes the hero to x 143 and the coin. The change of level happens within that pass,
    // so its line already shows the new level, with its own coin total and none collected.
    EXPECT_EQ(passes[42].level, 1);
    EXPECT_EQ(passes[42].x, 600);  // placed at the new start
    EXPECT_EQ(passes[43].x, 601);  // Right is still the port's last byte
    EXPECT_EQ(passes[42].coins, 0);
    EXPECT_EQ(passes[42].total, 1);
    EXPECT_GT(passes[42].retrace, passes[41].retrace + 200);  // the intro came between
}

TEST(Play, LevelWithoutCoinsIsCompleteAtOnce) {
    GameDir game;
    game.level(0, Level{}.floor(20, 0, 99, 31).at(5, 19));
    game.level(1, plain_level());
    game.play({"-S"}, key_at(first_pass_retrace() + 400, "down", "Esc"));
    const auto passes = game.trace();
    ASSERT_FALSE(passes.empty());
    // With 0 coins of 0 the level counts as complete in the first pass, before any line is written
    // for level 0.
    EXPECT_EQ(passes[0].level, 1);
}

TEST(Play, DuplicateCoinsCannotBeCompleted) {
    const auto passes =
        play(Level{}.floor(20, 0, 99, 31).add(tile(8, 19, 29)).add(tile(8, 19, 29)).at(5, 19),
             down(0, "Right"), 100);
    // Both records fall in the same cell, so the map holds one coin while the total counts two.
    // After 100 steps the hero is past it with 1 of 2, and the level goes on.
    EXPECT_EQ(passes.back().coins, 1);
    EXPECT_EQ(passes.back().total, 2);
    EXPECT_EQ(passes.back().level, 0);
}

TEST(Play, CoinOfTileWord285IsInTheMapButNotCounted) {
    GameDir game;
    // 285 is 256 + 29: its low byte puts a coin in the map, but the total leaves it out and counts
    // just the coin in column 12. The hero meets the uncounted one first, in pass 42, and 1 of 1
    // completes the level.
    game.level(0,
               Level{}.floor(20, 0, 99, 31).add(tile(8, 19, 285)).add(tile(12, 19, 29)).at(5, 19));
    game.level(1, plain_level());
    game.play({"-S"},
              key_for_pass(0, "down", "Right") + key_at(first_pass_retrace() + 400, "down", "Esc"));
    const auto passes = game.trace();
    ASSERT_GT(passes.size(), 43u);
    EXPECT_EQ(passes[0].total, 1);
    EXPECT_EQ(passes[41].level, 0);
    EXPECT_EQ(passes[42].level, 1);  // the uncounted coin was the one the total asked for
}

// There is no floor, so the hero falls from the first pass. The coin far away in column 60 is
// needed: a level without coins would be complete at once, before he could fall out.
Level falling_level() {
    return Level{}.add(tile(60, 2, 29)).at(5, 95);
}

// The index of the first pass in which the hero fell out, or -1.
int first_fall(const std::vector<Pass>& passes) {
    const auto fell =
        std::find_if(passes.begin(), passes.end(), [](const Pass& p) { return p.fell == 1; });
    // Callers must test for -1 before they turn the result into an index.
    return fell == passes.end() ? -1 : static_cast<int>(fell - passes.begin());
}

TEST(Play, FallingOutCostsALife) {
    const auto passes = play(falling_level(), "", 60);
    EXPECT_EQ(passes[0].y, 1332);
    const int fell = first_fall(passes);
    ASSERT_GE(fell, 0);
    const auto fell_at = static_cast<std::size_t>(fell);
    // He starts at y 1330 and falls 2 a pass, so pass 0 shows 1332 and pass 48 shows 1428. The
    // next pass is the fall, and its line already has the life taken and the hero placed again.
    EXPECT_EQ(passes[fell_at - 1].y, 1428);
    EXPECT_EQ(passes[fell_at - 1].lives, 5);
    EXPECT_EQ(passes[fell_at].lives, 4);
    EXPECT_EQ(passes[fell_at].y, 1330);  // back at the start
    EXPECT_EQ(passes[fell_at + 1].fell, 0);
    EXPECT_GT(passes[fell_at].retrace, passes[fell_at - 1].retrace + 300);
}

TEST(Play, NoLossSwitchKeepsTheLives) {
    const auto passes = play(falling_level(), "", 60, {"-S", "-grovemilks"});
    // Remembers that a fall did happen; without it the test would pass even if the hero never
    // fell.
    bool fell = false;
    for (const Pass& p : passes) {
        EXPECT_EQ(p.lives, 5);
        fell = fell || p.fell == 1;
    }
    EXPECT_TRUE(fell);
}

TEST(Play, SixthFallIsGameOver) {
    GameDir game;
    game.level(0, falling_level());
    const auto result = game.play({"-S"}, key_at(200000, "down", "Space"));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find(kBannerLine1), std::string::npos);
    const auto passes = game.trace();
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.back().lives, 0);
    // Falls one to five each write a line, the fifth with 0 lives left. The sixth ends the game
    // before its line is written, so five are counted and the last line shows 0.
    EXPECT_EQ(std::count_if(passes.begin(), passes.end(), [](const Pass& p) { return p.fell; }), 5);
}

TEST(Play, CameraFollowsWithMargins) {
    const auto passes = play(plain_level(), down(0, "Ctrl") + down(1, "Right"), 200);
    for (const Pass& p : passes) {
        // The camera stays at 0 until the hero is at x 200, then keeps him 200 pixels from the
        // left side of the picture. Running from pass 1 on gives 199 steps of 2, from 100 to 498.
        EXPECT_EQ(p.cam_x, std::max(0, p.x - 200)) << p.x;
        EXPECT_EQ(p.cam_y, 146);
    }
    EXPECT_EQ(passes.back().x, 498);
}

TEST(Play, CameraStopsAtTheWorldsEdges) {
    const auto passes = play(Level{}.floor(99, 0, 99, 31).add(tile(1, 1, 29)).at(99, 98), "", 2);
    // The world is 2000 by 1400 pixels and the picture 320 by 200, so the camera can't go beyond
    // 1680 and 1200. The hero at x 1980 would otherwise pull it to 1780.
    EXPECT_EQ(passes[0].cam_x, 1680);
    EXPECT_EQ(passes[0].cam_y, 1200);
}

TEST(Play, WalkersTurnAtWallsAndFallOffLedges) {
    Level level = plain_level();
    level.add(tile(14, 19, 31));  // a wall for the first walker
    level.floor(10, 30, 33, 31);  // a ledge for the second
    level.add_enemy(enemy(10, 19, 2));
    level.add_enemy(enemy(31, 9, 0));
    level.add_enemy(enemy(99, 19, 1));  // at the world's right side
    const auto passes = play(level, "", 130);
    ASSERT_EQ(passes[0].enemies.size(), 3u);
    // This walker can't step right from x 1980, so pass 0 is spent turning and it moves left from
    // pass 1: 129 steps by pass 129.
    EXPECT_EQ(passes[0].enemies[2], std::make_pair(1980, 266));
    EXPECT_EQ(passes[1].enemies[2], std::make_pair(1979, 266));
    EXPECT_EQ(passes.back().enemies[2], std::make_pair(1980 - 129, 266));
    EXPECT_EQ(passes[0].enemies[0], std::make_pair(201, 266));
    // The wall starts at x 280 and the walker is 20 wide, so 260 is as far as it gets. Turning
    // costs one pass in place, which is why 260 appears twice.
    EXPECT_EQ(passes[59].enemies[0].first, 260);
    EXPECT_EQ(passes[60].enemies[0].first, 260);
    EXPECT_EQ(passes[61].enemies[0].first, 259);
    // The second walker leaves the ledge at x 680, falls to the floor and walks on.
    std::optional<std::size_t> left_ledge;
    // Keeps just the first pass whose y is no longer the ledge's 126; the value stays empty if the
    // walker never leaves.
    for (std::size_t k = 0; k < passes.size(); ++k)
        if (passes[k].enemies[1].second != 126 && !left_ledge) left_ledge = k;
    ASSERT_TRUE(left_ledge.has_value());
    EXPECT_EQ(passes[*left_ledge].enemies[1], std::make_pair(680, 128));
    EXPECT_EQ(passes.back().enemies[1].second, 266);
    // It goes on stepping right while it falls, so x grows by 1 in each of the 130 passes. The 140
    // pixel drop takes passes 59 to 128, which leaves one pass on the floor.
    EXPECT_EQ(passes.back().enemies[1].first, 620 + 130);
}

TEST(Play, RiserRisesSinksAndWaits) {
    const auto passes = play(plain_level().add_enemy(enemy(40, 90, 3)), "", 320);
    std::vector<int> y;
    for (const Pass& p : passes) y.push_back(p.enemies.at(0).second);
    // The riser moves 2 pixels a pass between its own cell, 90 * 14 = 1260, and y 1416, below the
    // world's last row. It turns at once at the top but rests at the bottom from pass 154 to 303.
    EXPECT_EQ(y[0], 1412);
    EXPECT_EQ(y[76], 1260);
    EXPECT_EQ(y[77], 1262);
    EXPECT_EQ(y[154], 1416);
    EXPECT_EQ(y[303], 1416);
    EXPECT_EQ(y[304], 1414);
    for (const Pass& p : passes) EXPECT_EQ(p.enemies.at(0).first, 800);
}

TEST(Play, WalkerFallingOutOfTheWorldWrapsAroundAndTheGameRunsOn) {
    Level level = plain_level();
    level.add_enemy(enemy(10, 99, 2));  // below the floor: it falls for ever
    const auto passes = play(level, "", 17000);
    ASSERT_EQ(passes.size(), 17000u);
    for (std::size_t k = 0; k < passes.size(); ++k) {
        // The cast does the same 16-bit wrap as the game: pass 15690 reaches 1386 + 31382 = 32768,
        // which becomes -32768. ASSERT stops at the first mismatch instead of reporting thousands.
        const int expected = static_cast<std::int16_t>(1386 + 2 * static_cast<int>(k + 1));
        ASSERT_EQ(passes[k].enemies.at(0).second, expected) << k;
    }
    EXPECT_LT(passes.back().enemies.at(0).second, 0);
}

TEST(Play, EnemiesNeverAffectTheHero) {
    const std::string keys = down(0, "Right") + down(30, "Alt") + up(50, "Alt");
    Level crowded = plain_level();
    // The columns give kinds 1, 0, 2, 1 and 0, and the riser below adds kind 3, so each kind used
    // in these tests stands in or near the hero's way.
    for (int c = 4; c <= 12; c += 2) crowded.add_enemy(enemy(c, 19, c % 3));
    crowded.add_enemy(enemy(6, 18, 3));
    const auto with = play(crowded, keys, 120);
    const auto without = play(plain_level(), keys, 120);
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t k = 0; k < with.size(); ++k) {
        EXPECT_EQ(with[k].x, without[k].x) << k;
        EXPECT_EQ(with[k].y, without[k].y) << k;
        EXPECT_EQ(with[k].lives, 5);
        EXPECT_EQ(with[k].coins, 0);
    }
}

TEST(Play, ReloadBringsBackCoinsAndEnemies) {
    Level level = falling_level();
    // The floor ends at column 4 and carries the walker and the second coin; the hero in column 5
    // still drops past it.
    level.floor(96, 0, 4, 31);
    level.add(tile(2, 95, 29));
    level.add_enemy(enemy(1, 95, 2));
    const auto passes = play(level, "", 100);
    const int fell = first_fall(passes);
    ASSERT_GT(fell, 0);
    const auto fell_at = static_cast<std::size_t>(fell);
    EXPECT_EQ(passes[fell_at].total, 2);
    // x 20 is column 1 again, without the step a normal pass would add: the line of the fall shows
    // the enemies just loaded.
    EXPECT_EQ(passes[fell_at].enemies.at(0).first, 20);
}

TEST(Play, SkipSwitchAdvancesOnF10) {
    GameDir game;
    game.level(0, plain_level());
    game.level(1, plain_level());
    // F10 is let go again because a held key changes the level in every pass, and there is no
    // level 2 here to go on to.
    game.play({"-S", "-fexnupa4"}, key_for_pass(0, "down", "F10") + key_for_pass(1, "up", "F10") +
                                       key_at(first_pass_retrace() + 400, "down", "Esc"));
    auto passes = game.trace();
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes[0].level, 1);
}

TEST(Play, F10AndF12WithoutTheirSwitchesDoNothing) {
    const auto passes = play(plain_level(), down(0, "F10") + down(5, "F12"), 10);
    // Ten lines also show that F12 in pass 5 didn't end the run early.
    ASSERT_EQ(passes.size(), 10u);
    for (const Pass& p : passes) EXPECT_EQ(p.level, 0);
}

TEST(Play, F10HeldRunsThroughEveryLevelToTheEnding) {
    GameDir game;
    for (int n = 0; n < 10; ++n) game.level(n, plain_level());
    const auto result =
        game.play({"-S", "-FEXNUPA4"}, key_at(0, "down", "F10") + key_at(200000, "down", "Space"));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const auto passes = game.trace();
    ASSERT_EQ(passes.size(), 9u);  // the tenth change goes into the ending without a line
    for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(passes[k].level, static_cast<int>(k) + 1);
    EXPECT_NE(result.err.find(kBannerLine1), std::string::npos);
}

TEST(Play, CompletingTheTenthLevelLeadsToTheEnding) {
    GameDir game;
    // The levels have no coins, so each is complete at once, and each starts one column further
    // right, so x tells which level's start was used.
    for (int n = 0; n < 10; ++n) game.level(n, Level{}.floor(20, 0, 99, 31).at(5 + n, 19));
    const auto result = game.play({"-S"}, key_at(200000, "down", "Space"));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find(kBannerLine1), std::string::npos);
    const auto passes = game.trace();
    ASSERT_EQ(passes.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) {
        const int n = static_cast<int>(k);
        EXPECT_EQ(passes[k].level, n + 1);
        EXPECT_EQ(passes[k].x, 100 + 20 * (n + 1));
    }
}

TEST(Play, EndingSwitchOnF12) {
    GameDir game;
    game.level(0, plain_level());
    const auto result = game.play({"-S", "-qumprelt7x"},
                                  key_for_pass(3, "down", "F12") + key_at(200000, "down", "Space"));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // Passes 0 to 2 leave lines; pass 3 reads F12 and goes to the ending without one.
    EXPECT_EQ(game.trace().size(), 3u);
    EXPECT_NE(result.err.find(kBannerLine1), std::string::npos);
}

TEST(Play, DemoModeShowsTheTitleEvery500Frames) {
    GameDir game;
    game.level(0, plain_level());
    game.play({"-S", "-D"},
              key_at(0, "down", "Right") + key_at(first_pass_retrace() + 1400, "down", "Esc"));
    const auto passes = game.trace();
    ASSERT_GT(passes.size(), 600u);
    int gaps = 0;
    for (std::size_t k = 1; k < passes.size(); ++k) {
        EXPECT_EQ(passes[k].x, 100);
        EXPECT_EQ(passes[k].level, 0);
        const long step = passes[k].retrace - passes[k - 1].retrace;
        // Usual passes are one retrace apart, so a longer step is the title coming back. It falls
        // before passes 499, 999 and so on, and must last longer than the two waits of 255 and 100
        // together.
        if (step > 1) {
            ++gaps;
            EXPECT_EQ(k % 500, 499u) << k;
            EXPECT_GT(step, 255 + 100);
        }
    }
    // Guards against a run without any title, in which the checks inside the loop would never be
    // reached.
    EXPECT_GE(gaps, 1);
}

// The step in retraces between passes 498 and 499 of a demo, where the title comes back.
long demo_title_step(const std::string& keys) {
    GameDir game;
    game.level(0, plain_level());
    // Without -S the title also comes up at the start, so a key at retrace 100 is taken by it and
    // not by the demo.
    game.play({"-D"}, keys + key_at(5000, "down", "Esc"));
    const auto passes = game.trace();
    // -1 stands for a demo too short to reach the second title; no real step can equal it.
    return passes.size() > 499 ? passes[499].retrace - passes[498].retrace : -1;
}

TEST(Play, ExtendedKeyTakenByTheTitleEndsTheNextTitleAtOnce) {
    const long plain = demo_title_step("");
    // The sum is 741 retraces. With a key pending, the wait of 255 ends after 1, which gives the
    // 254 fewer expected below.
    EXPECT_EQ(plain, 64 + (64 + 255 + 64) + (64 + 100 + 64) + 1 + 64 + 1);
    // Right taken by the first title leaves its scan code pending through the demo.
    EXPECT_EQ(demo_title_step(key_at(100, "down", "Right")), plain - 254);
    // Space is taken whole: the next title holds for its full time.
    EXPECT_EQ(demo_title_step(key_at(100, "down", "Space")), plain);
}

}  // namespace
