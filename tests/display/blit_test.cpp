// Blit, MirrorBlock, line and rectangle tests: clipping, source bounds, the key colour.
#include "display/blit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "target.h"

namespace {

// A sheet of tiles whose every byte tells its column (low 5 bits) and row (times 32, mod 4):
// never the key colour 137, never 0, never the background.
std::vector<std::uint8_t> MakeSheet(int stride, int rows) {
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(stride) *
                                    static_cast<std::size_t>(rows));
    // The values run from 1 (row 0, column 0) to 127 (row 3, column 30), so BlitKeyed meets no key
    // pixel in a sheet while the key colour is 137. Rows 4 apart and columns 31 apart share a
    // value, so a source offset wrong by exactly that much would go unnoticed. Row 17, column 5
    // holds 1 + 5 + 32 * 1 = 38.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < stride; ++c)
            sheet[static_cast<std::size_t>(r * stride + c)] =
                static_cast<std::uint8_t>(1 + c % 31 + 32 * (r % 4));
    }
    return sheet;
}

// One row of the clipping table: the arguments of the call, then what the screen must show. The
// fields are int, so a sum such as sx + sw does not wrap. The values from x to height must fit 16
// signed bits and those from srcX to stride 16 unsigned bits, or the casts in Check would change
// them.
struct BlitCase {
    // Becomes the suffix of the test name, so it must be unique within the table and made of
    // letters, digits and underscores.
    std::string name;
    int x, y, width, height, srcX, srcY, stride, sheetRows;
    // The expected result: the screen rectangle written and the source pixel at its corner.
    int sx, sy, sw, sh, fromX, fromY;
};

// googletest finds this overload by argument-dependent lookup and shows the name for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const BlitCase& c, std::ostream* os) {
    *os << c.name;
}

