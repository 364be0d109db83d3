// The level source parser: what it reads, and every malformed source refused with its line.
#include "levelsource.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using levelsource::LevelMap;
using levelsource::ParseLevelSource;

// A legend, "map" on line 4, and 100 rows of 100 cells with the given rows on top.
std::string Source(const std::vector<std::string>& topRows,
                   std::string legend = "tile # 25 grass top\nenemy G 0\nstart @\n") {
    std::string text = legend + "map\n";
    for (int r = 0; r < 100; ++r) {
        // Given rows go in exactly as passed, with no padding, so a row of the wrong width reaches
        // the parser unchanged. The rows after them are 100 dots each, and entries past the
        // hundredth are dropped.
        std::string row = r < static_cast<int>(topRows.size()) ? topRows[static_cast<size_t>(r)]
                                                               : std::string(100, '.');
        text += row + "\n";
    }
    return text;
}

// Pads to the 100 cells a grid row must have. The start may hold at most 100 characters: the
// subtraction is unsigned and would wrap for a longer one, which is why the long row in the table
// below is built by hand.
std::string Row(const std::string& start) {
    return start + std::string(100 - start.size(), '.');
}

// An accepted source gives "(parsed)", which equals none of the expected messages, so a source
// that should have been refused shows up as a plain mismatch.
std::string ErrorOf(const std::string& text) {
    auto result = ParseLevelSource(text, "t.txt");
    if (auto* error = std::get_if<std::string>(&result)) return *error;
    return "(parsed)";
}

// ADD_FAILURE records the parser's message but does not return. With an error in the variant,
// std::get then throws std::bad_variant_access, so no test goes on with an invented map.
LevelMap MapOf(const std::string& text) {
    auto result = ParseLevelSource(text, "t.txt");
    if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
    return std::get<LevelMap>(result);
}

// A cell's index is column * 100 + row. In ".#G" on row 1 the '#' is in column 1, index 101, and
// the 'G' in column 2, index 201.
TEST(LevelSource, ReadsCellsColumnByColumnWithEnemyMarkersAndStart) {
    const LevelMap map = MapOf(Source({Row("@"), Row(".#G"), Row("##")}));
    EXPECT_EQ(map.startColumn, 0);
    EXPECT_EQ(map.startRow, 0);
    EXPECT_EQ(map.cells[0 * 100 + 0], 255);  // the start cell holds nothing
    EXPECT_EQ(map.cells[1 * 100 + 1], 25);
    EXPECT_EQ(map.cells[2 * 100 + 1], 61);  // enemy kind 0 is the editor's marker 61
    EXPECT_EQ(map.cells[0 * 100 + 2], 25);
    EXPECT_EQ(map.cells[1 * 100 + 2], 25);
    EXPECT_EQ(map.cells[99 * 100 + 99], 255);
}

// The four markers are not evenly spaced, so each kind is checked by itself. The letters stand in
// columns 1 to 4 of row 0, which gives the indices 100, 200, 300 and 400.
TEST(LevelSource, EnemyKindsBecomeTheEditorsMarkers) {
    const LevelMap map =
        MapOf(Source({Row("@abcd")}, "enemy a 0\nenemy b 1\nenemy c 2\nenemy d 3\nstart @\n"));
    EXPECT_EQ(map.cells[1 * 100], 61);
    EXPECT_EQ(map.cells[2 * 100], 70);
    EXPECT_EQ(map.cells[3 * 100], 72);
    EXPECT_EQ(map.cells[4 * 100], 76);
}

// The kinds -1 and 4 lie just outside the valid range 0..3 on either side; 3 is the last valid
// one.
TEST(LevelSource, EnemyMarkerOfAnUnknownKindIsAnEmptyCell) {
    EXPECT_EQ(levelsource::EnemyMarker(-1), 255);
    EXPECT_EQ(levelsource::EnemyMarker(4), 255);
    EXPECT_EQ(levelsource::EnemyMarker(3), 76);
}

// The words after a tile number or a start character are free text, and blank lines may stand in
// the legend and after the grid.
TEST(LevelSource, AcceptsCommentsBlankLinesDescriptionsAndCrLf) {
    std::string text =
        Source({Row("....@"), Row("#")}, "# a level\n\ntile # 25 grass, top\nstart @ hero\n");
    std::string crlf;
    // Every line end becomes CR LF, so a blank line reaches the parser as a lone CR and each grid
    // row as 100 cells plus a CR that must not count as a cell.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // One blank line with CR LF and one with LF alone follow the grid. Only text there is refused,
    // as the last case of the table shows.
    const LevelMap map = MapOf(crlf + "\r\n\n");
    EXPECT_EQ(map.startColumn, 4);
    EXPECT_EQ(map.cells[0 * 100 + 1], 25);
}

// A '#' opens a comment at the start of a legend line, but as the second word it is the character
// being defined. Tile 0 is a real tile and must stay distinct from 255, the empty cell.
TEST(LevelSource, LegendMayUseTheHashCharacter) {
    const LevelMap map = MapOf(Source({Row("@#")}, "tile # 0 plank\nstart @\n"));
    EXPECT_EQ(map.cells[1 * 100], 0);
}

