// The ten built levels: the rules they keep, that the editor reads and writes them back
// unchanged, and the replay of the whole game through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levelhash.h"
#include "support.h"

namespace {

// Decodes the built level files by their byte layout and checks them against fixed rules, then
// runs the real editor and game on copies of them in temporary directories. Decode turns a level
// number into a LevelFile, and the small predicates below it classify the records for the tests.
// The BuiltLevel tests look at one level at a time, the BuiltLevels tests compare levels with each
// other or walk through them in one run, and the FullGame tests depend on a stored key replay.
// That replay carries a hash of the level files, so changing a level also means regenerating the
// replay.
struct Record {
    int x, y, value;
};

// A level file decoded by its byte layout: header, tile records, enemy records, start.
struct LevelFile {
    int tileCount = 0, enemyCount = 0, extraCount = 0, spare = 0;
    std::vector<Record> tiles, enemies;
    Record start{};
    std::size_t size = 0;
};

// Little-endian and signed: the bytes FF 00 give 255, FF FF give -1. A file shorter than its
// header promises makes at() throw, which fails the test instead of reading past the end.
int Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// One digit is appended after "level0", so n has to stay within 0 to 9.
std::string LevelName(int n) {
    return "level0" + std::to_string(n) + ".dat";
}

LevelFile Decode(int n) {
    const auto bytes = test::read_bytes(test::data_dir() / LevelName(n));
    LevelFile level;
    level.size = bytes.size();
    level.tileCount = Word(bytes, 0);
    level.enemyCount = Word(bytes, 2);
    level.extraCount = Word(bytes, 4);
    level.spare = Word(bytes, 6);
    std::size_t at = 8;
    // Holds the read position between calls, so the order of the calls below is the order of the
    // records in the file.
    const auto next = [&] {
        const Record r{Word(bytes, at), Word(bytes, at + 2), Word(bytes, at + 4)};
        at += 6;
        return r;
    };
    // Tiles come first, then enemies, then one start record. With 2 tiles and 1 enemy the tiles
    // lie at bytes 8 and 14, the enemy at 20 and the start at 26, which ends the file at byte 32.
    for (int i = 0; i < level.tileCount; ++i) level.tiles.push_back(next());
    for (int i = 0; i < level.enemyCount; ++i) level.enemies.push_back(next());
    level.start = next();
    return level;
}

// Positions are multiples of a 20 by 14 cell. 1980 / 20 and 1386 / 14 are both 99, so the map has
// 100 columns and 100 rows, numbered from 0.
bool InsideMap(const Record& r) {
    return r.x >= 0 && r.x <= 1980 && r.x % 20 == 0 && r.y >= 0 && r.y <= 1386 && r.y % 14 == 0;
}

int Coins(const LevelFile& level) {
    return static_cast<int>(std::count_if(level.tiles.begin(), level.tiles.end(),
                                          [](const Record& r) { return r.value == 29; }));
}

// Tiles that count as ground in the two gap measurements. The coin, 29, and tile 30 fall between
// the two ranges and do not count.
bool Blocks(int tile) {
    return tile == 0 || tile == 2 || tile == 4 || tile == 6 || tile == 7 ||
           (tile >= 24 && tile <= 28) || (tile >= 31 && tile <= 51);
}

// The parameter is the level number, from 0 to 9.
class BuiltLevel : public testing::TestWithParam<int> {};

TEST_P(BuiltLevel, HasTheEditorsLayoutWithEveryRecordInsideTheMap) {
    const LevelFile level = Decode(GetParam());
    // Decode already throws on a file that is too short, so this catches bytes left over after the
    // start record.
    EXPECT_EQ(level.size,
              8u + 6u * static_cast<std::size_t>(level.tileCount + level.enemyCount + 1));
    EXPECT_EQ(level.extraCount, 0);
    EXPECT_EQ(level.spare, 0);
    for (const Record& r : level.tiles) {
        EXPECT_TRUE(InsideMap(r)) << r.x << "," << r.y;
        // Tile numbers run from 0 to 99 with a hole from 61 to 78, which no level may use.
        EXPECT_TRUE(r.value >= 0 && r.value <= 99 && !(r.value >= 61 && r.value <= 78)) << r.value;
    }
    for (const Record& r : level.enemies) {
        EXPECT_TRUE(InsideMap(r)) << r.x << "," << r.y;
        EXPECT_TRUE(r.value >= 0 && r.value <= 3) << "enemy kind " << r.value;
    }
    EXPECT_TRUE(InsideMap(level.start));
    // The start is stored as an ordinary record, and 255 in its third word sets it apart from the
    // tiles and enemy kinds allowed above.
    EXPECT_EQ(level.start.value, 255);
}

TEST_P(BuiltLevel, HasCoinsPlatformsScenerySpreadOverTheWorld) {
    const LevelFile level = Decode(GetParam());
    EXPECT_GE(Coins(level), 5);
    std::set<int> tiles;
    // Each extreme starts at the opposite end so that the first tile can replace it. Rows count
    // downwards, so the lowest row has the largest number: y = 1386 is row 99.
    int lowestRow = 0, highestRow = 99, leftmost = 99, rightmost = 0;
    for (const Record& r : level.tiles) {
        tiles.insert(r.value);
        lowestRow = std::max(lowestRow, r.y / 14);
        highestRow = std::min(highestRow, r.y / 14);
        leftmost = std::min(leftmost, r.x / 20);
        rightmost = std::max(rightmost, r.x / 20);
    }
    // True when the level holds at least one of the wanted tiles, not when it holds the full list.
    const auto any_of = [&](std::initializer_list<int> wanted) {
        return std::any_of(wanted.begin(), wanted.end(), [&](int t) { return tiles.count(t) > 0; });
    };
    EXPECT_TRUE(any_of({0, 2, 4, 6, 7})) << "no jump-through platform";
    EXPECT_TRUE(any_of({8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 83, 85}))
        << "no animated scenery";
    // The tiles must reach the bottom row and both side columns, and at least one must stand in
    // row 60 or higher up.
    EXPECT_EQ(lowestRow, 99);
    EXPECT_LE(highestRow, 60);
    EXPECT_EQ(leftmost, 0);
    EXPECT_EQ(rightmost, 99);
}

TEST_P(BuiltLevel, HasAGapInTheGroundToFallOutOfTheWorld) {
    const LevelFile level = Decode(GetParam());
    // One flag per column of the bottom row, set when a ground tile stands there. The index x / 20
    // relies on x lying inside the map, which the layout test checks.
    std::array<bool, 100> bottom{};
    for (const Record& r : level.tiles)
        if (r.y / 14 == 99 && Blocks(r.value)) bottom[static_cast<std::size_t>(r.x / 20)] = true;
    bool gap = false;
    // Columns 0 and 99 are left out because a gap needs ground on both sides. With ground in
    // columns 0 to 9 and 12 to 99, column 10 is empty and has ground to its left and right, so it
    // counts.
    for (int c = 1; c < 99; ++c) {
        if (bottom[static_cast<std::size_t>(c)]) continue;
        const bool groundLeft =
            std::any_of(bottom.begin(), bottom.begin() + c, [](bool b) { return b; });
        // This range starts at column c itself, which is known to be empty here and so cannot give
        // a false match.
        const bool groundRight =
            std::any_of(bottom.begin() + c, bottom.end(), [](bool b) { return b; });
        gap = gap || (groundLeft && groundRight);
    }
    EXPECT_TRUE(gap);
}

TEST_P(BuiltLevel, LaterLevelsHaveAllFourEnemyKinds) {
    const LevelFile level = Decode(GetParam());
    std::set<int> kinds;
    for (const Record& r : level.enemies) kinds.insert(r.value);
    EXPECT_FALSE(kinds.empty());
    // Levels 0 and 1 need at least one enemy of whatever kind; from level 2 on the set must be
    // exactly these four.
    if (GetParam() >= 2) {
        EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
    }
}

TEST_P(BuiltLevel, IsWhatTheEditorWritesBackAfterLoadingIt) {
    const test::TempDir dir;
    // The editor works on copies in a temporary directory, so the built level stays as it was for
    // the comparison at the end.
    for (const char* name : {"zanto.dat", "zanto.fnt"}) dir.copy_data(name);
    const std::string name = LevelName(GetParam());
    dir.copy_data(name);
    test::write_text(dir / "esc.keys", "10 down Esc\n13 up Esc\n");
    test::RunOptions options;
    options.cwd = dir.path();
    const auto result =
        test::run(test::program("leveledit"), {"--headless", "--keys", "esc.keys", name}, options);
    // Asserted before the files are compared, because an editor that stopped early could leave the
    // copy untouched and therefore equal.
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(test::read_bytes(dir / name), test::read_bytes(test::data_dir() / name));
}

// Range leaves out its upper end, so this gives levels 0 to 9. The generated names hold only
// letters and digits, as the test framework requires.
INSTANTIATE_TEST_SUITE_P(Levels, BuiltLevel, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return "level0" + std::to_string(info.param);
                         });

