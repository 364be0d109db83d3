// The level source parser of tools/protolevel: bytes of "level.da1" and its error messages.
#include "protolevel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Errors = std::vector<std::string>;

// On an error it records a failure with the first message and returns no bytes, so the calling
// test keeps running. A caller that indexes the result must therefore check its size with an
// ASSERT first.
Bytes Parsed(const std::string& text) {
    auto result = protolevel::ParseProtoLevel(text, "level.txt");
    if (auto* errors = std::get_if<Errors>(&result)) {
        ADD_FAILURE() << "unexpected errors, first: " << errors->front();
        return {};
    }
    return std::get<Bytes>(result);
}

// The counterpart of Parsed: an accepted source is the failure here and gives an empty list, which
// callers must rule out before they use front() or an index.
Errors Refused(const std::string& text) {
    auto result = protolevel::ParseProtoLevel(text, "level.txt");
    if (std::holds_alternative<Bytes>(result)) {
        ADD_FAILURE() << "the source was accepted";
        return {};
    }
    return std::get<Errors>(result);
}

// The legend may give '#' as a tile character, and the start cell is written as a record like a
// tile's, with 255 in place of the tile number.
TEST(ProtoLevelSource, RecordsComeRowByRowWithTheHeaderFirst) {
    const Bytes bytes = Parsed(
        "background 1\n"
        "tile # 4\n"
        "tile o 20\n"
        "start @\n"
        "map\n"
        ".@o\n"
        "##\n");
    // After the four header bytes each record is column, row, value. Row 0, ".@o", gives (1, 0,
    // 255) and (2, 0, 20); row 1, "##", gives (0, 1, 4) and (1, 1, 4). The dot gives no record.
    const Bytes expected = {4, 0, 0,   1,  // count 4, ignored byte, background kind 1
                            1, 0, 255, 2, 0, 20, 0, 1, 4, 1, 1, 4};
    EXPECT_EQ(bytes, expected);
}

// The origin is added to each cell's place in the map: "x.x" lands on columns 97 and 99 of row 98,
// the dot still taking up a column, and "x" on (97, 99). This reaches the last column and the last
// row without leaving the world.
TEST(ProtoLevelSource, OriginMovesTheMapInTheWorld) {
    const Bytes bytes = Parsed("origin 97 98\ntile x 7\nmap\nx.x\nx\n");
    const Bytes expected = {3, 0, 0, 0, 97, 98, 7, 99, 98, 7, 97, 99, 7};
    EXPECT_EQ(bytes, expected);
}

// Neither a tile nor a start is required. The background is 0 when no line sets it, and the "map"
// line may end the text without a newline.
TEST(ProtoLevelSource, AnEmptyMapIsTheFourHeaderBytes) {
    EXPECT_EQ(Parsed("# nothing placed\n\nmap\n"), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Parsed("background 255\nmap"), (Bytes{0, 0, 0, 255}));
}

// A CR left on the line would make the row "a" followed by a character that is not in the legend.
TEST(ProtoLevelSource, WindowsLineEndsAreAccepted) {
    EXPECT_EQ(Parsed("tile a 1\r\nmap\r\na\r\n"), (Bytes{1, 0, 0, 0, 0, 0, 1}));
}

// The count needs both of its bytes here: 10000 is 16 + 39 * 256, low byte first.
TEST(ProtoLevelSource, AFullWorldFitsTheCount) {
    std::string text = "tile x 5\nmap\n";
    for (int row = 0; row < 100; ++row) text += std::string(100, 'x') + "\n";
    const Bytes bytes = Parsed(text);
    ASSERT_EQ(bytes.size(), 4u + 3u * 10000u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 10000);
    // The last record begins three bytes before the end, with its column and then its row; both
    // are 99, the far corner of the world.
    EXPECT_EQ(bytes[bytes.size() - 3], 99);
    EXPECT_EQ(bytes[bytes.size() - 2], 99);
}

struct BadSource {
    std::string text;
    std::string message;  // the whole first message
};

class ProtoLevelSourceErrors : public testing::TestWithParam<BadSource> {};

// Only the first message is compared, so a source in the table may cause further errors without
// failing its test.
TEST_P(ProtoLevelSourceErrors, NameTheFileAndLine) {
    const Errors errors = Refused(GetParam().text);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), GetParam().message);
}

