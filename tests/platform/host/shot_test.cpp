// --shot: the picture and palette of a refresh, written as the count moves past it.
#include <gtest/gtest.h>

#include "e2e.h"

namespace {

using Lines = std::vector<std::string>;

// The DAC entry the probe's pattern gives index i, shown on the 8-bit scale.
std::array<std::uint8_t, 3> pattern_colour(int i) {
    // Copying the top two bits into the low end makes the 6-bit range fill the 8-bit one: 63 gives
    // 252 | 3 = 255, 15 gives 60, and 0 stays 0.
    auto expand = [](int c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); };
    return {expand(i & 63), expand((i >> 2) & 63), expand(63 - (i & 63))};
}

TEST(Shot, HoldsTheScreenAndTheDac) {
    test::TempDir dir;
    auto result = probe::run(dir, {"--shot", "2:a.png", "mode", "19", "pattern", "wait", "5"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    auto image = test::read_png(dir / "a.png");
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    // Both (1, 0) and (0, 1) must give 1, while (256, 3) shows the colour wrapping at a byte: 256
    // ^ 3 is 259, and 259 & 255 is 3.
    for (auto [x, y] :
         {std::pair{0, 0}, {1, 0}, {0, 1}, {319, 199}, {100, 37}, {255, 0}, {256, 3}}) {
        EXPECT_EQ(image.at(x, y), (x ^ y) & 255) << x << "," << y;
    }
    ASSERT_EQ(image.palette.size(), 256u);
    // Entries 63 and 64 lie on either side of the point where red falls from 63 back to 0 and blue
    // jumps from 0 to 63.
    for (int i : {0, 1, 63, 64, 100, 255})
        EXPECT_EQ(image.palette[static_cast<std::size_t>(i)], pattern_colour(i)) << i;
    // Literal numbers check the helper too: entry 63 has red 63, green 63 >> 2 = 15 and blue 0,
    // which expand to 255, 60 and 0.
    EXPECT_EQ(image.palette[63], (std::array<std::uint8_t, 3>{255, 60, 0}));
}

TEST(Shot, IsTakenAsTheCountMovesPastItsRefresh) {
    test::TempDir dir;
    // Shot 3 is video memory as the program left it when the count moved on from 3 to 4.
    auto result =
        probe::run(dir, {"--shot", "3:a.png", "--shot", "4:b.png", "mode", "19",   "dac", "1",
                         "63",     "0",       "0",      "wait",    "3",    "poke", "0",   "1",
                         "wait",   "1",       "poke",   "0",       "2",    "wait", "1"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The poke of 1 comes after the count has reached 3, so a picture taken on arrival at refresh
    // 3 would still show 0 here.
    EXPECT_EQ(test::read_png(dir / "a.png").at(0, 0), 1);
    EXPECT_EQ(test::read_png(dir / "b.png").at(0, 0), 2);
    EXPECT_EQ(test::read_png(dir / "b.png").palette[1], (std::array<std::uint8_t, 3>{255, 0, 0}));
}

// In both runs the count stops on the shot's own refresh and never moves past it, so the end of
// the run has to write the picture, whether the program finishes or the frame limit cuts it off
// with 124.
TEST(Shot, IsTakenWhenTheProgramEndsAtItsRefresh) {
    test::TempDir dir;
    auto ending =
        probe::run(dir, {"--shot", "2:end.png", "mode", "19", "poke", "5", "9", "wait", "2"});
    EXPECT_EQ(ending.exit_code, 0);
    EXPECT_EQ(test::read_png(dir / "end.png").at(5, 0), 9);
    auto limit = probe::run(dir, {"--shot", "4:limit.png", "--frames", "4", "mode", "19", "poke",
                                  "6", "7", "wait", "10"});
    EXPECT_EQ(limit.exit_code, 124);
    EXPECT_EQ(test::read_png(dir / "limit.png").at(6, 0), 7);
}

TEST(Shot, NeverReachedWritesNothingAndSaysSo) {
    test::TempDir dir;
    auto result = probe::run(dir, {"--shot", "50:late.png", "mode", "19", "wait", "3"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
    EXPECT_EQ(
        probe::messages(result),
        (Lines{
            "platform-probe: shot 50 (late.png) never reached: the program ended at refresh 3"}));
}

// Shot 1 falls before the first mode set and shot 5 after the return to mode 3 at count 4, so both
// the starting mode and a later one are covered. The exit code stays 0.
TEST(Shot, InTextModeWritesNothingAndSaysSo) {
    test::TempDir dir;
    auto result = probe::run(dir, {"--shot", "1:text.png", "--shot", "5:back.png", "wait", "2",
                                   "mode", "19", "wait", "2", "mode", "3", "wait", "2"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "text.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "back.png"));
    EXPECT_EQ(probe::messages(result),
              (Lines{"platform-probe: shot 1 (text.png) falls in text mode: not written",
                     "platform-probe: shot 5 (back.png) falls in text mode: not written"}));
}

TEST(Shot, ModeSetClearsVideoMemory) {
    test::TempDir dir;
    auto result =
        probe::run(dir, {"--shot", "1:a.png", "mode", "19", "pattern", "mode", "19", "wait", "2"});
    EXPECT_EQ(result.exit_code, 0);
    auto image = test::read_png(dir / "a.png");
    // The pattern puts 1 at this pixel and 248 at the last one, so a zero in both can only come
    // from the second mode set. Pixel (0, 0) would prove nothing, as the pattern leaves it 0.
    EXPECT_EQ(image.at(1, 0), 0);
    EXPECT_EQ(image.at(319, 199), 0);
}

TEST(Dac, KeepsSixBitsPerComponent) {
    test::TempDir dir;
    // The high bits are dropped, not clamped: 255 & 63 is 63, but 64 & 63 is 0. Entry 8 shows that
    // the write leaves its neighbour alone.
    auto result = probe::run(dir, {"dac", "7", "255", "64", "3", "readdac", "7", "readdac", "8"});
    EXPECT_EQ(probe::reports(result), (Lines{"dac 63 0 3", "dac 0 0 0"}));
}

TEST(Dac, EntryIndicesStayWithinTheTable) {
    test::TempDir dir;
    auto result = probe::run(dir, {"dac", "255", "1", "2", "3", "dac", "0", "4", "5", "6",
                                   "readdac", "255", "readdac", "0", "readdac", "1"});
    EXPECT_EQ(probe::reports(result), (Lines{"dac 1 2 3", "dac 4 5 6", "dac 0 0 0"}));
}

// Offsets run along the rows, y * 320 + x, so 63999 is 199 * 320 + 319. Shot 0 is taken when the
// only wait moves the count from 0 to 1.
TEST(Shot, LastByteOfVideoMemoryIsTheLastPixel) {
    test::TempDir dir;
    auto result = probe::run(dir, {"--shot", "0:a.png", "mode", "19", "poke", "63999", "8", "poke",
                                   "0", "9", "wait", "1"});
    EXPECT_EQ(result.exit_code, 0);
    auto image = test::read_png(dir / "a.png");
    EXPECT_EQ(image.at(319, 199), 8);
    EXPECT_EQ(image.at(0, 0), 9);
    EXPECT_EQ(image.at(318, 199), 0);
}

// A mode set that took effect would clear the poked 4 or leave nothing to write, so finding it in
// the picture shows that mode 18 changed neither memory nor mode.
TEST(Dac, OtherModeNumbersAreIgnored) {
    test::TempDir dir;
    auto result = probe::run(
        dir, {"--shot", "1:a.png", "mode", "19", "poke", "0", "4", "mode", "18", "wait", "2"});
    EXPECT_EQ(test::read_png(dir / "a.png").at(0, 0), 4);
}

}  // namespace
