// Background tests: the bar cycle, the tiled and layered grids, the kinds that draw nothing.
#include "display/background.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "display/tilesheet.h"
#include "target.h"

namespace {

// Replaces the global tileSheet with a made-up sheet for each test, so that an expected pixel can
// be worked out from its place in the sheet without any game data.
class Background : public test::TargetTest {
  protected:
    void SetUp() override {
        TargetTest::SetUp();
        sheet_.resize(kGameSheetBytes);
        // Values run from 1 to 240 and are never 0, the value a cleared pixel has. The i / 280
        // term shifts the pattern by one more for each tile of 20 by 14 bytes: byte 0 is 1, byte
        // 280 is 42.
        for (std::size_t i = 0; i < sheet_.size(); ++i)
            sheet_[i] = static_cast<std::uint8_t>((i * 7 + i / 280) % 240 + 1);
        saved_ = tileSheet;
        // The global only views sheet_, so sheet_ must not be resized after this point, and
        // TearDown must restore the old view before the fixture is destroyed.
        tileSheet = sheet_;
    }
    void TearDown() override {
        tileSheet = saved_;
        TargetTest::TearDown();
    }
    // The sheet is one strip 20 bytes wide with 14 rows per tile, so tile n begins at row 14 * n:
    // 87 at 1218, 88 at 1232 and 94 at 1316.
    std::uint8_t Sheet(int row, int column) const {
        return sheet_[static_cast<std::size_t>(row * 20 + column)];
    }

    // Every column of the screen one colour; returns the colour of each column.
    std::vector<int> Bars() const {
        std::vector<int> colours;
        for (int x = 0; x < kScreenWidth; ++x) {
            for (int y = 1; y < kScreenHeight; ++y) {
                // Compares each pixel with row 0 of its column. A mismatch returns an empty list,
                // so the callers' size check stops them before they index into it.
                if (at(x, y) != at(x, 0)) {
                    ADD_FAILURE() << "column " << x << " changes at row " << y;
                    return {};
                }
            }
            colours.push_back(at(x, 0));
        }
        return colours;
    }

    // A copy of the frame, so it can be compared after the next draw has overwritten the target.
    std::vector<std::uint8_t> Screen() const {
        return {pixels_begin(), pixels_begin() + kFrameBytes};
    }