// Map columns count from 1 in these messages, so the 'z' of "..z" is at column 3. Blank lines
// after "map" are rows: with the origin on row 99 the empty line takes that row, and the x below
// it falls on row 100, outside the world.
INSTANTIATE_TEST_SUITE_P(
    Table, ProtoLevelSourceErrors,
    testing::Values(
        BadSource{"", "level.txt:1: no 'map' line"},
        BadSource{"tile x 1\n", "level.txt:1: no 'map' line"},
        BadSource{"colour 3\nmap\n", "level.txt:1: unknown word 'colour'"},
        BadSource{"\nbackground\nmap\n", "level.txt:2: wrong number of values for 'background'"},
        BadSource{"background 256\nmap\n", "level.txt:1: background kind '256' is not 0..255"},
        BadSource{"background -1\nmap\n", "level.txt:1: background kind '-1' is not 0..255"},
        BadSource{"background 0\nbackground 1\nmap\n", "level.txt:2: 'background' given twice"},
        BadSource{"origin 100 0\nmap\n", "level.txt:1: origin is not a cell of 0..99, 0..99"},
        BadSource{"origin 0 0\norigin 1 1\nmap\n", "level.txt:2: 'origin' given twice"},
        BadSource{"tile x 30\nmap\n",
                  "level.txt:1: tile number '30' is not 0..29 (30..37 are the hero's frames)"},
        BadSource{"tile x 38\nmap\n",
                  "level.txt:1: tile number '38' is not 0..29 (30..37 are the hero's frames)"},
        BadSource{"tile x 5z\nmap\n",
                  "level.txt:1: tile number '5z' is not 0..29 (30..37 are the hero's frames)"},
        BadSource{"tile xy 5\nmap\n",
                  "level.txt:1: 'xy' is not a single map character other than '.'"},
        BadSource{"tile . 5\nmap\n",
                  "level.txt:1: '.' is not a single map character other than '.'"},
        BadSource{"tile x 5\ntile x 6\nmap\n", "level.txt:2: 'x' is already in the legend"},
        BadSource{"start x\ntile x 6\nmap\n", "level.txt:2: 'x' is already in the legend"},
        BadSource{"start a\nstart b\nmap\n", "level.txt:2: a second start character"},
        BadSource{"map\n..z\n", "level.txt:2: 'z' at map column 3 is not in the legend"},
        BadSource{"start @\nmap\n@\n.@\n",
                  "level.txt:4: a second start cell (the first is on line 3)"},
        BadSource{"tile x 1\nmap\n" + std::string(100, '.') + "x\n",
                  "level.txt:3: 'x' at map column 101 lies outside the world's 100 x 100 cells"},
        BadSource{"origin 0 99\ntile x 1\nmap\n\nx\n",
                  "level.txt:5: 'x' at map column 1 lies outside the world's 100 x 100 cells"}));

// A bad legend line does not stop the parser from reading the map. The tile number 40 is the first
// error, and the two unknown characters follow in line order.
TEST(ProtoLevelSource, EveryErrorIsReported) {
    const Errors errors = Refused("tile x 40\nmap\nq\nw\n");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], "level.txt:3: 'q' at map column 1 is not in the legend");
    EXPECT_EQ(errors[2], "level.txt:4: 'w' at map column 1 is not in the legend");
}

// The exit code tells the cases apart: 0 for a level written, 1 for a source with errors, 2 for an
// input file that does not exist or a missing argument.
TEST(ProtoLevelTool, WritesTheLevelAndRefusesABadSource) {
    test::TempDir dir;
    test::write_text(dir / "good.txt", "tile x 1\nmap\nx\n");
    test::write_text(dir / "bad.txt", "tile x 1\nmap\ny\n");
    test::RunOptions options;
    // The file names below are relative, so they resolve only because the tool runs in the
    // temporary directory.
    options.cwd = dir.path();
    const auto good = test::run(test::program("protolevel"), {"good.txt", "level.da1"}, options);
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_EQ(test::read_bytes(dir / "level.da1"), (Bytes{1, 0, 0, 0, 0, 0, 1}));

    // The output name is that of the good run on purpose: the level written there must still hold
    // its seven bytes after the refusal.
    const auto bad = test::run(test::program("protolevel"), {"bad.txt", "level.da1"}, options);
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.err, "bad.txt:3: 'y' at map column 1 is not in the legend\n");
    EXPECT_EQ(test::read_bytes(dir / "level.da1"), (Bytes{1, 0, 0, 0, 0, 0, 1}));

    const auto missing = test::run(test::program("protolevel"), {"none.txt", "level.da1"}, options);
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_EQ(test::run(test::program("protolevel"), {"good.txt"}, options).exit_code, 2);
}

// Ten full rows are 1000 cells, so the level needs 4 + 3 * 1000 bytes, three times what the limit
// lets the tool write.
TEST(ProtoLevelTool, AFailedWriteKeepsTheOldLevel) {
    test::TempDir dir;
    std::string text = "tile x 1\nmap\n";
    for (int row = 0; row < 10; ++row) text += std::string(100, 'x') + "\n";
    test::write_text(dir / "big.txt", text);
    test::write_bytes(dir / "level.da1", {0, 0, 0, 0});
    test::RunOptions options;
    options.cwd = dir.path();
    options.file_size_limit = 1000;  // the level is 3004 bytes
    const auto result = test::run(test::program("protolevel"), {"big.txt", "level.da1"}, options);
    // A failed write gives 2, like a missing input file, and not the 1 of a malformed source.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
    // The four old bytes must survive whole, and no temporary file may stay behind in the
    // directory.
    EXPECT_EQ(test::read_bytes(dir / "level.da1"), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{});
}

TEST(ProtoLevelSource, TheCommittedLevelHasAStartCoinsAndBars) {
    // Binary mode hands the parser the file's line ends as they are stored.
    std::ifstream in(ZANTO_PROTO_LEVEL_SOURCE, std::ios::binary);
    ASSERT_TRUE(in) << ZANTO_PROTO_LEVEL_SOURCE;
    // The parentheses around the first iterator keep this from being read as the declaration of a
    // function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes bytes = Parsed(text);
    // Parsed returns no bytes on an error, so this check must come before the header is indexed.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[3], 0);  // the bars
    int starts = 0, coins = 0;
    // Steps over the four header bytes, then from record to record. The value is the third byte of
    // each, and the condition on i + 2 keeps that read inside the data.
    for (std::size_t i = 4; i + 2 < bytes.size(); i += 3) {
        starts += bytes[i + 2] == 255 ? 1 : 0;
        coins += bytes[i + 2] == 20 ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(coins, 17);
}

}  // namespace
