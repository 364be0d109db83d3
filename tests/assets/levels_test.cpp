// The ten built levels: the rules they keep, that the editor reads and writes them back
// unchanged, and the replay of the whole game through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/level_file.h"
#include "levelhash.h"
#include "support.h"

namespace {

using levelfile::Record;

// A level file decoded by its byte layout: header, tile records, enemy records, start.
struct LevelFile {
    // The four counts come straight from the header; extraCount and spare are kept only so that
    // the layout test can require them to be zero.
    int tileCount = 0, enemyCount = 0, extraCount = 0, spare = 0;
    std::vector<Record> tiles, enemies;
    Record start{};
    // Length of the whole file in bytes, which lets the layout test notice bytes beyond the last
    // record that Decode reads.
    std::size_t size = 0;
};

// Works for one digit only, since the zero is part of the text: 3 gives level03.dat, but 10 would
// give level010.dat.
std::string LevelName(int n) {
    return "level0" + std::to_string(n) + ".dat";
}

// Reads the records in file order through one moving offset, so the two loops and the start record
// must stay in this sequence. A file that ends early throws; bytes left over after the start
// record go unnoticed here and are caught by the size check in the layout test.
LevelFile Decode(int n) {
    const auto bytes = test::read_bytes(test::data_dir() / LevelName(n));
    LevelFile level;
    level.size = bytes.size();
    // Checks the whole span before handing out a pointer, because the decoders receive a bare
    // pointer with no length.
    const auto bytes_at = [&](std::size_t at, std::size_t count) {
        if (at + count > bytes.size()) throw std::out_of_range(LevelName(n) + " is too short");
        return bytes.data() + at;
    };
    const levelfile::Header header = levelfile::DecodeHeader(bytes_at(0, levelfile::kHeaderBytes));
    level.tileCount = header.tileRecordCount;
    level.enemyCount = header.enemyRecordCount;
    level.extraCount = header.extraRecordCount;
    level.spare = header.spareWord;
    std::size_t at = levelfile::kHeaderBytes;
    const auto next = [&] {
        const Record r = levelfile::DecodeRecord(bytes_at(at, levelfile::kRecordBytes));
        at += levelfile::kRecordBytes;
        return r;
    };
    for (int i = 0; i < level.tileCount; ++i) level.tiles.push_back(next());
    for (int i = 0; i < level.enemyCount; ++i) level.enemies.push_back(next());
    // The start record has no count in the header: it is the single record straight after the last
    // enemy.
    level.start = next();
    return level;
}

// Positions are in pixels and must fall on a cell corner. The upper bounds are exclusive, so a
// record at x equal to kWorldWidth is already outside.
bool InsideMap(const Record& r) {
    using namespace levelfile;
    return r.x >= 0 && r.x < kWorldWidth && r.x % kCellWidth == 0 && r.y >= 0 &&
           r.y < kWorldHeight && r.y % kCellHeight == 0;
}

// A coin is a tile record of value 29. The full-game test compares this count with the total that
// the game itself reports.
int Coins(const LevelFile& level) {
    return static_cast<int>(std::count_if(level.tiles.begin(), level.tiles.end(),
                                          [](const Record& r) { return r.value == 29; }));
}

// The tiles that can be stood on, both solid and jump-through. Coins (29) lie between the two
// ranges and so don't block; neither does kEnemyCell, which is above them both.
bool Blocks(int tile) {
    return tile == 0 || tile == 2 || tile == 4 || tile == 6 || tile == 7 ||
           (tile >= 24 && tile <= 28) || (tile >= 31 && tile <= 51);
}

// The parameter is the level's number in its file name, 0 to 9.
class BuiltLevel : public testing::TestWithParam<int> {};

TEST_P(BuiltLevel, HasTheEditorsLayoutWithEveryRecordInsideTheMap) {
    const LevelFile level = Decode(GetParam());
    // The 1 is the start record. Extra records have no term in this sum, which is why extraCount
    // must be zero below.
    EXPECT_EQ(level.size, static_cast<std::size_t>(levelfile::kHeaderBytes +
                                                   levelfile::kRecordBytes *
                                                       (level.tileCount + level.enemyCount + 1)));
    EXPECT_EQ(level.extraCount, 0);
    EXPECT_EQ(level.spare, 0);
    for (const Record& r : level.tiles) {
        EXPECT_TRUE(InsideMap(r)) << r.x << "," << r.y;
        // Tile values in the enemy range are refused because enemies have a record list of their
        // own, where the value is a kind from 0 to 3.
        EXPECT_TRUE(
            r.value >= 0 && r.value <= 99 &&
            !(r.value >= levelfile::kFirstEnemyTile && r.value <= levelfile::kLastEnemyTile))
            << r.value;
    }
    for (const Record& r : level.enemies) {
        EXPECT_TRUE(InsideMap(r)) << r.x << "," << r.y;
        EXPECT_TRUE(r.value >= 0 && r.value <= 3) << "enemy kind " << r.value;
    }
    EXPECT_TRUE(InsideMap(level.start));
    EXPECT_EQ(level.start.value, levelfile::kStartMarker);
}

TEST_P(BuiltLevel, HasCoinsPlatformsAndAnimatedScenery) {
    const LevelFile level = Decode(GetParam());
    EXPECT_GE(Coins(level), 5);
    std::set<int> tiles;
    for (const Record& r : level.tiles) tiles.insert(r.value);
    // True when at least one of the wanted tiles occurs in the level; one kind of platform or
    // scenery is enough.
    const auto any_of = [&](std::initializer_list<int> wanted) {
        return std::any_of(wanted.begin(), wanted.end(), [&](int t) { return tiles.count(t) > 0; });
    };
    EXPECT_TRUE(any_of({0, 2, 4, 6, 7})) << "no jump-through platform";
    EXPECT_TRUE(any_of({8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 83, 85}))
        << "no animated scenery";
}

// A level's cells as a grid: (column, row) to tile, the enemies' cells marked by kEnemyCell.
constexpr int kEnemyCell = 1000;
using Grid = std::map<std::pair<int, int>, int>;

Grid CellsOf(const LevelFile& level) {
    Grid cells;
    // Integer division turns pixels into cells of 20 by 14, so x = 40, y = 28 becomes column 2,
    // row 2.
    for (const Record& r : level.tiles) cells[{r.x / 20, r.y / 14}] = r.value;
    // Enemies are entered after the tiles, so an enemy replaces a tile in the same cell, and that
    // cell then counts as open for surfaces and gaps.
    for (const Record& r : level.enemies) cells[{r.x / 20, r.y / 14}] = kEnemyCell;
    return cells;
}

bool BlocksAt(const Grid& cells, int column, int row) {
    // A cell missing from the map is empty. This also lets SurfaceAt ask about row -1 when it
    // looks above row 0.
    const auto cell = cells.find({column, row});
    return cell != cells.end() && Blocks(cell->second);
}

// A surface: something to stand on with nothing solid or jump-through above it.
bool SurfaceAt(const Grid& cells, int column, int row) {
    return BlocksAt(cells, column, row) && !BlocksAt(cells, column, row - 1);
}

TEST_P(BuiltLevel, HasAGapToFallOutOfTheWorld) {
    // Beside some surface, a column with nothing to stand on from that surface's row down to
    // the bottom: falling there costs a life.
    const Grid cells = CellsOf(Decode(GetParam()));
    bool gap = false;
    // Columns run from 1 to 98 so that both neighbours, c - 1 and c + 1, stay within the 100
    // columns.
    for (int c = 1; c < 99 && !gap; ++c) {
        for (int r = 1; r < 100 && !gap; ++r) {
            if (!SurfaceAt(cells, c - 1, r) && !SurfaceAt(cells, c + 1, r)) continue;
            bool open = true;
            // The scan starts in the surface's own row. With a surface at column 4, row 90, column
            // 5 is a gap only if its rows 90 to 99 hold nothing that blocks.
            for (int below = r; below < 100 && open; ++below) open = !BlocksAt(cells, c, below);
            gap = open;
        }
    }
    EXPECT_TRUE(gap);
}

TEST_P(BuiltLevel, LaterLevelsHaveAllFourEnemyKinds) {
    const LevelFile level = Decode(GetParam());
    std::set<int> kinds;
    for (const Record& r : level.enemies) kinds.insert(r.value);
    EXPECT_FALSE(kinds.empty());
    // Levels 0 and 1 need just one enemy of some kind. From level 2 on the set must match exactly,
    // so a missing kind fails and so does a kind outside 0 to 3.
    if (GetParam() >= 2) {
        EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
    }
}

// The editor works on a copy in a temporary directory, so the file in the data directory stays
// untouched and can serve as the reference for the byte comparison.
TEST_P(BuiltLevel, IsWhatTheEditorWritesBackAfterLoadingIt) {
    const test::TempDir dir;
    for (const char* name : {"zanto.dat", "zanto.fnt"}) dir.copy_data(name);
    const std::string name = LevelName(GetParam());
    dir.copy_data(name);
    // Each key line holds a time, an action and a key name; here Esc is pressed and then released.
    test::write_text(dir / "esc.keys", "10 down Esc\n13 up Esc\n");
    test::RunOptions options;
    options.cwd = dir.path();
    const auto result =
        test::run(test::program("leveledit"), {"--headless", "--keys", "esc.keys", name}, options);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(test::read_bytes(dir / name), test::read_bytes(test::data_dir() / name));
}

TEST_P(BuiltLevel, SourceBeginsWithItsNameAndIdea) {
    const std::string source =
        test::read_text(std::filesystem::path(ZANTO_SOURCE_DIR) /
                        ("assets/levels/level0" + std::to_string(GetParam()) + ".txt"));
    const auto text = test::lines(source);
    ASSERT_GE(text.size(), 4u);
    // Titles count from 1 while files count from 0, so level03.txt must begin with "# Level 4: ".
    // Finding the text at position 0 makes this a test of the line's beginning.
    EXPECT_EQ(text[0].rfind("# Level " + std::to_string(GetParam() + 1) + ": ", 0), 0u) << text[0];
    EXPECT_EQ(text[0].back(), '.') << text[0];
    int idea = 0;
    while (1 + idea < static_cast<int>(text.size()) &&
           text[static_cast<std::size_t>(1 + idea)].rfind("# Legend", 0) != 0)
        ++idea;
    EXPECT_GE(idea, 2) << "two or three lines on the level's idea";
    EXPECT_LE(idea, 3) << "two or three lines on the level's idea";
}

// The end of Range is exclusive, so this gives levels 0 to 9.
INSTANTIATE_TEST_SUITE_P(Levels, BuiltLevel, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& item) {
                             return "level0" + std::to_string(item.param);
                         });