  private:
    const std::uint8_t* pixels_begin() const { return drawTarget->pixels; }
    std::vector<std::uint8_t> sheet_;
    std::span<std::uint8_t> saved_;
};

struct BarsCase {
    int cameraX;
    int first;  // the colour of column 0
};

void PrintTo(const BarsCase& c, std::ostream* os) {
    *os << "cameraX " << c.cameraX;
}

// The bars move one entry for every two camera pixels and repeat after 66. Camera 64 starts at 202
// + 32 = 234, and 66 is back at 202. The last case is the largest 16-bit camera position: 32767 %
// 66 is 31, which gives 217.
const BarsCase kBarsCases[] = {{0, 202},
                               {1, 202},
                               {2, 203},
                               {64, 234},
                               {65, 234},
                               {66, 202},
                               {67, 202},
                               {68, 203},
                               {132, 202},
                               {1000, 202 + (1000 % 66) / 2},
                               {32767, 202 + (32767 % 66) / 2}};

class BarsCycle : public Background, public ::testing::WithParamInterface<BarsCase> {};

TEST_P(BarsCycle, ColumnsRunThroughThe33EntryRamp) {
    DrawBarsBackground(static_cast<std::int16_t>(GetParam().cameraX), 77);
    const auto colours = Bars();
    ASSERT_EQ(colours.size(), 320u);
    int c = GetParam().first;
    for (std::size_t x = 0; x < kScreenWidth; ++x) {
        EXPECT_EQ(colours[x], c) << "column " << x;
        // The ramp holds the 33 entries 202 to 234 and then starts over.
        c = c == 234 ? 202 : c + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, BarsCycle, ::testing::ValuesIn(kBarsCases), [](const auto& item) {
    return "cameraX" + std::to_string(item.param.cameraX);
});

TEST_F(Background, BarsAtCameraZero) {
    // Goes through DrawBackground to show that kind 0 selects the bars, where the cycle test calls
    // them directly.
    DrawBackground(0, 0, 0);
    const auto colours = Bars();
    ASSERT_EQ(colours.size(), 320u);
    EXPECT_EQ(colours[0], 202);
    EXPECT_EQ(colours[16], 218);
    EXPECT_EQ(colours[32], 234);
    EXPECT_EQ(colours[33], 202);
    EXPECT_EQ(colours[319], 202 + 319 % 33);
}

TEST_F(Background, BarsIgnoreCameraY) {
    DrawBarsBackground(10, 0);
    const auto first = Screen();
    DrawBarsBackground(10, 500);
    EXPECT_EQ(Screen(), first);
}

TEST_F(Background, ProtoBarsUseEntries102To134) {
    for (int kind : {0, 1}) {
        // Clears between the kinds, so the second can't pass on bars left by the first.
        ClearTarget(kBackground);
        DrawProtoBackground(4, 9, static_cast<std::uint8_t>(kind));
        const auto colours = Bars();
        ASSERT_EQ(colours.size(), 320u);
        // Camera 4 moves the ramp by two entries, from 102 to 104, so it reaches 134 at column 30
        // and wraps at column 31.
        EXPECT_EQ(colours[0], 104);
        EXPECT_EQ(colours[30], 134);
        EXPECT_EQ(colours[31], 102);
    }
}

TEST_F(Background, ProtoKindsTwoAndAboveDrawNothing) {
    for (int kind : {2, 3, 4, 5, 6, 255}) {
        DrawProtoBackground(0, 0, static_cast<std::uint8_t>(kind));
        // The target isn't cleared between kinds, so the count covers everything drawn since the
        // test began.
        EXPECT_EQ(changed(), 0) << kind;
    }
}

TEST_F(Background, KindsOutsideZeroToTwoDrawNothing) {
    for (int kind : {3, -1, 100}) {
        DrawBackground(0, 0, static_cast<std::int16_t>(kind));
        EXPECT_EQ(changed(), 0) << kind;
    }
}

struct GridCase {
    int cameraX, cameraY;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << "camera " << c.cameraX << "," << c.cameraY;
}

class TiledGrid : public Background, public ::testing::WithParamInterface<GridCase> {};

TEST_P(TiledGrid, Tile94RepeatsAtHalfTheCameraSpeed) {
    const auto [cameraX, cameraY] = GetParam();
    DrawBackground(static_cast<std::int16_t>(cameraX), static_cast<std::int16_t>(cameraY), 1);
    // Half speed means that 40 by 28 camera pixels make up one tile of 20 by 14. Camera 1234, 987
    // gives the offset 17, 3, so the top left pixel comes from column 17, row 1319 of the sheet.
    const int ox = (cameraX % 40) / 2, oy = (cameraY % 28) / 2;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(at(x, y), Sheet(1316 + (y + oy) % 14, (x + ox) % 20)) << x << "," << y;
}

// The cases take the last offset before the wrap on each axis (39 and 27), the wrap itself (40,
// 28) and a position many tiles in.
INSTANTIATE_TEST_SUITE_P(Tiled, TiledGrid,
                         ::testing::Values(GridCase{0, 0}, GridCase{39, 0}, GridCase{0, 27},
                                           GridCase{39, 27}, GridCase{40, 28},
                                           GridCase{1234, 987}));

TEST_F(Background, TiledAtCameraZero) {
    DrawTiledBackground(0, 0);
    // Tiles start at x = 0, 20, ... 300 and y = 0, 14, ... 196; the last row shows 4 rows.
    EXPECT_EQ(at(300, 196), Sheet(1316, 0));
    // Screen row 199 is the fourth row of the tile that begins at 196, hence the 3.
    EXPECT_EQ(at(319, 199), Sheet(1316 + 3, 19));
    EXPECT_EQ(at(20, 14), Sheet(1316, 0));
}

TEST_F(Background, TiledAtCameraX39ShowsTheLastSourceColumnFirst) {
    DrawTiledBackground(39, 0);
    // 39 / 2 rounds down to 19, the tile's last column, so a new tile begins at x = 1.
    EXPECT_EQ(at(0, 0), Sheet(1316, 19));
    EXPECT_EQ(at(1, 0), Sheet(1316, 0));
}

TEST_F(Background, TiledClearsFirst) {
    tileSheet = {};  // no tiles: only the clear shows
    DrawTiledBackground(0, 0);
    for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(pixels()[i], 0) << i;
}

class LayeredGrid : public Background, public ::testing::WithParamInterface<GridCase> {};

TEST_P(LayeredGrid, BlocksEveryFourthCellOverTile87) {
    const auto [cameraX, cameraY] = GetParam();
    DrawBackground(static_cast<std::int16_t>(cameraX), static_cast<std::int16_t>(cameraY), 2);
    const int ox = (cameraX % 160) / 2, oy = (cameraY % 112) / 2;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const int gx = x + ox, gy = y + oy;
            // The pattern repeats every 80 by 56 pixels, four tiles each way, and its block is one
            // tile wide and two high. At camera 159, 111 the offset is 79, 55, so pixel 0, 0 shows
            // tile 87 and pixel 1, 1 is the corner of a block.
            const bool block = gx % 80 < 20 && gy % 56 < 28;
            const std::uint8_t want =
                block ? Sheet(1232 + gy % 56, gx % 80) : Sheet(1218 + gy % 14, gx % 20);
            ASSERT_EQ(at(x, y), want) << x << "," << y;
        }
    }
}

// 2 is the smallest camera step that moves the picture; 161, 113 must look the same as 0, 0, as
// the odd pixel is lost in the halving.
INSTANTIATE_TEST_SUITE_P(Layered, LayeredGrid,
                         ::testing::Values(GridCase{0, 0}, GridCase{2, 0}, GridCase{0, 2},
                                           GridCase{159, 111}, GridCase{158, 110},
                                           GridCase{161, 113}, GridCase{5000, 3000}));

TEST_F(Background, LayeredRepeatsEvery160By112) {
    DrawLayeredBackground(0, 0);
    const auto origin = Screen();
    // Without this clear, a second draw that did nothing would still match.
    ClearTarget(kBackground);
    DrawLayeredBackground(160, 112);
    EXPECT_EQ(Screen(), origin);
}

TEST_F(Background, LayeredBlocksStandWholeAtCameraZero) {
    DrawLayeredBackground(0, 0);
    // These are all the blocks on the screen at camera zero. The last ends at column 259, row 195,
    // so none is cut off.
    for (int bx : {0, 80, 160, 240}) {
        for (int by : {0, 56, 112, 168}) {
            EXPECT_EQ(at(bx, by), Sheet(1232, 0));
            EXPECT_EQ(at(bx + 19, by + 27), Sheet(1259, 19));
        }
    }
    // Between the blocks, tile 87.
    EXPECT_EQ(at(20, 0), Sheet(1218, 0));
    EXPECT_EQ(at(0, 28), Sheet(1218, 0));
}

TEST_F(Background, LayeredCoversTheScreenWithoutAClear) {
    // This camera gives the largest offset, 79 by 55, where the grid must reach furthest to fill
    // the right and bottom edges.
    DrawLayeredBackground(159, 111);
    EXPECT_EQ(changed(), kFrameBytes);
}

}  // namespace
