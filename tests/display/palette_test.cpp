// The palette table, FadeScale, the fades, the black-out, RotatePalette and the grey ramps.
#include "display/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/pc/vga.h"

namespace {

// The palette table and the DAC are global, so the fixture refills both before each test. A DAC
// entry that still reads 1, 2, 3 afterwards counts as untouched, which tells a function that
// changes just the table from one that also writes the hardware.
class Palette : public ::testing::Test {
  protected:
    void SetUp() override {
        // A table in which every entry is different from its neighbours.
        for (int i = 0; i < 256; ++i) {
            // Members run blue, green, red, spare, so entry 100 holds blue 100, green 155 and red
            // 300 - 256 = 44. Later checks on untouched entries rely on these formulas.
            paletteTable[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 3),
                               static_cast<std::uint8_t>(i ^ 0x5A)};
        }
        for (int i = 0; i < 256; ++i) vga::write_dac(static_cast<std::uint8_t>(i), 1, 2, 3);
    }
    // One test sets this global to 1; without the reset a later black-out would keep entry 0.
    void TearDown() override { blackOutFirst = 0; }

    // Takes red first although the struct starts with blue, and ignores the spare byte, which is
    // compared separately where it matters.
    static bool SameColour(const PaletteEntry& e, int red, int green, int blue) {
        return e.red == red && e.green == green && e.blue == blue;
    }
    static void ExpectDac(int index, int red, int green, int blue) {
        const auto c = vga::read_dac(static_cast<std::uint8_t>(index));
        EXPECT_EQ(c.red, red) << "entry " << index;
        EXPECT_EQ(c.green, green) << "entry " << index;
        EXPECT_EQ(c.blue, blue) << "entry " << index;
    }
};

struct ScaleCase {
    int value, step, result;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.value << " at step " << c.step;
}

// The full step is not the identity: 64 at 63 gives 63, while 252 stays 252. Nor is the result a
// plain truncated value * step / 63, since 128 * 32 / 63 is 65 and the table wants 64.
const ScaleCase kScaleCases[] = {
    {255, 63, 254}, {64, 63, 63},  {128, 32, 64},  {4, 63, 3},  {252, 63, 252}, {63, 63, 63},
    {1, 63, 0},     {100, 63, 99}, {255, 32, 129}, {255, 1, 4}, {0, 63, 0},     {200, 10, 31},
};

class FadeScaleTable : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FadeScaleTable, Value) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(FadeScale(static_cast<std::uint8_t>(c.value), static_cast<std::uint8_t>(c.step)),
              c.result);
}

INSTANTIATE_TEST_SUITE_P(Palette, FadeScaleTable, ::testing::ValuesIn(kScaleCases),
                         [](const auto& item) {
                             // Yields names such as 255_at_63. googletest needs unique names, so a
                             // pair of value and step may appear in the table once.
                             return std::to_string(item.param.value) + "_at_" +
                                    std::to_string(item.param.step);
                         });

TEST(FadeScale, StepZeroIsBlackForEveryValue) {
    for (int v = 0; v <= 255; ++v) EXPECT_EQ(FadeScale(static_cast<std::uint8_t>(v), 0), 0) << v;
}

TEST(FadeScale, NeverAboveTheValueAndRisingWithTheStep) {
    for (int v = 0; v <= 255; ++v) {
        int previous = 0;
        for (int s = 0; s <= 63; ++s) {
            const int r = FadeScale(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(s));
            ASSERT_LE(r, v) << v << " at " << s;
            // Equal neighbours are allowed: 1 is still 0 at step 63, so its whole row stays at 0.
            ASSERT_GE(r, previous) << v << " at " << s;
            previous = r;
        }
    }
}

TEST_F(Palette, FadeInEndsAtStep63AndTakes64Retraces) {
    paletteTable[9] = {255, 128, 64, 0};  // blue, green, red, spare
    const auto before = vga::retrace_count();
    FadeIn();
    EXPECT_EQ(vga::retrace_count(), before + 64);
    // The scaling shows even after the drop to six bits: red 64 becomes 63 at the last step, and
    // 63 >> 2 is 15, where 64 >> 2 would be 16.
    ExpectDac(9, 15, 31, 63);
    ExpectDac(255, 63, 0, 63);  // red 253, green 0, blue 255
}