// The widest stretch of columns with nothing to stand on near the bottom of the world
// (rows 88..99): the longest jump over the abyss that a level asks for.
int WidestGap(const LevelFile& level) {
    std::array<bool, 100> ground{};
    for (const Record& r : level.tiles)
        if (r.y / 14 >= 88 && Blocks(r.value)) ground[static_cast<std::size_t>(r.x / 20)] = true;
    // Ground resets the run and an empty column extends it: ground, empty, empty, ground gives
    // runs 0, 1, 2, 0 and a widest gap of 2. Empty columns at the edges of the map count too, and
    // a level without ground gives 100.
    int widest = 0, run = 0;
    for (bool g : ground) {
        run = g ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

TEST(BuiltLevels, GapsWidenFromAGentleStartToRunningJumps) {
    EXPECT_LE(WidestGap(Decode(0)), 2);
    // Equal neighbours are allowed here. The fixed limits for levels 0 and 9 make sure that the
    // gaps still widen from at most 2 columns to at least 5.
    for (int n = 1; n < 10; ++n)
        EXPECT_GE(WidestGap(Decode(n)), WidestGap(Decode(n - 1))) << LevelName(n);
    EXPECT_GE(WidestGap(Decode(9)), 5);
}

TEST(BuiltLevels, EnemiesStayInTheWorld) {
    // Each level is shown for 3000 frames, F10 moving on to the next, with nobody at the keys.
    const test::TempDir dir;
    for (const char* name : {"zanto.dat", "zanto.fnt"}) dir.copy_data(name);
    for (int n = 0; n < 10; ++n) dir.copy_data(LevelName(n));
    std::string keys;
    // The key goes down at 3300, 6600 and so on up to 29700, and comes up one count later. The
    // limit of 33000 then gives the last level the same span of 3300 as the others.
    for (int n = 1; n < 10; ++n)
        keys +=
            std::to_string(3300 * n) + " down F10\n" + std::to_string(3300 * n + 1) + " up F10\n";
    test::write_text(dir / "skip.keys", keys);
    test::RunOptions options;
    options.cwd = dir.path();
    const auto result = test::run(test::program("zanto"),
                                  {"--headless", "-S", "-FEXNUPA4", "--keys", "skip.keys",
                                   "--trace", "trace.txt", "--frames", "33000"},
                                  options);
    // 124 is the exit code of a run that the frame limit ended. Another code means the program
    // stopped for a reason of its own.
    EXPECT_EQ(result.exit_code, 124) << result.err;
    std::set<int> levels;
    for (const std::string& line : test::lines(test::read_text(dir / "trace.txt"))) {
        int level = 0;
        // The star makes sscanf read the retrace number without storing it, so a match returns 1
        // for the level alone.
        ASSERT_EQ(std::sscanf(line.c_str(), "retrace=%*d level=%d", &level), 1) << line;
        levels.insert(level);
        const auto at = line.find("enemies=");
        ASSERT_NE(at, std::string::npos);
        // Skips the 8 characters of "enemies=". The rest is split at semicolons, and each piece
        // has to begin with an x,y pair.
        std::istringstream enemies(line.substr(at + 8));
        std::string enemy;
        while (std::getline(enemies, enemy, ';')) {
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(enemy.c_str(), "%d,%d", &x, &y), 2) << line;
            // Walkers keep to the map; the fish wait at 1416, just below it.
            EXPECT_TRUE(x >= 0 && x <= 1980 && y >= 0 && y <= 1416)
                << LevelName(level) << ": " << enemy;
        }
    }
    // Shows that each F10 took effect; otherwise the position checks could pass without having
    // seen some of the levels.
    EXPECT_EQ(levels.size(), 10u);
}

TEST(BuiltLevels, LaterLevelsHoldMoreCoins) {
    // Strictly more, unlike the gap widths, where neighbouring levels may be equal.
    for (int n = 1; n < 10; ++n) EXPECT_GT(Coins(Decode(n)), Coins(Decode(n - 1))) << LevelName(n);
}

// The replay of the whole game, and the trace the game writes when it is played.
std::string Replay() {
    return test::read_text(std::filesystem::path(ZANTO_SOURCE_DIR) /
                           "tests/replays/full-game.keys");
}

TEST(FullGame, ReplayWasMadeFromTheLevelsAsBuilt) {
    const std::string replay = Replay();
    const std::string hash = levelhash::LevelFilesHash(test::data_dir());
    // With an empty hash the search below would look for the bare comment prefix and a line end,
    // so that case is ruled out first.
    ASSERT_FALSE(hash.empty());
    // The newline ties the match to the end of the line, so a longer hash that merely begins with
    // this one is not accepted.
    EXPECT_NE(replay.find(std::string(levelhash::kHashComment) + hash + "\n"), std::string::npos)
        << "a level changed: regenerate the replay with cmake --build build --target replay";
}

TEST(FullGame, ReplayPressesNoShortcutOrEsc) {
    for (const std::string& line : test::lines(Replay())) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string when, action, key;
        words >> when >> action >> key;
        // Only these five keys may occur. A line with fewer than three words leaves key empty and
        // fails here as well.
        EXPECT_TRUE(key == "Left" || key == "Right" || key == "Ctrl" || key == "Alt" ||
                    key == "Enter")
            << line;
    }
}

