// The indexed PNG writer, read back with the test support's decoder.
#include "platform/host/png.h"

#include <gtest/gtest.h>

#include "support.h"

namespace {

TEST(IndexedPng, KeepsPixelsAndPalette) {
    test::TempDir dir;
    // Six indices stored row by row for a picture 3 wide and 2 high.
    std::vector<std::uint8_t> pixels{0, 1, 2, 3, 2, 1};
    std::vector<std::array<std::uint8_t, 3>> palette{
        {0, 0, 0}, {255, 0, 0}, {0, 128, 0}, {1, 2, 3}};
    auto path = (dir / "a.png").string();
    ASSERT_TRUE(platform::write_indexed_png(path, 3, 2, pixels, palette));
    auto image = test::read_png(path);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, pixels);
    EXPECT_EQ(image.palette, palette);
    // Without a transparent entry the file carries no alpha table.
    EXPECT_TRUE(image.alpha.empty());
}

TEST(IndexedPng, MarksTheTransparentEntry) {
    test::TempDir dir;
    std::vector<std::uint8_t> pixels{0, 1, 2, 3};
    std::vector<std::array<std::uint8_t, 3>> palette(4);
    auto path = (dir / "a.png").string();
    ASSERT_TRUE(platform::write_indexed_png(path, 2, 2, pixels, palette, 2));
    // The alpha table stops at the transparent entry: entries 0 and 1 are opaque and 2 is clear.
    // Entry 3 is left out, and PNG treats missing entries as opaque.
    EXPECT_EQ(test::read_png(path).alpha, (std::vector<std::uint8_t>{255, 255, 0}));
    // The palette has entries 0 to 3, so 4 names none of them.
    EXPECT_FALSE(platform::write_indexed_png(path, 2, 2, pixels, palette, 4));
}

// In turn: 4 by 2 needs eight pixels but only six are given, a picture of no size, an empty
// palette, and 257 colours where a one-byte index reaches 256.
TEST(IndexedPng, RefusesSizesThatDoNotFit) {
    test::TempDir dir;
    std::vector<std::uint8_t> pixels(6);
    std::vector<std::array<std::uint8_t, 3>> palette(2);
    std::vector<std::array<std::uint8_t, 3>> too_many(257);
    auto path = (dir / "a.png").string();
    EXPECT_FALSE(platform::write_indexed_png(path, 4, 2, pixels, palette));
    EXPECT_FALSE(platform::write_indexed_png(path, 0, 0, {}, palette));
    EXPECT_FALSE(platform::write_indexed_png(path, 3, 2, pixels, {}));
    EXPECT_FALSE(platform::write_indexed_png(path, 3, 2, pixels, too_many));
    // A refused call must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Missing directories are not created; the failure comes back as false.
TEST(IndexedPng, ReportsAFileThatCannotBeWritten) {
    test::TempDir dir;
    std::vector<std::uint8_t> pixels(4);
    std::vector<std::array<std::uint8_t, 3>> palette(1);
    EXPECT_FALSE(
        platform::write_indexed_png((dir / "no/such/dir.png").string(), 2, 2, pixels, palette));
}

}  // namespace
