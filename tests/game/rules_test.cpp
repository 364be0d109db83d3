// Unit tests of the camera's dead zone, the status texts, level names and the switches' case.
#include <gtest/gtest.h>

#include "game/level.h"
#include "game/params.h"
#include "game/render.h"
#include "game/startup.h"

namespace {

// One call of FollowAxis on one axis. The table's results follow one rule: a hero nearer than low
// to the camera's edge pulls it to hero - low, one farther than high pulls it to hero - high, and
// one in between leaves it still.
struct AxisCase {
    int camera, hero, low, high, max, expected;
};

class CameraAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(CameraAxis, KeepsTheHeroInsideTheMargins) {
    const AxisCase& c = GetParam();
    // The table holds plain ints so that the literals and the kCameraMax constants mix freely. The
    // first two are narrowed to the 16-bit positions here, so a row must stay within
    // -32768..32767.
    EXPECT_EQ(FollowAxis(static_cast<std::int16_t>(c.camera), static_cast<std::int16_t>(c.hero),
                         c.low, c.high, c.max),
              c.expected);
}

// Both ends of the dead zone and of the map are covered. Hero 1980 asks for 1980 - 200 = 1780 and
// is held at 1680, while hero 50 asks for -50 and is held at 0. From camera 100, hero 199 is one
// pixel too near and gives 99. In the last row the distance, 32868, no longer fits 16 bits, and
// the camera must still end at 0.
INSTANTIATE_TEST_SUITE_P(Margins, CameraAxis,
                         ::testing::Values(AxisCase{0, 50, 100, 200, kCameraMaxX, 0},
                                           AxisCase{500, 50, 100, 200, kCameraMaxX, 0},
                                           AxisCase{0, 1980, 100, 200, kCameraMaxX, 1680},
                                           AxisCase{0, 300, 100, 200, kCameraMaxX, 100},
                                           AxisCase{0, 150, 100, 200, kCameraMaxX, 0},
                                           AxisCase{100, 250, 100, 200, kCameraMaxX, 100},
                                           AxisCase{100, 199, 100, 200, kCameraMaxX, 99},
                                           AxisCase{100, 301, 100, 200, kCameraMaxX, 101},
                                           AxisCase{0, 1380, 80, 120, kCameraMaxY, 1200},
                                           AxisCase{1200, 1428, 80, 120, kCameraMaxY, 1200},
                                           AxisCase{0, 266, 80, 120, kCameraMaxY, 146},
                                           AxisCase{300, 266, 80, 120, kCameraMaxY, 186},
                                           AxisCase{0, 0, 80, 120, kCameraMaxY, 0},
                                           AxisCase{-32768, 100, 100, 200, kCameraMaxX, 0}));

TEST(StatusTexts, LivesAndCoins) {
    EXPECT_EQ(LivesText(5), "Lives 5");
    EXPECT_EQ(LivesText(0), "Lives 0");
    EXPECT_EQ(CoinsText(3, 17), "3/17");
    EXPECT_EQ(CoinsText(0, 0), "0/0");
}

// The number is padded to two digits but not cut to two: 9 gives "09", while 123 keeps all three.
TEST(LevelNames, AtLeastTwoDigits) {
    EXPECT_EQ(LevelFileName(0), "level00.dat");
    EXPECT_EQ(LevelFileName(9), "level09.dat");
    EXPECT_EQ(LevelFileName(10), "level10.dat");
    EXPECT_EQ(LevelFileName(123), "level123.dat");
}

// The odd characters are the ASCII neighbours of the letter ranges: '@' before 'A', '`' before 'a'
// and '{' after 'z'. A range test off by one would change one of them.
TEST(Switches, UpperCaseChangesLettersOnly) {
    EXPECT_EQ(UpperCase("-groveMilks"), "-GROVEMILKS");
    EXPECT_EQ(UpperCase("-s"), "-S");
    EXPECT_EQ(UpperCase("a-z{}@`0"), "A-Z{}@`0");
    EXPECT_EQ(UpperCase("\xe4\xf6"), "\xe4\xf6");
    // A text of 300 letters comes back cut to 255, so a switch longer than that is compared by its
    // first 255 characters.
    EXPECT_EQ(UpperCase(std::string(300, 'q')), std::string(255, 'Q'));
}

}  // namespace
