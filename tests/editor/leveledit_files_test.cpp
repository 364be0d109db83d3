// leveledit end to end: what it reads from a level file and the exact bytes it writes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "leveledit_fixture.h"

namespace {

using editor_test::Script;
using editor_test::Words;
using editor_test::Workspace;

// Starts the editor on name holding input, types the keys and Esc, and returns the file.
std::vector<std::uint8_t> Edit(const std::vector<std::uint8_t>& input, Script script,
                               const std::string& name = "level03.dat") {
    Workspace dir;
    dir.Write(name, input);
    const auto result = dir.Run(script.Key("Esc"), {name});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return dir.Read(name);
}

// Level files below are laid out a record to a line.
// clang-format off
const std::vector<std::uint8_t> kEmptyLevel = Words({0, 0, 0, 0, 0, 0, 255});

TEST(LevelEditSave, RewritesRecordsInColumnOrderWithFreshCounts) {
    const auto input = Words({4, 3, 5, 1234,
                              40, 14, 7,    // replaced by the next record for the cell
                              0, 28, 150,   // tiles 100..254 are kept
                              40, 14, 9,
                              20, 0, 29,    // replaced by an enemy
                              60, 0, 1,
                              0, 0, 4,      // kind 4 is dropped
                              20, 0, 3,
                              100, 70, 0});  // the start's marker is not looked at
    EXPECT_EQ(Edit(input, Script()), Words({2, 2, 5, 0,
                                            0, 28, 150,
                                            40, 14, 9,
                                            20, 0, 3,
                                            60, 0, 1,
                                            100, 70, 255}));
}

TEST(LevelEditSave, RoundsPositionsToCellsAndSkipsCellsOutsideTheMap) {
    const auto input = Words({7, 2, 0, 0,
                              25, 15, 3,      // inside cell (1, 1)
                              -5, 3, 4,       // truncated toward zero: cell (0, 0)
                              2000, 0, 5,     // column 100
                              0, 1400, 6,     // row 100
                              -20, 0, 8,      // column -1
                              1980, 1386, 285,  // the low byte: tile 29 in cell (99, 99)
                              0, -14, 10,     // row -1
                              2019, 70, 0,    // enemy in column 100
                              1999, 1399, 2,  // enemy in cell (99, 99), over the tile
                              59, 27, 0});
    EXPECT_EQ(Edit(input, Script()), Words({2, 1, 0, 0,
                                            0, 0, 4,
                                            20, 14, 3,
                                            1980, 1386, 2,
                                            40, 14, 255}));
}

TEST(LevelEditSave, EnemyImagesAreSavedAsTheirKindsAnd77And78AsTiles) {
    const auto input = Words({12, 0, 0, 0,
                              0, 0, 61,   0, 14, 62,  0, 28, 69,   0, 42, 70,
                              0, 56, 71,  0, 70, 72,  0, 84, 73,   0, 98, 74,
                              0, 112, 75, 0, 126, 76, 20, 0, 77,   20, 14, 78,
                              0, 0, 255});
    const auto once = Edit(input, Script());
    EXPECT_EQ(once, Words({2, 10, 0, 0,
                           20, 0, 77,
                           20, 14, 78,
                           0, 0, 0,    0, 14, 0,   0, 28, 0,    0, 42, 1,
                           0, 56, 1,   0, 70, 2,   0, 84, 2,    0, 98, 2,
                           0, 112, 2,  0, 126, 3,
                           0, 0, 255}));
    // Loaded again the kinds become 61, 70, 72 and 76: from here on the bytes stay.
    const auto twice = Edit(once, Script());
    EXPECT_EQ(twice, once);
    EXPECT_EQ(Edit(twice, Script()), once);
}

TEST(LevelEditSave, ReadsEnemiesOfEachKindAndDropsOthers) {
    const auto input = Words({0, 7, 0, 0,
                              0, 0, 0,  20, 0, 1,  40, 0, 2,  60, 0, 3,
                              80, 0, 4, 100, 0, -1, 120, 0, 256,
                              0, 0, 255});
    EXPECT_EQ(Edit(input, Script()), Words({0, 4, 0, 0,
                                            0, 0, 0,  20, 0, 1,  40, 0, 2,  60, 0, 3,
                                            0, 0, 255}));
}

TEST(LevelEditSave, NonPositiveCountsReadNoRecords) {
    EXPECT_EQ(Edit(Words({-1, -32768, 3, 9, 40, 28, 7}), Script()),
              Words({0, 0, 3, 0, 40, 28, 255}));
}

TEST(LevelEditSave, FourthWordIsTheFileNameReadAsANumber) {
    struct Case {
        std::string name;
        int word;
    };
    const Case cases[] = {{"level03.dat", 0}, {"7", 7},   {"  -12", -12},
                          {"70000", 4464},     {"12a", 0}, {"0", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Edit(Words({0, 0, 0, 99, 0, 0, 255}), Script(), c.name),
                  Words({0, 0, 0, c.word, 0, 0, 255}))
            << c.name;
    }
}

TEST(LevelEditSave, EnterPutsTheSelectedTileAndThePanelChoosesIt) {
    Script keys;
    keys.Key("Enter");  // tile 0 at the start
    keys.Key("Tab").Keys("Right", 2).Key("Down").Key("Enter");  // tile 2 * 3 + 1
    keys.Key("Enter");  // the panel keeps the focus: the map is not touched
    keys.Key("Tab").Key("Right").Key("Enter");
    EXPECT_EQ(Edit(Words({0, 0, 0, 0, 40, 28, 0}), keys),
              Words({2, 0, 0, 0, 40, 28, 0, 60, 28, 7, 40, 28, 255}));
}

TEST(LevelEditSave, PanelPlacesEveryEnemyKind) {
    Script keys;
    // Tiles 61, 70, 72 and 76 in turn, each put one cell further right. Tile column 20 lies
    // behind the panel's right edge: the panel pages.
    keys.Key("Tab").Keys("Right", 20).Key("Down").Key("Enter").Key("Tab").Key("Enter");  // 61
    keys.Key("Tab").Keys("Right", 3).Key("Enter").Key("Tab").Key("Right").Key("Enter");   // 70
    keys.Key("Tab").Key("Right").Key("Up").Key("Enter").Key("Tab").Key("Right").Key("Enter");
    keys.Key("Tab").Key("Right").Key("Down").Key("Enter").Key("Tab").Key("Right").Key("Enter");
    EXPECT_EQ(Edit(kEmptyLevel, keys),
              Words({0, 4, 0, 0, 0, 0, 0, 20, 0, 1, 40, 0, 2, 60, 0, 3, 0, 0, 255}));
}

TEST(LevelEditSave, DeleteEmptiesTheMapCursorsCellInEitherFocus) {
    const auto input = Words({4, 0, 0, 0, 0, 0, 5, 20, 0, 6, 40, 0, 7, 60, 0, 8, 0, 0, 255});
    Script keys;
    keys.Key("Delete");
    // Capital S is Delete's code; here the panel has the focus.
    keys.Key("Right").Key("Tab").Shifted("S");
    keys.Key("Tab").Shifted("M").Shifted("M");  // capital M is Right's code
    keys.Key("Delete");
    EXPECT_EQ(Edit(input, keys), Words({1, 0, 0, 0, 40, 0, 7, 0, 0, 255}));
}

TEST(LevelEditSave, DeleteModeEmptiesEveryCellTheCursorPasses) {
    const auto input = Words({4, 0, 0, 0, 0, 0, 5, 20, 0, 6, 40, 0, 7, 60, 0, 8, 0, 0, 255});
    Script keys;
    keys.Key("Right").Key("D").Key("Right").Key("D").Key("Right");
    EXPECT_EQ(Edit(input, keys), Words({2, 0, 0, 0, 0, 0, 5, 60, 0, 8, 0, 0, 255}));
}

TEST(LevelEditSave, FillModePaintsEveryCellTheCursorPasses) {
    Script keys;
    keys.Key("Tab").Key("Right").Key("Down").Key("Enter").Key("Tab");  // tile 4
    keys.Key("F").Keys("Down", 2).Key("Right").Key("F").Key("Right");
    EXPECT_EQ(Edit(kEmptyLevel, keys),
              Words({4, 0, 0, 0, 0, 0, 4, 0, 14, 4, 0, 28, 4, 20, 28, 4, 0, 0, 255}));
}

TEST(LevelEditSave, FillModeAtTheWorldsRightEdgePaintsOnlyColumn99) {
    Script keys;
    keys.Key("F").Keys("Right", 20);
    std::vector<int> expected = {16, 0, 0, 0};
    for (int column = 84; column < 100; ++column) {
        expected.insert(expected.end(), {column * 20, 70, 0});
    }
    expected.insert(expected.end(), {1680, 70, 255});
    EXPECT_EQ(Edit(Words({0, 0, 0, 0, 1680, 70, 255}), keys), Words(expected));
}

TEST(LevelEditSave, StartOutsideTheMapOpensTheViewAtTheWorldsEdge) {
    // The start is kept as read, but the cursor starts inside the map, on cell (0, 0) or
    // (84, 90), and only cells of the map are written.
    Script keys;
    keys.Key("Enter").Key("Left").Key("Enter");
    EXPECT_EQ(Edit(Words({0, 0, 0, 0, -60, -28, 255}), keys),
              Words({1, 0, 0, 0, 0, 0, 0, -60, -28, 255}));
    EXPECT_EQ(Edit(Words({0, 0, 0, 0, 3000, 2000, 255}), Script().Key("Enter")),
              Words({1, 0, 0, 0, 1680, 1260, 0, 3000, 1988, 255}));
}

TEST(LevelEditSave, MMovesTheStartAndKeepsTheTile) {
    const auto input = Words({1, 0, 0, 0, 40, 14, 33, 0, 0, 255});
    Script keys;
    keys.Keys("Right", 2).Key("Down").Key("M");
    EXPECT_EQ(Edit(input, keys), Words({1, 0, 0, 0, 40, 14, 33, 40, 14, 255}));
}

// clang-format on

}  // namespace