// The fields stand in the order in which the trace line prints them; retrace is a long to match
// the %ld that reads it.
struct TraceLine {
    long retrace = 0;
    int level = 0, x = 0, y = 0, coins = 0, total = 0, lives = 0, fell = 0;
};

TEST(FullGame, PlaysEveryLevelInOrderTakingEveryCoinInOneLifeToTheEnding) {
    const test::TempDir dir;
    for (const char* name : {"zanto.dat", "zanto.fnt"}) dir.copy_data(name);
    for (int n = 0; n < 10; ++n) dir.copy_data(LevelName(n));
    test::write_text(dir / "full-game.keys", Replay());
    test::RunOptions options;
    options.cwd = dir.path();
    options.timeout_s = 600;
    // No --frames limit is given, so the game has to reach its own end for the exit code to be 0.
    const auto result = test::run(
        test::program("zanto"),
        {"--headless", "-S", "--keys", "full-game.keys", "--trace", "trace.txt"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("Zanto v3.50\n"), std::string::npos) << result.err;

    std::vector<TraceLine> trace;
    for (const std::string& line : test::lines(test::read_text(dir / "trace.txt"))) {
        TraceLine t;
        ASSERT_EQ(
            std::sscanf(line.c_str(),
                        "retrace=%ld level=%d x=%d y=%d coins=%d total=%d lives=%d fell=%d",
                        &t.retrace, &t.level, &t.x, &t.y, &t.coins, &t.total, &t.lives, &t.fell),
            8)
            << line;
        trace.push_back(t);
    }
    ASSERT_FALSE(trace.empty());
    // A level's last coin changes the level within its frame, so the most a level's lines
    // show is every coin but that one.
    std::array<int, 10> mostCoins{}, totals{};
    // Starts below every possible count, so that a line with coins=0 still registers.
    mostCoins.fill(-1);
    int level = 0;
    for (const TraceLine& t : trace) {
        // The level may stay the same or rise by one between two lines. A skipped level or a step
        // back stops the test, which is how the order of play is checked.
        ASSERT_TRUE(t.level == level || t.level == level + 1)
            << "level " << t.level << " after " << level;
        level = t.level;
        EXPECT_EQ(t.lives, 5);
        EXPECT_EQ(t.fell, 0);
        mostCoins[static_cast<std::size_t>(level)] =
            std::max(mostCoins[static_cast<std::size_t>(level)], t.coins);
        totals[static_cast<std::size_t>(level)] = t.total;
    }
    EXPECT_EQ(level, 9);
    for (int n = 0; n < 10; ++n) {
        // The total the game shows is held against the coins counted in the level file itself.
        EXPECT_EQ(totals[static_cast<std::size_t>(n)], Coins(Decode(n))) << LevelName(n);
        // In a level with 12 coins the highest count in the trace is 11, because the twelfth coin
        // already belongs to the change of level.
        EXPECT_EQ(mostCoins[static_cast<std::size_t>(n)], totals[static_cast<std::size_t>(n)] - 1)
            << LevelName(n);
    }
}

}  // namespace