// sw == 0: nothing drawn.
const BlitCase kBlitCases[] = {
    {"Inside", 100, 50, 20, 14, 0, 0, 20, 42, 100, 50, 20, 14, 0, 0},
    {"LeftEdgeMinus5", -5, 50, 20, 14, 0, 0, 20, 42, 0, 50, 15, 14, 5, 0},
    {"RightEdge310", 310, 50, 20, 14, 0, 0, 20, 42, 310, 50, 10, 14, 0, 0},
    {"TopEdgeMinus3", 100, -3, 20, 14, 0, 0, 20, 42, 100, 0, 20, 11, 0, 3},
    {"BottomEdge190", 100, 190, 20, 14, 0, 0, 20, 42, 100, 190, 20, 10, 0, 0},
    {"TopLeftCorner", -5, -3, 20, 14, 0, 14, 20, 42, 0, 0, 15, 11, 5, 17},
    {"BottomRightCorner", 310, 195, 20, 14, 0, 0, 20, 42, 310, 195, 10, 5, 0, 0},
    {"AboveByOneTile", 100, -14, 20, 14, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    {"BelowScreen", 100, 200, 20, 14, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    {"RightOfScreen", 320, 50, 20, 14, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    {"LeftOfScreen", -20, 50, 20, 14, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    {"ZeroWidth", 100, 50, 0, 14, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    {"ZeroHeight", 100, 50, 20, 0, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    {"NegativeWidth", 100, 50, -5, 14, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    {"SecondTile", 0, 0, 20, 14, 0, 14, 20, 42, 0, 0, 20, 14, 0, 14},
    {"NarrowerThanStride", 40, 40, 10, 14, 0, 0, 20, 42, 40, 40, 10, 14, 0, 0},
    {"FromColumn5", 40, 40, 10, 14, 5, 0, 20, 42, 40, 40, 10, 14, 5, 0},
    {"FullScreenSource", 0, 0, 320, 200, 0, 0, 320, 200, 0, 0, 320, 200, 0, 0},
    // Sizes whose 16-bit sums would wrap are clipped all the same.
    {"HugeSize", 100, 100, 32767, 32767, 0, 0, 320, 200, 100, 100, 220, 100, 0, 0},
    {"FarLeftHugeWidth", -32768, 0, 32767, 14, 0, 0, 320, 200, 0, 0, 0, 0, 0, 0},
    {"FarAbove", 0, -32768, 20, 32767, 0, 0, 20, 42, 0, 0, 0, 0, 0, 0},
    // Rows past the source's end are not drawn.
    {"TallerThanSource", 60, 60, 20, 28, 0, 28, 20, 42, 60, 60, 20, 14, 0, 28},
    {"LastSourceRow", 60, 60, 20, 14, 0, 41, 20, 42, 60, 60, 20, 1, 0, 41},
    {"TilePastSource", 60, 60, 20, 14, 0, 42, 20, 42, 0, 0, 0, 0, 0, 0},
    {"TileFarPastSource", 60, 60, 20, 14, 0, 65535, 20, 42, 0, 0, 0, 0, 0, 0},
    {"ClippedTopReachesPastSource", 60, -30, 20, 50, 0, 0, 20, 42, 60, 0, 20, 12, 0, 30},
};

// WithParamInterface is used instead of TestWithParam because TargetTest already brings in the
// googletest base class, and a second copy of it would make the fixture ambiguous.
class BlitGeometry : public test::TargetTest, public ::testing::WithParamInterface<BlitCase> {
  protected:
    // Takes the routine as a parameter so that BlitOpaque and BlitKeyed are held to the same
    // table.
    template <class Blit>
    void Check(Blit blit) {
        const BlitCase& c = GetParam();
        // The span handed to the routine points into this vector, which is also read again for the
        // expected pixels, so it has to live until the end of the check.
        const auto sheet = MakeSheet(c.stride, c.sheetRows);
        blit(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
             static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.height),
             static_cast<std::uint16_t>(c.srcX), static_cast<std::uint16_t>(c.srcY),
             static_cast<std::uint16_t>(c.stride), std::span<const std::uint8_t>(sheet));
        // Counts every mismatch, while the loop below prints the first five, so a wholly wrong
        // picture does not flood the log with 64000 messages.
        int wrong = 0;
        // The whole screen is compared, not just the expected rectangle, so a stray pixel written
        // outside it fails the test as well.
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                // The rectangle is half-open: with sw or sh equal to 0 no pixel is inside, and the
                // whole screen must still be background.
                const bool inside = x >= c.sx && x < c.sx + c.sw && y >= c.sy && y < c.sy + c.sh;
                // Steps from the source corner by the same distance as from the screen corner. In
                // TopLeftCorner a tile at (-5, -3) with srcY 14 loses 5 columns and 3 rows, so
                // screen pixel (0, 0) must come from row 17, column 5: byte 17 * 20 + 5 = 345,
                // which holds 38.
                const std::uint8_t want =
                    inside ? sheet[static_cast<std::size_t>((c.fromY + y - c.sy) * c.stride +
                                                            c.fromX + x - c.sx)]
                           : kBackground;
                // The increment sits behind the comparison, so it runs for wrong pixels only.
                if (at(x, y) != want && wrong++ < 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(at(x, y))
                                  << ", want " << int(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_P(BlitGeometry, Opaque) {
    Check(BlitOpaque);
}
// No sheet byte equals the key colour, so the keyed routine must give the same picture as the
// opaque one. Failures here therefore point to its clipping, not to its handling of the key.
TEST_P(BlitGeometry, Keyed) {
    Check(BlitKeyed);
}

// The lambda turns each case name into the last part of the test name, so that one case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Clipping, BlitGeometry, ::testing::ValuesIn(kBlitCases),
                         [](const auto& item) { return item.param.name; });

// keyColour is a global that outlives a test, so this fixture puts it back after each one. Tests
// that change it belong here.
class BlitKey : public test::TargetTest {
  protected:
    void TearDown() override {
        keyColour = 137;
        TargetTest::TearDown();
    }
};

// Also depends on TearDown: run after a test that set another key colour, it sees the value
// restored there.
TEST_F(BlitKey, DefaultKeyColourIs137) {
    EXPECT_EQ(keyColour, 137);
}

// Together with the next test this shows that the key is the sole difference: the same 280 bytes
// leave the target alone here and are all written there.
TEST_F(BlitKey, KeyedBlockOfOnlyTheKeyColourChangesNothing) {
    const std::vector<std::uint8_t> block(20 * 14, 137);
    BlitKeyed(10, 10, 20, 14, 0, 0, 20, block);
    EXPECT_EQ(changed(), 0);
}

TEST_F(BlitKey, OpaqueBlockOfTheKeyColourWritesIt) {
    const std::vector<std::uint8_t> block(20 * 14, 137);
    BlitOpaque(10, 10, 20, 14, 0, 0, 20, block);
    EXPECT_EQ(changed(), 20 * 14);
    EXPECT_EQ(at(10, 10), 137);
    // The last pixel of the block: 10 + 20 - 1 = 29 and 10 + 14 - 1 = 23.
    EXPECT_EQ(at(29, 23), 137);
}

TEST_F(BlitKey, KeyPixelsShowTheTargetAndTheOthersAreCopied) {
    // A 4 x 2 block: key colour on the diagonal-ish positions.
    const std::vector<std::uint8_t> block = {137, 1, 2, 137, 3, 137, 137, 4};
    // The stride equals the width here, so the second row starts at byte 4, the value 3.
    BlitKeyed(0, 0, 4, 2, 0, 0, 4, block);
    const std::uint8_t want[2][4] = {{kBackground, 1, 2, kBackground},
                                     {3, kBackground, kBackground, 4}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, y), want[y][x]) << x << "," << y;
    // Four of the eight bytes are not the key colour; the count also catches pixels written
    // outside the 4 x 2 area compared above.
    EXPECT_EQ(changed(), 4);
}

TEST_F(BlitKey, ProtogameKeyColour13) {
    // The key is looked up when drawing, so 137 becomes an ordinary colour from here on. The 0 in
    // the block shows that zero is not treated as transparent either.
    keyColour = 13;
    const std::vector<std::uint8_t> block = {13, 137, 13, 0};
    BlitKeyed(5, 5, 4, 1, 0, 0, 4, block);
    EXPECT_EQ(at(5, 5), kBackground);
    EXPECT_EQ(at(6, 5), 137);
    EXPECT_EQ(at(7, 5), kBackground);
    EXPECT_EQ(at(8, 5), 0);
}

// Width, height and stride are all valid, so the empty source alone must stop the drawing before a
// byte is read.
TEST_F(BlitKey, EmptySourceDrawsNothing) {
    BlitKeyed(0, 0, 20, 14, 0, 0, 20, {});
    BlitOpaque(0, 0, 20, 14, 0, 0, 20, {});
    EXPECT_EQ(changed(), 0);
}

TEST_F(BlitKey, ZeroStrideRepeatsTheFirstRow) {
    const std::vector<std::uint8_t> row = {7, 8, 9};
    // With stride 0 every row starts at byte 0, so three bytes serve all four rows and 3 * 4 = 12
    // pixels change. A row limit found by dividing by the stride has to leave this case out.
    BlitOpaque(0, 0, 3, 4, 0, 0, 0, row);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(at(0, y), 7);
        EXPECT_EQ(at(2, y), 9);
    }
    EXPECT_EQ(changed(), 12);
}

// MirrorBlock works on any byte block; the target plays no part.
std::vector<std::uint8_t> Mirrored(std::vector<std::uint8_t> bytes, int width, int height,
                                   int offset) {
    // MirrorBlock works in place. The vector was taken by value, so the caller's bytes stay as
    // they were and can be compared with the result.
    MirrorBlock(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                static_cast<std::uint16_t>(offset), bytes);
    return bytes;
}

TEST(MirrorBlock, ThreeByTwo) {
    // Each row is reversed on its own and the rows keep their order; reversing the block as a
    // whole would give 6, 5, 4, 3, 2, 1.
    EXPECT_EQ(Mirrored({1, 2, 3, 4, 5, 6}, 3, 2, 0), (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4}));
}

TEST(MirrorBlock, WidthOneLeavesTheBlock) {
    EXPECT_EQ(Mirrored({1, 2, 3, 4}, 1, 4, 0), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(MirrorBlock, OnlyTheBlockAtOffsetChanges) {
    // The offset counts bytes, not rows. The nines before and after the 2 x 2 block are there to
    // show an overrun on either side.
    EXPECT_EQ(Mirrored({9, 9, 1, 2, 3, 4, 9}, 2, 2, 2),
              (std::vector<std::uint8_t>{9, 9, 2, 1, 4, 3, 9}));
}

// The incomplete third row is left whole: its single byte 7 is neither moved nor swapped with
// something beyond the end.
TEST(MirrorBlock, RowsPastTheEndAreLeftAlone) {
    // A 3 x 4 block of which only two rows and one byte lie inside the bytes.
    EXPECT_EQ(Mirrored({1, 2, 3, 4, 5, 6, 7}, 3, 4, 0),
              (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 7}));
}

TEST(MirrorBlock, NothingForEmptySizesOrAnOffsetPastTheEnd) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    EXPECT_EQ(Mirrored(bytes, 0, 2, 0), bytes);
    EXPECT_EQ(Mirrored(bytes, 2, 0, 0), bytes);
    // Two negative sizes multiply to +4, so looking at the product alone would let this through;
    // each size must be checked.
    EXPECT_EQ(Mirrored(bytes, -2, -2, 0), bytes);
    // Offset 4 equals the number of bytes, the first offset that lies outside; 65535 is the
    // largest the 16-bit parameter can hold.
    EXPECT_EQ(Mirrored(bytes, 2, 1, 4), bytes);
    EXPECT_EQ(Mirrored(bytes, 2, 1, 65535), bytes);
}

TEST(MirrorBlock, HeroFramesTwiceRestoreTheSheet) {
    std::vector<std::uint8_t> sheet(28000);
    // The values wrap after 255, but any 20 neighbouring bytes still differ, so the reversal of a
    // row is visible.
    std::iota(sheet.begin(), sheet.end(), std::uint8_t{0});
    // The block covers rows 742 to 853, bytes 14840 to 17079 of the sheet.
    const auto once = Mirrored(sheet, 20, 112, 742 * 20);
    EXPECT_EQ(once[742 * 20], sheet[742 * 20 + 19]);
    EXPECT_EQ(once[(742 + 111) * 20 + 19], sheet[(742 + 111) * 20]);
    // Byte 14839 is the last before the block and byte 17080 the first after it; neither may
    // change.
    EXPECT_EQ(once[742 * 20 - 1], sheet[742 * 20 - 1]);
    EXPECT_EQ(once[(742 + 112) * 20], sheet[(742 + 112) * 20]);
    // Mirroring is its own inverse, so a second pass over the same block has to give back all
    // 28000 bytes.
    EXPECT_EQ(Mirrored(once, 20, 112, 742 * 20), sheet);
}

class Lines : public test::TargetTest {
  protected:
    // The pixels in colour c, as a sorted list of (x, y).
    std::vector<std::pair<int, int>> Drawn(std::uint8_t c) const {
        // Collected row by row and left to right. Rect builds its list in the same order, which is
        // what lets the tests compare the two vectors directly.
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (at(x, y) == c) out.emplace_back(x, y);
        return out;
    }
    // Both corners belong to the rectangle: Rect(7, 20, 7, 24) gives five pixels. If x1 is less
    // than x0 the list is empty.
    static std::vector<std::pair<int, int>> Rect(int x0, int y0, int x1, int y1) {
        std::vector<std::pair<int, int>> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) out.emplace_back(x, y);
        return out;
    }
};

// The expected corners are inclusive, unlike the width and height in BlitCase.
struct LineCase {
    std::string name;
    bool vertical;
    int x, y, length;
    int x0, y0, x1, y1;  // the pixels drawn; x1 < x0 for none
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// VerticalAboveTop covers rows -10 to 4, of which 0 to 4 remain. In VerticalHugeLength 100 + 32767
// = 32867 exceeds a signed 16-bit number, so an end computed in 16 bits would turn negative and
// draw nothing.
const LineCase kLineCases[] = {
    {"VerticalInside", true, 7, 20, 5, 7, 20, 7, 24},
    {"VerticalAboveTop", true, 7, -10, 15, 7, 0, 7, 4},
    {"VerticalWhollyAbove", true, 7, -10, 10, 1, 0, 0, 0},
    {"VerticalStopsAtBottom", true, 319, 190, 20, 319, 190, 319, 199},
    {"VerticalStopsAtBottomLeft", true, 5, 195, 10, 5, 195, 5, 199},
    {"VerticalFullHeight", true, 0, 0, 200, 0, 0, 0, 199},
    {"VerticalRightOfScreen", true, 320, 0, 10, 1, 0, 0, 0},
    {"VerticalLeftOfScreen", true, -1, 0, 10, 1, 0, 0, 0},
    {"VerticalBelowScreen", true, 5, 200, 10, 1, 0, 0, 0},
    {"VerticalZeroLength", true, 5, 5, 0, 1, 0, 0, 0},
    {"VerticalNegativeLength", true, 5, 5, -3, 1, 0, 0, 0},
    {"VerticalHugeLength", true, 5, 100, 32767, 5, 100, 5, 199},
    {"HorizontalInside", false, 20, 7, 5, 20, 7, 24, 7},
    {"HorizontalLeftOfEdge", false, -5, 9, 10, 0, 9, 4, 9},
    {"HorizontalStopsAtRightEdge", false, 315, 10, 10, 315, 10, 319, 10},
    {"HorizontalLastPixel", false, 310, 199, 20, 310, 199, 319, 199},
    {"HorizontalBelowScreen", false, 0, 200, 10, 1, 0, 0, 0},
    {"HorizontalAboveScreen", false, 0, -1, 10, 1, 0, 0, 0},
    {"HorizontalRightOfScreen", false, 320, 5, 10, 1, 0, 0, 0},
    {"HorizontalZeroLength", false, 5, 5, 0, 1, 0, 0, 0},
    {"HorizontalHugeLength", false, 100, 5, 32767, 100, 5, 319, 5},
};

class LineGeometry : public Lines, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineGeometry, DrawsExactlyItsPixels) {
    const LineCase& c = GetParam();
    const auto x = static_cast<std::int16_t>(c.x), y = static_cast<std::int16_t>(c.y);
    const auto length = static_cast<std::int16_t>(c.length);
    if (c.vertical)
        VerticalLine(x, y, length, 9);
    else
        HorizontalLine(x, y, length, 9);
    const auto want =
        c.x1 < c.x0 ? std::vector<std::pair<int, int>>{} : Rect(c.x0, c.y0, c.x1, c.y1);
    // Comparing the full list finds missing and surplus pixels alike. It needs a line colour other
    // than kBackground, or Drawn would return the untouched screen too.
    EXPECT_EQ(Drawn(9), want);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineGeometry, ::testing::ValuesIn(kLineCases),
                         [](const auto& item) { return item.param.name; });

struct FillCase {
    std::string name;
    int x, y, width, height;
    // Inclusive corners again, with x1 less than x0 when nothing is drawn.
    int x0, y0, x1, y1;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

// Panel ends at 2 + 316 - 1 = 317 and 142 + 56 - 1 = 197. ClippedLeftAndTop spans columns -3 to 1
// and rows -2 to 1, which leaves a 2 x 2 square.
const FillCase kFillCases[] = {
    {"Panel", 2, 142, 316, 56, 2, 142, 317, 197},
    {"ClippedLeftAndTop", -3, -2, 5, 4, 0, 0, 1, 1},
    {"ClippedRightAndBottom", 318, 198, 10, 10, 318, 198, 319, 199},
    {"WholeScreen", -10, -10, 400, 300, 0, 0, 319, 199},
    {"HugeSize", 100, 100, 32767, 32767, 100, 100, 319, 199},
    {"OffRight", 320, 0, 5, 5, 1, 0, 0, 0},
    {"OffBottom", 0, 200, 5, 5, 1, 0, 0, 0},
    {"OffLeft", -5, 0, 5, 5, 1, 0, 0, 0},
    {"ZeroWidth", 5, 5, 0, 5, 1, 0, 0, 0},
    {"NegativeHeight", 5, 5, 5, -1, 1, 0, 0, 0},
};

class FillGeometry : public Lines, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillGeometry, FillsExactlyItsPixels) {
    const FillCase& c = GetParam();
    FillRect(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
             static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.height), 210);
    const auto want =
        c.x1 < c.x0 ? std::vector<std::pair<int, int>>{} : Rect(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(Drawn(210), want);
}

INSTANTIATE_TEST_SUITE_P(FillRect, FillGeometry, ::testing::ValuesIn(kFillCases),
                         [](const auto& item) { return item.param.name; });

TEST_F(Lines, FrameRectOfTheCellCursor) {
    // The sizes are distances to the far edges, not pixel counts: 19 and 13 frame an area of 20 x
    // 14 pixels.
    FrameRect(0, 0, 19, 13, 255);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool edge = (x <= 19 && y <= 13) && (x == 0 || x == 19 || y == 0 || y == 13);
            // ASSERT stops at the first wrong pixel, which keeps a broken frame from producing
            // thousands of messages.
            ASSERT_EQ(at(x, y), edge ? 255 : kBackground) << x << "," << y;
        }
    }
    // Two full rows of 20 and two columns of 12: the corners already belong to the rows.
    EXPECT_EQ(changed(), 2 * 20 + 2 * 12);
}

TEST_F(Lines, FrameRectOfTheTileStrip) {
    // The first 47 is the height and the second the colour. The far corner is 107 + 205 = 312 and
    // 147 + 47 = 194, so the frame spans 206 columns and 48 rows.
    FrameRect(107, 147, 205, 47, 47);
    EXPECT_EQ(at(107, 147), 47);
    EXPECT_EQ(at(312, 147), 47);
    EXPECT_EQ(at(107, 194), 47);
    EXPECT_EQ(at(312, 194), 47);
    EXPECT_EQ(at(108, 148), kBackground);
    EXPECT_EQ(at(313, 147), kBackground);
    EXPECT_EQ(at(107, 195), kBackground);
    EXPECT_EQ(changed(), 2 * 206 + 2 * 46);
}

TEST_F(Lines, FrameRectAtTheCornerStaysOnTheScreen) {
    FrameRect(310, 190, 19, 13, 3);
    // Top edge to the right border, left edge to the bottom border; the rest is off the screen.
    EXPECT_EQ(Drawn(3), ([] {
                  std::vector<std::pair<int, int>> want;
                  // Built in the same order as Drawn. The corner (310, 190) meets both conditions
                  // but is added once, which makes 10 + 9 = 19 pixels.
                  for (int y = 190; y <= 199; ++y)
                      for (int x = 310; x <= 319; ++x)
                          if (y == 190 || x == 310) want.emplace_back(x, y);
                  return want;
              }()));
}

}  // namespace
