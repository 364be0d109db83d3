// The DAC's 6-bit components as a modern display shows them, in the window and in shots.
#include "platform/host/picture.h"

#include <gtest/gtest.h>

namespace {

// The eight-bit value is the six bits shifted up by two, with their top two bits filling the gap:
// 48 gives 192 + 3 = 195. Shifting alone would leave full brightness at 252 instead of 255.
TEST(ExpandComponent, RepeatsTheTopBitsBelow) {
    const std::pair<int, int> cases[] = {{0, 0},    {1, 4},    {15, 60},  {16, 65},
                                         {32, 130}, {48, 195}, {62, 251}, {63, 255}};
    for (auto [six, eight] : cases)
        EXPECT_EQ(platform::expand_component(static_cast<std::uint8_t>(six)), eight) << six;
}

TEST(DacPalette, ExpandsEveryEntry) {
    // The braces zero the entries not set below, which is why entry 7 must come out black.
    std::array<vga::DacColour, vga::kDacEntries> dac{};
    dac[0] = {63, 0, 32};
    dac[255] = {1, 2, 3};
    auto palette = platform::dac_palette(dac);
    EXPECT_EQ(palette[0], (std::array<std::uint8_t, 3>{255, 0, 130}));
    EXPECT_EQ(palette[255], (std::array<std::uint8_t, 3>{4, 8, 12}));
    EXPECT_EQ(palette[7], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

// The layout is alpha, red, green, blue from the top byte down: {1, 2, 32} expands to 4, 8, 130,
// giving 0xFF040882.
TEST(ArgbPalette, IsEveryEntryExpandedAndOpaque) {
    std::array<vga::DacColour, vga::kDacEntries> dac{};
    dac[1] = {63, 0, 0};
    dac[2] = {0, 63, 0};
    dac[3] = {0, 0, 63};
    dac[255] = {1, 2, 32};
    const auto argb = platform::argb_palette(dac);
    EXPECT_EQ(argb[0], 0xFF000000u);
    EXPECT_EQ(argb[1], 0xFFFF0000u);
    EXPECT_EQ(argb[2], 0xFF00FF00u);
    EXPECT_EQ(argb[3], 0xFF0000FFu);
    EXPECT_EQ(argb[255], 0xFF040882u);
}

}  // namespace
