// levelbuild, levelcheck and levelpreview on small crafted levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

// A pen of stone walls 10 rows high around columns 1..11, its floor on row 98, the hero in
// it; extra cells as (column, row, character).
std::string PenLevel(const std::vector<std::tuple<int, int, char>>& extra) {
    std::vector<std::string> rows(100, std::string(100, '.'));
    for (int c = 0; c < 100; ++c)
        rows[98][static_cast<size_t>(c)] = rows[99][static_cast<size_t>(c)] = '#';
    for (int r = 88; r < 98; ++r)
        rows[static_cast<size_t>(r)][0] = rows[static_cast<size_t>(r)][12] = 'X';
    rows[97][2] = '@';
    for (const auto& [c, r, ch] : extra) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = ch;
    std::string text = "tile # 25\ntile X 39\ntile $ 29\nstart @\nmap\n";
    for (const auto& row : rows) text += row + "\n";
    return text;
}

struct Built {
    test::TempDir dir;
    test::RunOptions options;
};

void Build(Built& built, const std::string& source) {
    built.options.cwd = built.dir.path();
    test::write_text(built.dir / "pen.txt", source);
    const auto result =
        test::run(test::program("levelbuild"), {"--headless", "pen.txt", "pen.dat"}, built.options);
    ASSERT_EQ(result.exit_code, 0) << result.err;
}

TEST(LevelBuild, RefusesAMalformedSourceWithItsLineAndWritesNothing) {
    Built built;
    built.options.cwd = built.dir.path();
    test::write_text(built.dir / "bad.txt",
                     "tile # 25\nstart @\nmap\n" + std::string(100, '.') + "\n");
    const auto result =
        test::run(test::program("levelbuild"), {"--headless", "bad.txt", "bad.dat"}, built.options);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("levelbuild: bad.txt:5: the grid ends after 1 rows, expected 100"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(built.dir / "bad.dat"));
}

TEST(LevelBuild, WritesTheEditorsRecordsForTheGrid) {
    Built built;
    Build(built, PenLevel({{5, 97, '$'}}));
    const auto bytes = test::read_bytes(built.dir / "pen.dat");
    // 200 ground cells, 20 wall cells and a coin; no enemies; the start record last.
    ASSERT_EQ(bytes.size(), 8u + 6u * (221u + 1u));
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 221);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 0);
    const std::size_t start = bytes.size() - 6;
    EXPECT_EQ(bytes[start] | bytes[start + 1] << 8, 2 * 20);
    EXPECT_EQ(bytes[start + 2] | bytes[start + 3] << 8, 97 * 14);
    EXPECT_EQ(bytes[start + 4] | bytes[start + 5] << 8, 255);
}

TEST(LevelCheck, FindsInputsThatTakeEveryCoinAndWritesThemAsAKeyScript) {
    Built built;
    // One coin on the floor, one two rows up that needs a jump, one on a block two rows high.
    Build(built,
          PenLevel({{5, 97, '$'}, {8, 95, '$'}, {10, 97, 'X'}, {10, 96, 'X'}, {10, 95, '$'}}));
    const auto result =
        test::run(test::program("levelcheck"), {"--headless", "pen.dat"}, built.options);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("pen.dat: 3 coins in "), std::string::npos) << result.out;

    const auto keys = test::lines(test::read_text(built.dir / "pen.keys"));
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0].rfind("# pen.dat: 3 coins in ", 0), 0u) << keys[0];
    bool jumped = false;
    for (const std::string& line : keys) {
        if (line.empty() || line[0] == '#') continue;
        char action[8] = {}, key[8] = {};
        int frame = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %7s %7s", &frame, action, key), 3) << line;
        jumped = jumped || std::string(key) == "Alt";
    }
    EXPECT_TRUE(jumped);

    // The path ends in the frame of the third coin, and every key is up after it.
    const auto path = test::lines(test::read_text(built.dir / "pen.path"));
    ASSERT_FALSE(path.empty());
    int x = 0, y = 0, coins = 0;
    ASSERT_EQ(std::sscanf(path.back().c_str(), "%d %d %d", &x, &y, &coins), 3);
    EXPECT_EQ(coins, 3);
    ASSERT_EQ(std::sscanf(path[path.size() - 2].c_str(), "%d %d %d", &x, &y, &coins), 3);
    EXPECT_EQ(coins, 2);
}

