// The DAC's 6-bit components as a modern display shows them, in the window and in shots.
#include "platform/picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ExpandComponent, RepeatsTheTopBitsBelow) {
    const std::pair<int, int> cases[] = {{0, 0},    {1, 4},    {15, 60},  {16, 65},
                                         {32, 130}, {48, 195}, {62, 251}, {63, 255}};
    for (auto [six, eight] : cases) EXPECT_EQ(platform::expand_component(six), eight) << six;
}

TEST(DacPalette, ExpandsEveryEntry) {
    std::array<vga::DacColour, vga::kDacEntries> dac{};
    dac[0] = {63, 0, 32};
    dac[255] = {1, 2, 3};
    auto palette = platform::dac_palette(dac);
    EXPECT_EQ(palette[0], (std::array<std::uint8_t, 3>{255, 0, 130}));
    EXPECT_EQ(palette[255], (std::array<std::uint8_t, 3>{4, 8, 12}));
    EXPECT_EQ(palette[7], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(ToArgb, ShowsEachPixelThroughTheDacRowByRow) {
    std::array<std::uint8_t, vga::kMemoryBytes> pixels{};
    pixels[0] = 1;
    pixels[319] = 2;
    pixels[320] = 3;  // the left end of the second row
    pixels[63999] = 2;
    std::array<vga::DacColour, vga::kDacEntries> dac{};
    dac[1] = {63, 0, 0};
    dac[2] = {0, 63, 0};
    dac[3] = {0, 0, 63};
    const int pitch = 330;  // a texture row may be longer than the picture's
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * vga::kHeight, 0x12345678);
    platform::to_argb(pixels, dac, out.data(), pitch);
    EXPECT_EQ(out[0], 0xFFFF0000u);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(out[319], 0xFF00FF00u);
    EXPECT_EQ(out[320], 0x12345678u);  // beyond the row, untouched
    EXPECT_EQ(out[pitch], 0xFF0000FFu);
    EXPECT_EQ(out[static_cast<std::size_t>(199 * pitch + 319)], 0xFF00FF00u);
}

}  // namespace