// The rows that hold a long floor: 30 or more surfaces.
std::set<int> FloorRows(const Grid& cells) {
    std::set<int> rows;
    for (int r = 0; r < 100; ++r) {
        int surfaces = 0;
        // Each true adds one. The surfaces need not touch each other, so a floor broken by gaps
        // still counts if the row has 30 of them among its 100 columns.
        for (int c = 0; c < 100; ++c) surfaces += SurfaceAt(cells, c, r);
        if (surfaces >= 30) rows.insert(r);
    }
    return rows;
}

// Ten places, not one template: no two levels share much of their cells or their floors.
TEST(BuiltLevels, NoTwoLevelsShareASkeleton) {
    std::vector<Grid> levels;
    for (int n = 0; n < 10; ++n) levels.push_back(CellsOf(Decode(n)));
    // Sum over all pairs of the fraction of long-floor rows they share; only the average is
    // judged, after the loops.
    double floorShares = 0;
    int pairs = 0;
    for (int a = 0; a < 10; ++a) {
        for (int b = a + 1; b < 10; ++b) {
            const Grid& one = levels[static_cast<std::size_t>(a)];
            const Grid& other = levels[static_cast<std::size_t>(b)];
            int both = 0;
            // Only the position counts: a cell used by both levels is shared even when the tiles
            // in it differ.
            for (const auto& [cell, tile] : one) both += other.count(cell) > 0;
            const auto smaller = std::min(one.size(), other.size());
            // At most a quarter of the smaller level's cells may be shared. If it has 400 cells,
            // 100 in common still pass and 101 fail.
            EXPECT_LE(both * 4, static_cast<int>(smaller))
                << LevelName(a) << " and " << LevelName(b) << " share " << both << " of " << smaller
                << " cells";
            const std::set<int> floorsA = FloorRows(one), floorsB = FloorRows(other);
            // Two levels without any long floor would both give an empty set and fail here as
            // equal.
            EXPECT_NE(floorsA, floorsB) << LevelName(a) << " and " << LevelName(b)
                                        << " have their long floors on the same rows";
            std::vector<int> shared;
            // The intersection needs sorted input, which std::set provides.
            std::set_intersection(floorsA.begin(), floorsA.end(), floorsB.begin(), floorsB.end(),
                                  std::back_inserter(shared));
            const auto fewer = std::min(floorsA.size(), floorsB.size());
            // Measured against the level with fewer long floors: rows {40, 60, 80} and {60, 90}
            // share one of two, which adds 0.5. A level with no long floor adds nothing, which
            // also avoids dividing by zero.
            floorShares +=
                fewer == 0 ? 0.0 : static_cast<double>(shared.size()) / static_cast<double>(fewer);
            ++pairs;
        }
    }
    // Ten levels make 45 pairs, so the sum has to stay below 15. Single pairs may be more alike
    // than a third.
    EXPECT_LT(floorShares / pairs, 1.0 / 3) << "the levels' long floors are on the same rows";
}