TEST_F(Palette, FadeOutEndsBlackAndTakes64Retraces) {
    const auto before = vga::retrace_count();
    FadeOut();
    EXPECT_EQ(vga::retrace_count(), before + 64);
    for (int i = 1; i <= 255; ++i) ExpectDac(i, 0, 0, 0);
}

TEST_F(Palette, FadesNeverWriteEntryZero) {
    // A fade that wrote entry 0 could not leave this colour: the table has red 0, green 255, blue
    // 0 there, so red and blue would be lost.
    vga::write_dac(0, 10, 20, 30);
    FadeIn();
    ExpectDac(0, 10, 20, 30);
    FadeOut();
    ExpectDac(0, 10, 20, 30);
    FadeStep(40);
    ExpectDac(0, 10, 20, 30);
}

TEST_F(Palette, FadeStepWritesOneStepWithoutWaiting) {
    paletteTable[1] = {252, 128, 64, 0};
    const auto before = vga::retrace_count();
    FadeStep(32);
    EXPECT_EQ(vga::retrace_count(), before);
    // red 64 -> 32 -> 8, green 128 -> 64 -> 16, blue 252 -> 128 -> 32
    ExpectDac(1, 8, 16, 32);
}

TEST_F(Palette, FadesLeaveTheTableAlone) {
    PaletteEntry saved[256];
    std::memcpy(saved, paletteTable, sizeof(saved));
    FadeIn();
    FadeOut();
    // The comparison covers the spare bytes too. Fades scale on the way to the DAC, so the full
    // colours remain in the table for the next fade-in.
    EXPECT_EQ(std::memcmp(saved, paletteTable, sizeof(saved)), 0);
}

TEST_F(Palette, BlackOutFromZeroBlacksEveryEntry) {
    EXPECT_EQ(blackOutFirst, 0);
    BlackOutPalette();
    for (int i = 0; i <= 255; ++i) ExpectDac(i, 0, 0, 0);
}

TEST_F(Palette, BlackOutFromOneKeepsEntryZero) {
    blackOutFirst = 1;
    const auto before = vga::retrace_count();
    BlackOutPalette();
    EXPECT_EQ(vga::retrace_count(), before);
    ExpectDac(0, 1, 2, 3);
    for (int i = 1; i <= 255; ++i) ExpectDac(i, 0, 0, 0);
}

TEST_F(Palette, SetPaletteEntryTakesTheLowByteOfTheIndex) {
    // The low byte of -6 is 250, and that of 263 is 7. Colours are passed red first, the spare
    // byte is kept, and the DAC stays as it was.
    SetPaletteEntry(-6, 255, 255, 0);
    EXPECT_TRUE(SameColour(paletteTable[250], 255, 255, 0));
    EXPECT_EQ(paletteTable[250].spare, 250 ^ 0x5A);
    ExpectDac(250, 1, 2, 3);
    SetPaletteEntry(256 + 7, 1, 2, 3);
    EXPECT_TRUE(SameColour(paletteTable[7], 1, 2, 3));
}

TEST_F(Palette, RotateMovesTheRangeUpAndWrapsTheTop) {
    const PaletteEntry a = {1, 2, 3, 0}, b = {4, 5, 6, 0}, c = {7, 8, 9, 0};
    paletteTable[12] = a;
    paletteTable[13] = b;
    paletteTable[14] = c;
    const PaletteEntry below = paletteTable[11], above = paletteTable[15];
    // The second argument is the offset of the last entry, not a count: 12 and 2 move the three
    // entries 12 to 14. The same call also updates their DAC entries.
    RotatePalette(12, 2);
    EXPECT_TRUE(SameColour(paletteTable[12], c.red, c.green, c.blue));
    EXPECT_TRUE(SameColour(paletteTable[13], a.red, a.green, a.blue));
    EXPECT_TRUE(SameColour(paletteTable[14], b.red, b.green, b.blue));
    ExpectDac(12, c.red >> 2, c.green >> 2, c.blue >> 2);
    ExpectDac(13, a.red >> 2, a.green >> 2, a.blue >> 2);
    ExpectDac(14, b.red >> 2, b.green >> 2, b.blue >> 2);
    EXPECT_TRUE(SameColour(paletteTable[11], below.red, below.green, below.blue));
    EXPECT_TRUE(SameColour(paletteTable[15], above.red, above.green, above.blue));
    ExpectDac(11, 1, 2, 3);
    ExpectDac(15, 1, 2, 3);
}