TEST(LevelCheck, ReportsTheCoinsItCannotReach) {
    Built built;
    Build(built, PenLevel({{5, 97, '$'}, {50, 97, '$'}, {70, 20, '$'}}));
    test::write_text(built.dir / "pen.keys", "# the inputs of an earlier, complete level\n");
    const auto result =
        test::run(test::program("levelcheck"), {"--headless", "pen.dat"}, built.options);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("pen.dat: FAILED, 2 of 3 coins not reached: (50,97) (70,20)"),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(std::filesystem::exists(built.dir / "pen.keys"));
}

TEST(LevelCheck, RefusesALevelWhoseCoinRecordsOutnumberItsCoins) {
    Built built;
    Build(built, PenLevel({{5, 97, '$'}}));
    // A second record for the same coin: the game counts 2 coins of which the map holds 1.
    auto bytes = test::read_bytes(built.dir / "pen.dat");
    const int tiles = bytes[0] | bytes[1] << 8;
    const std::vector<std::uint8_t> coin = {100, 0, 0x4E, 0x05, 29, 0};  // (5 * 20, 97 * 14)
    bytes.insert(bytes.begin() + 8 + 6 * tiles, coin.begin(), coin.end());
    bytes[0] = static_cast<std::uint8_t>((tiles + 1) & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((tiles + 1) >> 8);
    test::write_bytes(built.dir / "pen.dat", bytes);
    const auto result =
        test::run(test::program("levelcheck"), {"--headless", "pen.dat"}, built.options);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("pen.dat: 2 coin records but 1 coin cells"), std::string::npos)
        << result.out;
}

TEST(LevelPreview, DrawsTheWholeLevelAtHalfSizeWithThePath) {
    Built built;
    Build(built, PenLevel({{5, 97, '$'}, {8, 95, '$'}}));
    built.dir.copy_data("zanto.dat");
    ASSERT_EQ(
        test::run(test::program("levelcheck"), {"--headless", "pen.dat"}, built.options).exit_code,
        0);
    const auto result = test::run(test::program("levelpreview"),
                                  {"--headless", "pen.dat", "pen.png", "pen.path"}, built.options);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto png = test::read_png(built.dir / "pen.png");
    ASSERT_EQ(png.width, 1000);
    ASSERT_EQ(png.height, 700);
    const auto colour = [&png](int x, int y) { return png.palette.at(png.at(x, y)); };
    const std::array<std::uint8_t, 3> magenta = {255, 0, 255};
    // The path starts at the middle of the hero's box, near x 40 + 9, y 1358 + 4, halved.
    bool pathAtStart = false;
    for (int y = 678; y <= 684; ++y)
        for (int x = 22; x <= 28; ++x) pathAtStart = pathAtStart || colour(x, y) == magenta;
    EXPECT_TRUE(pathAtStart);
    // The ground at the far right and the sky above are not the path.
    EXPECT_NE(colour(990, 695), magenta);
    EXPECT_NE(colour(500, 100), magenta);
}

// The tools show nothing, so they need neither a display nor --headless: each runs in a
// plain terminal as it does with the option.
TEST(LevelTools, RunWithoutADisplayOrHeadless) {
    Built built;
    built.options.cwd = built.dir.path();
    built.options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    built.dir.copy_data("zanto.dat");
    test::write_text(built.dir / "pen.txt", PenLevel({{5, 97, '$'}}));
    const std::vector<std::vector<std::string>> runs = {
        {"levelbuild", "pen.txt", "pen.dat"},
        {"levelcheck", "pen.dat"},
        {"levelpreview", "pen.dat", "pen.png", "pen.path"},
    };
    for (const auto& run : runs) {
        const std::vector<std::string> args(run.begin() + 1, run.end());
        const auto result = test::run(test::program(run.front()), args, built.options);
        EXPECT_EQ(result.exit_code, 0) << run.front() << ": " << result.err;
    }
    EXPECT_TRUE(std::filesystem::exists(built.dir / "pen.keys"));
    EXPECT_EQ(test::read_png(built.dir / "pen.png").width, 1000);
    // The help says so.
    const auto help = test::run(test::program("levelcheck"), {"--help"}, built.options);
    EXPECT_NE(help.out.find("always runs headless"), std::string::npos) << help.out;
}

}  // namespace
