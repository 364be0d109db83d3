// The lowest layer: PutPixel bounds, ClearTarget, CopyToScreen, SetDacEntry and the frame buffer.
#include "display/video.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/pc/vga.h"
#include "target.h"

namespace {

// The expected byte is y * 320 + x: row 199, column 319 gives 63680 + 319 = 63999. An x of 320 in
// row 0 needs its own check, since the sum alone would put it on byte 320, the start of the second
// row.
struct PixelCase {
    std::string name;
    int x, y;
    int byte;  // -1: nothing written
};

void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

const PixelCase kPixelCases[] = {
    {"Origin", 0, 0, 0},
    {"SecondRow", 0, 1, 320},
    {"LastPixel", 319, 199, 63999},
    {"EndOfFirstRow", 319, 0, 319},
    {"RightOfScreen", 320, 0, -1},
    {"LeftOfScreen", -1, 5, -1},
    {"BelowScreen", 0, 200, -1},
    {"AboveScreen", 5, -1, -1},
    {"MostNegative", -32768, -32768, -1},
    {"MostPositive", 32767, 32767, -1},
};

class PutPixelBounds : public test::TargetTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PutPixelBounds, WritesOnlyItsByte) {
    const PixelCase& c = GetParam();
    PutPixel(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), 42);
    if (c.byte < 0) {
        // changed() counts pixels inside the frame; the guard areas around it are checked in the
        // fixture's TearDown.
        EXPECT_EQ(changed(), 0);
    } else {
        EXPECT_EQ(changed(), 1);
        EXPECT_EQ(pixels()[c.byte], 42);
    }
}

INSTANTIATE_TEST_SUITE_P(Video, PutPixelBounds, ::testing::ValuesIn(kPixelCases),
                         [](const auto& item) { return item.param.name; });

using Video = test::TargetTest;

TEST_F(Video, ClearTargetSetsEveryByte) {
    ClearTarget(7);
    for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(pixels()[i], 7) << i;
}

TEST_F(Video, SetDrawTargetIsTheBufferDrawnInto) {
    FrameBuffer other{};
    SetDrawTarget(&other);
    EXPECT_EQ(drawTarget, &other);
    PutPixel(3, 0, 9);
    EXPECT_EQ(other.pixels[3], 9);
    // The fixture's own buffer must stay untouched once the target has moved.
    EXPECT_EQ(changed(), 0);
}

TEST_F(Video, CopyToScreenIsByteForByte) {
    // i * 7 alone would repeat every four rows. Adding the row number makes row r begin with 193 *
    // r modulo 256, which differs for all 200 rows, so a copy that swaps rows fails.
    for (int i = 0; i < kFrameBytes; ++i) pixels()[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    pixels()[320] = 77;
    CopyToScreen(drawTarget);
    const auto screen = vga::memory();
    EXPECT_EQ(screen[320], 77);  // the left end of the second screen row
    for (std::size_t i = 0; i < kFrameBytes; ++i) ASSERT_EQ(screen[i], pixels()[i]) << i;
}

TEST(Dac, SetDacEntryDropsTheTwoLowBits) {
    // The DAC keeps six bits per colour: 128 >> 2 is 32, 3 becomes 0, and 4 and 7 both become 1.
    SetDacEntry(17, 255, 128, 3);
    const auto c = vga::read_dac(17);
    EXPECT_EQ(c.red, 63);
    EXPECT_EQ(c.green, 32);
    EXPECT_EQ(c.blue, 0);
    SetDacEntry(255, 4, 7, 252);
    const auto d = vga::read_dac(255);
    EXPECT_EQ(d.red, 1);
    EXPECT_EQ(d.green, 1);
    EXPECT_EQ(d.blue, 63);
}

TEST(Dac, WaitRetraceWaitsOneRefresh) {
    const auto before = vga::retrace_count();
    WaitRetrace();
    EXPECT_EQ(vga::retrace_count(), before + 1);
}

TEST(FrameBufferHeap, AllocatedBuffersAreDistinctAndWritable) {
    FrameBuffer* a = AllocFrameBuffer();
    FrameBuffer* b = AllocFrameBuffer();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // If the second buffer began on the last byte of the first, the 2 would overwrite this 1
    // before it is read back.
    a->pixels[63999] = 1;
    b->pixels[0] = 2;
    EXPECT_EQ(a->pixels[63999], 1);
    FreeFrameBuffer(a);
    FreeFrameBuffer(b);
}

}  // namespace