TEST_F(Palette, RotateTwiceByOneSwapsBack) {
    const PaletteEntry x = paletteTable[158], y = paletteTable[159];
    RotatePalette(158, 1);
    EXPECT_TRUE(SameColour(paletteTable[158], y.red, y.green, y.blue));
    EXPECT_TRUE(SameColour(paletteTable[159], x.red, x.green, x.blue));
    RotatePalette(158, 1);
    EXPECT_TRUE(SameColour(paletteTable[158], x.red, x.green, x.blue));
}

TEST_F(Palette, RotateFiveEntriesFiveTimesIsWhereItStarted) {
    PaletteEntry saved[256];
    std::memcpy(saved, paletteTable, sizeof(saved));
    // An offset of 4 spans five entries, 7 to 11, so five moves bring each colour back to its
    // place.
    for (int i = 0; i < 5; ++i) RotatePalette(7, 4);
    EXPECT_EQ(std::memcmp(saved, paletteTable, sizeof(saved)), 0);
}

TEST_F(Palette, RotateAtTheTopWrapsIndicesToEightBits) {
    const PaletteEntry top = paletteTable[255], zero = paletteTable[0];
    RotatePalette(255, 1);  // entries 255 and 0
    EXPECT_TRUE(SameColour(paletteTable[0], top.red, top.green, top.blue));
    EXPECT_TRUE(SameColour(paletteTable[255], zero.red, zero.green, zero.blue));
}

TEST_F(Palette, GreyRamps) {
    SetGreyRamps();
    // The samples lie on a ramp that climbs 4 per entry from 0 at 202 to 64 at 218, then falls at
    // the same rate to 0 at 234. Entry 206 is four entries in, hence 16.
    const std::pair<int, int> greys[] = {{202, 0},  {206, 16}, {210, 32}, {218, 64},
                                         {226, 32}, {230, 16}, {234, 0}};
    for (auto [index, grey] : greys)
        EXPECT_TRUE(SameColour(paletteTable[index], grey, grey, grey)) << index;
    EXPECT_TRUE(SameColour(paletteTable[250], 255, 255, 0));
    EXPECT_EQ(paletteTable[202].spare, 202 ^ 0x5A);
    EXPECT_EQ(paletteTable[201].blue, 201);
    EXPECT_EQ(paletteTable[235].blue, 235);
    ExpectDac(218, 1, 2, 3);  // the table only
}

TEST_F(Palette, ProtoGreyRamps) {
    SetProtoGreyRamps();
    // Entries 100 and 101 keep the red and green from SetUp and change in blue alone, to 20 and
    // 40. The ramp starts right after them and has the same shape as the other one, 100 entries
    // lower.
    EXPECT_TRUE(SameColour(paletteTable[100], 100 * 3 % 256, 155, 20));
    EXPECT_TRUE(SameColour(paletteTable[101], 101 * 3 % 256, 154, 40));
    const std::pair<int, int> greys[] = {{102, 0}, {110, 32}, {118, 64}, {126, 32}, {134, 0}};
    for (auto [index, grey] : greys)
        EXPECT_TRUE(SameColour(paletteTable[index], grey, grey, grey)) << index;
    EXPECT_EQ(paletteTable[118].spare, 118 ^ 0x5A);
    EXPECT_EQ(paletteTable[99].blue, 99);
    EXPECT_EQ(paletteTable[135].blue, 135);
    ExpectDac(118, 1, 2, 3);
}

}  // namespace