TEST(BuiltLevels, EnemiesStayInTheWorld) {
    // Each level is shown for 3000 frames, F10 moving on to the next, with nobody at the keys.
    const test::TempDir dir;
    for (const char* name : {"zanto.dat", "zanto.fnt"}) dir.copy_data(name);
    for (int n = 0; n < 10; ++n) dir.copy_data(LevelName(n));
    std::string keys;
    // F10 goes down at 3300, 6600 and so on up to 29700, which splits the 33000 frames asked for
    // below into ten equal stretches. Changing one of these numbers means changing the other.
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
    // This run is cut off by --frames and expects 124; the full replay, which has no such limit,
    // expects 0.
    EXPECT_EQ(result.exit_code, 124) << result.err;
    std::set<int> levels;
    for (const std::string& line : test::lines(test::read_text(dir / "trace.txt"))) {
        int level = 0;
        // The starred field is read but not stored, so a good line gives a result of 1, not 2.
        ASSERT_EQ(std::sscanf(line.c_str(), "retrace=%*d level=%d", &level), 1) << line;
        levels.insert(level);
        const auto at = line.find("enemies=");
        ASSERT_NE(at, std::string::npos);
        // Skips the 8 characters of "enemies=" and splits the rest at semicolons into x,y pairs.
        // An empty list gives no pairs and passes.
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
    // Shows that the F10 presses reached every level; without this the position checks could pass
    // after seeing only the first ones.
    EXPECT_EQ(levels.size(), 10u);
}

TEST(BuiltLevels, LaterLevelsHoldMoreCoins) {
    // Strictly more each time, so equal counts fail too. Together with the minimum of 5 coins per
    // level, this means at least 14 in level 9.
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
    // and would say nothing about the levels.
    ASSERT_FALSE(hash.empty());
    // The line end is part of the search, so the hash must match up to the end of its line and not
    // just as the start of a longer one.
    EXPECT_NE(replay.find(std::string(levelhash::kHashComment) + hash + "\n"), std::string::npos)
        << "a level changed: regenerate the replay with cmake --build build --target replay";
}

TEST(FullGame, ReplayPressesNoShortcutOrEsc) {
    // Each level's frames, "# levelNN.dat from retrace R, F frames", and its key events.
    struct Part {
        // The part covers first up to but not including first + frames: 100 and 50 mean retraces
        // 100 to 149.
        long first = 0, frames = 0;
        int events = 0;
    };
    std::vector<Part> parts;
    const std::string from = ".dat from retrace ";
    for (const std::string& line : test::lines(Replay())) {
        if (line.rfind("# level", 0) == 0 && line.find(from) != std::string::npos) {
            std::istringstream words(line.substr(line.find(from) + from.size()));
            Part part;
            char comma = 0;
            // The text reads "R, F frames", so the comma has to be taken out between the two
            // numbers.
            words >> part.first >> comma >> part.frames;
            parts.push_back(part);
        }
        if (line.empty() || line[0] == '#') continue;
        const long at = std::stol(line);
        // An event is counted only for parts already read, so the level header lines must come
        // before the key lines. As the end is exclusive, an event on the first retrace of the next
        // level isn't counted for both.
        for (Part& part : parts)
            if (at >= part.first && at < part.first + part.frames) ++part.events;
        std::istringstream words(line);
        std::string when, action, key;
        words >> when >> action >> key;
        EXPECT_TRUE(key == "Left" || key == "Right" || key == "Ctrl" || key == "Alt" ||
                    key == "Enter")
            << line;
    }
    // Ten headers must have been found, or the check for events below would cover fewer levels
    // without saying so.
    ASSERT_EQ(parts.size(), 10u);
    for (std::size_t n = 0; n < parts.size(); ++n) EXPECT_GT(parts[n].events, 0) << "level " << n;
}

// Each level's figures, as levelcheck measured its route and replaymake wrote them in the
// replay's header: "# level03.dat from retrace R, F frames; frames=F jumps=J ...".
std::vector<std::map<std::string, int>> ReplayFigures() {
    std::vector<std::map<std::string, int>> levels;
    for (const std::string& line : test::lines(Replay())) {
        const auto at = line.find(" frames; ");
        if (line.rfind("# level0", 0) != 0 || at == std::string::npos) continue;
        // 9 is the length of " frames; ". From "frames=900 jumps=12" the loop makes two entries,
        // 900 and 12; words without an equals sign are passed over.
        std::istringstream words(line.substr(at + 9));
        std::map<std::string, int> figures;
        for (std::string word; words >> word;) {
            const auto eq = word.find('=');
            if (eq != std::string::npos)
                figures[word.substr(0, eq)] = std::stoi(word.substr(eq + 1));
        }
        levels.push_back(figures);
    }
    return levels;
}

TEST(FullGame, DifficultyRisesFromTheFirstLevelToTheLast) {
    const auto levels = ReplayFigures();
    ASSERT_EQ(levels.size(), 10u);
    for (const char* figure : {"frames", "jumps"}) {
        // The figures are read with at(), so a name missing from the replay's header throws and
        // fails the test where operator[] would have supplied a zero.
        EXPECT_GE(levels[9].at(figure), 2 * levels[0].at(figure)) << figure;
    }
    // A dip is a rest; more than two of them and the game no longer climbs.
    for (const char* figure : {"frames", "jumps", "deadly-gaps"}) {
        // Counts the levels whose figure is below that of the level just before. The run 10, 14,
        // 12, 12, 15 has one dip, as an equal figure is none.
        int dips = 0;
        for (std::size_t n = 1; n < levels.size(); ++n)
            dips += levels[n].at(figure) < levels[n - 1].at(figure);
        EXPECT_LE(dips, 2) << figure;
    }
}

// One line of the game's trace, with the fields in the order in which the full-game test scans
// them.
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
    // The whole game is played in this one run, so it gets a time limit of its own.
    options.timeout_s = 600;
    const auto result = test::run(
        test::program("zanto"),
        {"--headless", "-S", "--keys", "full-game.keys", "--trace", "trace.txt"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("Zanto v3.50\n"), std::string::npos) << result.err;

    std::vector<TraceLine> trace;
    for (const std::string& line : test::lines(test::read_text(dir / "trace.txt"))) {
        TraceLine t;
        // All eight fields must be read, so a change in the trace's wording or order fails here
        // and doesn't leave zeros behind.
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
    // Starts below any real count, so that a first line with 0 coins is still recorded.
    mostCoins.fill(-1);
    int level = 0;
    for (const TraceLine& t : trace) {
        // The level may stay or rise by one, but not fall back or skip. With the check for 9 after
        // the loop, this proves the order of play.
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
        // The game's own total must agree with the coins counted in the file. For 20 coins, the
        // next check then wants 19 as the most seen.
        EXPECT_EQ(totals[static_cast<std::size_t>(n)], Coins(Decode(n))) << LevelName(n);
        EXPECT_EQ(mostCoins[static_cast<std::size_t>(n)], totals[static_cast<std::size_t>(n)] - 1)
            << LevelName(n);
    }
}

}  // namespace