// One row of the table: a label that becomes part of the test's name, the source, and the whole
// error message expected for it.
struct Malformed {
    const char* what;
    std::string text;
    std::string error;
};

class LevelSourceRefuses : public testing::TestWithParam<Malformed> {};

// The comparison is exact, so a change to the wording, the line number or the quoting of a message
// needs the same change in the table.
TEST_P(LevelSourceRefuses, WithFileLineAndReason) {
    EXPECT_EQ(ErrorOf(GetParam().text), GetParam().error);
}

const std::string kLegend = "tile # 25\nstart @\n";

INSTANTIATE_TEST_SUITE_P(
    Table, LevelSourceRefuses,
    testing::Values(
        Malformed{"empty", "", "t.txt:1: no grid: the line \"map\" is missing"},
        Malformed{"no map", "tile # 25\nstart @\n",
                  "t.txt:3: no grid: the line \"map\" is missing"},
        Malformed{"unknown word", "tiles # 25\n",
                  "t.txt:1: expected tile, enemy, start or map, found \"tiles\""},
        Malformed{"tile alone", "tile\n", "t.txt:1: tile needs a character and a number"},
        Malformed{"enemy without kind", "enemy G\n",
                  "t.txt:1: enemy needs a character and a number"},
        Malformed{"start alone", "start\n", "t.txt:1: start needs a character"},
        Malformed{"tile 100", "tile # 100\n", "t.txt:1: tile number must be 0..99, not \"100\""},
        Malformed{"tile word", "tile # x\n", "t.txt:1: tile number must be 0..99, not \"x\""},
        Malformed{"negative tile", "tile # -5\n", "t.txt:1: tile number must be 0..99, not \"-5\""},
        Malformed{"signed tile", "tile # +5\n", "t.txt:1: tile number must be 0..99, not \"+5\""},
        Malformed{"long number", "tile # 0025\n",
                  "t.txt:1: tile number must be 0..99, not \"0025\""},
        Malformed{"enemy marker as tile", "tile # 61\n",
                  "t.txt:1: tile 61 is an enemy marker: use an enemy line"},
        Malformed{"last enemy marker", "tile # 78\n",
                  "t.txt:1: tile 78 is an enemy marker: use an enemy line"},
        Malformed{"enemy kind 4", "enemy G 4\n", "t.txt:1: enemy kind must be 0..3, not \"4\""},
        Malformed{
            "dot in legend", "tile . 25\n",
            "t.txt:1: \".\" cannot stand for a cell: use one printable character other than '.'"},
        Malformed{
            "two characters", "tile ab 25\n",
            "t.txt:1: \"ab\" cannot stand for a cell: use one printable character other than '.'"},
        Malformed{"control character", "tile \x01 25\n",
                  "t.txt:1: \"'\\x01'\" cannot stand for a cell: use one printable character other "
                  "than '.'"},
        Malformed{"character twice", "tile # 25\nenemy # 0\n",
                  "t.txt:2: '#' already stands for tile 25"},
        Malformed{"start character reused", "start @\ntile @ 25\n",
                  "t.txt:2: '@' already stands for the start"},
        Malformed{"second start character", "start @\nstart *\n",
                  "t.txt:2: a second start character"},
        Malformed{"words after map", kLegend + "map 100\n", "t.txt:3: nothing may follow \"map\""},
        Malformed{"no start in legend", "tile # 25\nmap\n",
                  "t.txt:2: the legend names no start character"},
        Malformed{"short row", kLegend + "map\n" + std::string(99, '.') + "\n",
                  "t.txt:4: row 0 has 99 cells, expected 100"},
        Malformed{"long row", kLegend + "map\n" + Row("@") + "\n" + std::string(101, '.') + "\n",
                  "t.txt:5: row 1 has 101 cells, expected 100"},
        Malformed{"too few rows", kLegend + "map\n" + Row("@") + "\n",
                  "t.txt:5: the grid ends after 1 rows, expected 100"},
        Malformed{"unknown character", Source({Row("@.q")}),
                  "t.txt:5: character 'q' at column 2, row 0 is not in the legend"},
        Malformed{"blank inside the grid", Source({Row("@ #")}),
                  "t.txt:5: character '\\x20' at column 1, row 0 is not in the legend"},
        Malformed{"second start", Source({Row("@"), Row(""), Row(".......@")}),
                  "t.txt:7: a second start at column 7, row 2"},
        Malformed{"no start in grid", Source({}), "t.txt:104: the grid has no start '@'"},
        Malformed{"text after grid", Source({Row("@")}) + "\n#\n",
                  "t.txt:106: text after the grid's 100 rows"}),
    [](const testing::TestParamInfo<Malformed>& item) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "tile 100"
        // becomes "tile_100". Names must also be unique: two labels that differ only in
        // punctuation would clash.
        std::string name;
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char may hold.
        for (const char* c = item.param.what; *c != 0; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
