// The built data files: BMP layout of both tile sheets, font size and glyphs, and what the
// tiles with a role must look like for the programs that draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "art_source.h"
#include "support.h"

namespace {

// Assembles little-endian bytes by hand, so the result does not depend on the machine or on
// alignment. Each byte is widened before its shift, because a top byte of 0x80 or more would not
// fit a signed int. The caller makes sure that at + 3 lies inside the file.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Reads the same four bytes as signed, which the negative BMP height needs: 0xFFFFFA88 comes back
// as -1400.
std::int32_t s32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(u32(b, at));
}

// Uses EXPECT_TRUE because the fatal ASSERT macros work only in functions that return void.
art::Palette source_palette(const std::string& relative) {
    auto parsed =
        art::parse_palette(test::read_text(std::string(ZANTO_ASSETS_DIR) + "/" + relative));
    EXPECT_TRUE(parsed.ok()) << relative;
    return parsed.value();
}
art::Sheet source_sheet(const std::string& relative) {
    auto parsed = art::parse_sheet(test::read_text(std::string(ZANTO_ASSETS_DIR) + "/" + relative));
    EXPECT_TRUE(parsed.ok()) << relative;
    return parsed.value();
}

// What one built sheet must match: its file name, its two sources, its byte size, its height in
// pixel rows and the palette index that marks transparent pixels.
struct SheetFile {
    const char* name;
    const char* palette;
    const char* sheet;
    std::uint32_t size;
    int rows;
    int key;
};

// The sizes follow from the rows: 1078 bytes of headers and colour table plus 20 bytes a row. So
// 1400 rows give 29078 and 532 rows give 11718, which is 100 and 38 tiles of 14 rows.
const SheetFile kSheets[] = {
    {"zanto.dat", "art/zanto.pal", "art/zanto.sheet", 29078, 1400, 137},
    {"zanto16m.bmp", "proto-art/proto.pal", "proto-art/proto.sheet", 11718, 532, 13},
};

// Each TEST_P below runs once for each row of kSheets.
class BuiltSheet : public testing::TestWithParam<SheetFile> {};

TEST_P(BuiltSheet, HeadersAreAValidTopDown8BitBmp) {
    const SheetFile& f = GetParam();
    const auto b = test::read_bytes(test::data_dir() / f.name);
    // A fatal check, so a short or missing file stops the test before the fixed offsets below are
    // read.
    ASSERT_EQ(b.size(), f.size);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), f.size);    // file size
    EXPECT_EQ(u32(b, 6), 0u);        // reserved
    EXPECT_EQ(u32(b, 10), 1078u);    // pixels at 1078
    EXPECT_EQ(u32(b, 14), 40u);      // BITMAPINFOHEADER
    EXPECT_EQ(s32(b, 18), 20);       // width
    EXPECT_EQ(s32(b, 22), -f.rows);  // top-down: stored row 0 is the sheet's row 0
    EXPECT_EQ(u16(b, 26), 1);        // planes
    EXPECT_EQ(u16(b, 28), 8);        // bits per pixel
    EXPECT_EQ(u32(b, 30), 0u);       // BI_RGB, no compression
    // The pixel data size. A width of 20 is already a multiple of four, so BMP rows carry no
    // padding: 20 * 1400 is 28000.
    EXPECT_EQ(u32(b, 34), static_cast<std::uint32_t>(20 * f.rows));
    EXPECT_EQ(u32(b, 46), 256u);  // colours in the table
}

TEST_P(BuiltSheet, ColourTableAt54AndPixelsAt1078AreTheSources) {
    const SheetFile& f = GetParam();
    const auto b = test::read_bytes(test::data_dir() / f.name);
    ASSERT_EQ(b.size(), f.size);
    const art::Palette palette = source_palette(f.palette);
    // The table starts after the 14-byte file header and the 40-byte info header. Its entries are
    // blue, green, red and a zero byte, so entry 137 sits at 602..605 and entry 255 ends just
    // before 1078.
    for (std::size_t i = 0; i < 256; ++i) {
        const art::Rgb& e = palette.entries[i];
        EXPECT_EQ(b[54 + 4 * i], e.b) << "entry " << i;
        EXPECT_EQ(b[55 + 4 * i], e.g) << "entry " << i;
        EXPECT_EQ(b[56 + 4 * i], e.r) << "entry " << i;
        EXPECT_EQ(b[57 + 4 * i], 0) << "entry " << i;
    }
    const art::Sheet sheet = source_sheet(f.sheet);
    // Fatal, because the tile count drives the reads below; more tiles than the file has rows for
    // would run past its end.
    ASSERT_EQ(static_cast<int>(sheet.tiles.size()) * 14, f.rows);
    EXPECT_EQ(sheet.key, f.key);
    // The sheet is one tile wide, so a tile's 14 rows lie together as 280 bytes: tile 30 starts at
    // 1078 + 8400 = 9478.
    for (std::size_t n = 0; n < sheet.tiles.size(); ++n) {
        EXPECT_TRUE(std::equal(sheet.tiles[n].begin(), sheet.tiles[n].end(),
                               b.begin() + 1078 + static_cast<long>(280 * n)))
            << "tile " << n;
    }
}

TEST_P(BuiltSheet, NoTileIsBlank) {
    const SheetFile& f = GetParam();
    const auto b = test::read_bytes(test::data_dir() / f.name);
    ASSERT_EQ(b.size(), f.size);
    for (int n = 0; n < f.rows / 14; ++n) {
        int drawn = 0;
        for (int i = 0; i < 280; ++i)
            drawn += b[static_cast<std::size_t>(1078 + 280 * n + i)] != f.key;
        // Four pixels that differ from the key are enough, so small pictures pass while an empty
        // cell fails.
        EXPECT_GE(drawn, 4) << "tile " << n;
    }
}

TEST_P(BuiltSheet, KeyColourIsUnlikeEveryOtherEntry) {
    const SheetFile& f = GetParam();
    const art::Palette palette = source_palette(f.palette);
    const art::Rgb key = palette.entries[static_cast<std::size_t>(f.key)];
    for (int i = 0; i < 256; ++i) {
        // Only entries that the source palette lists are compared; an unlisted one may hold the
        // same colour as the key.
        if (i != f.key && palette.listed[static_cast<std::size_t>(i)]) {
            EXPECT_NE(palette.entries[static_cast<std::size_t>(i)], key) << "entry " << i;
        }
    }
}

// The names become part of the test names, where GoogleTest wants letters and digits and no
// repeats. The file names contain a dot, so the key colour picks a word instead.
INSTANTIATE_TEST_SUITE_P(Files, BuiltSheet, testing::ValuesIn(kSheets), [](const auto& item) {
    return std::string(item.param.key == 137 ? "Game" : "Proto");
});

// The game's sheet, by tile number.
class GameSheet : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, which is why the helpers below index
    // bytes without checking its size.
    void SetUp() override {
        bytes = test::read_bytes(test::data_dir() / "zanto.dat");
        ASSERT_EQ(bytes.size(), 29078u);
    }
    // Expects tile 0..99, x 0..19 and y 0..13. The last pixel, tile 99 at 19, 13, is byte 29077,
    // the file's last.
    std::uint8_t px(int tile, int x, int y) const {
        return bytes[static_cast<std::size_t>(1078 + 280 * tile + 20 * y + x)];
    }
    bool row_drawn(int tile, int y) const {
        for (int x = 0; x < 20; ++x)
            if (px(tile, x, y) != 137) return true;
        return false;
    }
    // The distinct palette indexes of a tile's 280 pixels; transparent pixels count too, as 137.
    std::set<int> colours(int tile) const {
        std::set<int> c;
        for (int i = 0; i < 280; ++i)
            c.insert(bytes[static_cast<std::size_t>(1078 + 280 * tile + i)]);
        return c;
    }
    // Compares palette indexes, not the colours they show, so two tiles that look alike through
    // different indexes count as different.
    bool same(int a, int b) const {
        return std::equal(bytes.begin() + 1078 + 280 * a, bytes.begin() + 1078 + 280 * (a + 1),
                          bytes.begin() + 1078 + 280 * b);
    }
    std::vector<std::uint8_t> bytes;
};

TEST_F(GameSheet, BackgroundTilesAreOpaque) {
    for (int tile : {87, 88, 89, 94}) {
        EXPECT_EQ(colours(tile).count(137), 0u) << "tile " << tile;
    }
}

TEST_F(GameSheet, BackgroundsTileWithoutSeams) {
    // Where a background tile meets the next copy (or the window block meets the wall),
    // no more neighbouring pixels change than between two columns or rows inside a tile.
    auto columns_differ = [&](int left, int xl, int right, int xr) {
        // Counts the rows, 0..14, in which the two columns have different palette indexes; a seam
        // is measured with the same count as the inside of a tile.
        int differ = 0;
        for (int y = 0; y < 14; ++y) differ += px(left, xl, y) != px(right, xr, y);
        return differ;
    };
    auto rows_differ = [&](int upper, int yu, int lower, int yl) {
        int differ = 0;
        for (int x = 0; x < 20; ++x) differ += px(upper, x, yu) != px(lower, x, yl);
        return differ;
    };
    // The busiest of the 19 neighbouring column pairs inside the tile sets the limit for its
    // seams, so a detailed tile is allowed more change than a plain one.
    auto inner_columns = [&](int tile) {
        int most = 0;
        for (int x = 0; x < 19; ++x) most = std::max(most, columns_differ(tile, x, tile, x + 1));
        return most;
    };
    auto inner_rows = [&](int tile) {
        int most = 0;
        for (int y = 0; y < 13; ++y) most = std::max(most, rows_differ(tile, y, tile, y + 1));
        return most;
    };
    // These two repeat against themselves both ways: column 19 meets column 0 of the next copy,
    // and row 13 meets row 0 of the one below.
    for (int tile : {87, 94}) {
        EXPECT_LE(columns_differ(tile, 19, tile, 0), inner_columns(tile)) << "tile " << tile;
        EXPECT_LE(rows_differ(tile, 13, tile, 0), inner_rows(tile)) << "tile " << tile;
    }
    // Going down, 87 is followed by 88, 88 by 89 and 89 by 87 again. The joins with 87 are held to
    // the limit of 87, the inner one to that of 88.
    EXPECT_LE(rows_differ(87, 13, 88, 0), inner_rows(87));
    EXPECT_LE(rows_differ(89, 13, 87, 0), inner_rows(87));
    EXPECT_LE(rows_differ(88, 13, 89, 0), inner_rows(88));
    // Sideways, 87 may stand on either side of both tiles, so each is checked at its left and its
    // right edge.
    for (int tile : {88, 89}) {
        EXPECT_LE(columns_differ(87, 19, tile, 0), inner_columns(87)) << "tile " << tile;
        EXPECT_LE(columns_differ(tile, 19, 87, 0), inner_columns(87)) << "tile " << tile;
    }
}

TEST_F(GameSheet, NoTilePixelUsesTheRampsTextOrEditorColours) {
    // Covers all 100 tiles of the sheet. The key colour 137 is below 200, so transparent pixels
    // pass as well.
    for (int tile = 0; tile < 100; ++tile) {
        for (int c : colours(tile)) {
            EXPECT_TRUE(c < 200) << "tile " << tile << " colour " << c;
        }
    }
}

TEST_F(GameSheet, FiguresStandOnTheirLastRow) {
    // The hero and the walkers stand on a floor at the cell below their image.
    for (int frame = 0; frame < 4; ++frame) EXPECT_TRUE(row_drawn(54 + 2 * frame, 13)) << frame;
    // Single-cell figures: one drawn pixel in row 13 is enough to show that there is no gap above
    // the floor.
    for (int tile : {63, 65, 67, 69, 70, 71, 72, 73, 74, 75}) {
        EXPECT_TRUE(row_drawn(tile, 13)) << "tile " << tile;
    }
}

TEST_F(GameSheet, WhatIsStoodOnIsDrawnFromItsTopRow) {
    for (int tile : {0, 2, 4, 6, 7, 24, 25, 26, 36, 38, 39, 41, 43, 44, 45, 46, 49, 51}) {
        // The two corner pixels are left out, so a tile may have rounded corners; the 18 between
        // them must all be drawn.
        for (int x = 1; x < 19; ++x)
            EXPECT_NE(px(tile, x, 0), 137) << "tile " << tile << " x " << x;
    }
}

TEST_F(GameSheet, AnimatedPairsDiffer) {
    // The first frames 8..14 pair with 15..21, seven tiles further on: 8 with 15, up to 14 with
    // 21.
    for (int n = 8; n <= 14; ++n) EXPECT_FALSE(same(n, n + 7)) << "tile " << n;
    EXPECT_FALSE(same(83, 85));
    for (int n = 90; n < 93; ++n) EXPECT_FALSE(same(n, n + 1)) << "tile " << n;
}

TEST_F(GameSheet, CycledColoursAreUsedWhereTheyAnimate) {
    // True as soon as one pixel of one listed tile falls in first..last, both included; the other
    // tiles of the list need not use the range.
    auto uses = [&](std::initializer_list<int> tiles, int first, int last) {
        for (int t : tiles)
            for (int c : colours(t))
                if (c >= first && c <= last) return true;
        return false;
    };
    EXPECT_TRUE(uses({12, 13, 14}, 7, 11));  // the lagoon flows
    EXPECT_TRUE(uses({83, 85}, 12, 14));     // the torch flame glows
    EXPECT_TRUE(uses({95, 98}, 158, 159));   // stars and lanterns twinkle
}

TEST_F(GameSheet, PaletteHoldsTheFixedColours) {
    const art::Palette p = source_palette("art/zanto.pal");
    EXPECT_EQ(p.entries[0], (art::Rgb{0, 0, 0}));
    EXPECT_EQ(p.entries[250], (art::Rgb{255, 255, 0}));
    EXPECT_EQ(p.entries[255], (art::Rgb{255, 255, 255}));
    // Rotating a range only shows when its colours differ.
    for (auto [first, last] : {std::pair{7, 11}, std::pair{12, 14}, std::pair{158, 159}}) {
        // Collects the range's colours as a set, so a repeated colour makes it smaller than the
        // range: 7..11 must yield five.
        std::set<std::tuple<int, int, int>> distinct;
        for (int i = first; i <= last; ++i) {
            const art::Rgb& e = p.entries[static_cast<std::size_t>(i)];
            distinct.insert({e.r, e.g, e.b});
        }
        EXPECT_EQ(static_cast<int>(distinct.size()), last - first + 1) << first;
    }
    // The editor's text colours stand out from its grey panel (grey 40).
    for (int i : {5, 47}) {
        const art::Rgb& e = p.entries[static_cast<std::size_t>(i)];
        // The brightest channel decides, so a saturated colour with one strong channel passes like
        // a near-white one.
        EXPECT_GT(std::max({e.r, e.g, e.b}), 200) << "entry " << i;
    }
}

TEST(ProtoSheet, CoinIsTileTwentyAndKeepsOffTheReservedColours) {
    const auto b = test::read_bytes(test::data_dir() / "zanto16m.bmp");
    ASSERT_EQ(b.size(), 11718u);
    const auto game = test::read_bytes(test::data_dir() / "zanto.dat");
    ASSERT_EQ(game.size(), 29078u);
    const art::Palette proto = source_palette("proto-art/proto.pal");
    const art::Palette zanto = source_palette("art/zanto.pal");
    // The prototype's coin looks like the game's coin 29.
    for (std::size_t i = 0; i < 280; ++i) {
        // The same pixel in both files: the prototype's coin starts at 1078 + 5600 = 6678, the
        // game's at 1078 + 8120 = 9198.
        const int p = b[1078 + 280 * 20 + i], g = game[1078 + 280 * 29 + i];
        // The outlines must agree first, each sheet with its own key. The palettes number their
        // colours differently, so drawn pixels are then compared by colour and not by index.
        ASSERT_EQ(p == 13, g == 137) << "pixel " << i;
        if (p != 13) {
            EXPECT_EQ(proto.entries[static_cast<std::size_t>(p)],
                      zanto.entries[static_cast<std::size_t>(g)]);
        }
    }
    // All 38 tiles at 280 bytes each, 10640 in total. Index 47 is the colour in which the
    // prototype draws its text.
    for (std::size_t i = 0; i < 10640; ++i) {
        const int c = b[1078 + i];
        EXPECT_FALSE(c == 47 || (c >= 100 && c <= 134)) << "pixel " << i << " colour " << c;
    }
    // The hero's feet reach the last row of each frame.
    for (int frame = 0; frame < 4; ++frame) {
        // The lower tile of a frame, 31, 33, 35 or 37; its last row starts 260 bytes in, after 13
        // rows of 20.
        const int tile = 31 + 2 * frame;
        bool drawn = false;
        for (int x = 0; x < 20; ++x)
            drawn |= b[static_cast<std::size_t>(1078 + 280 * tile + 260 + x)] != 13;
        EXPECT_TRUE(drawn) << "frame " << frame;
    }
}

// The font.
class FontFile : public testing::Test {
  protected:
    // 3584 bytes are 256 glyphs of 14 bytes, one byte for each row, so glyph() can take any code
    // from 0 to 255.
    void SetUp() override {
        bytes = test::read_bytes(test::data_dir() / "zanto.fnt");
        ASSERT_EQ(bytes.size(), 3584u);
    }
    std::vector<std::uint8_t> glyph(int code) const {
        return {bytes.begin() + 14 * code, bytes.begin() + 14 * (code + 1)};
    }
    std::vector<std::uint8_t> bytes;
};

TEST_F(FontFile, PrintableGlyphsAreDrawnAndAllDiffer) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int code = 33; code <= 126; ++code) {
        const auto g = glyph(code);
        EXPECT_TRUE(std::any_of(g.begin(), g.end(), [](auto b) { return b != 0; }))
            << "glyph " << code;
        // The set compares all 14 bytes, and insert reports false when an earlier code already had
        // the same picture.
        EXPECT_TRUE(seen.insert(g).second) << "glyph " << code << " repeats another";
    }
    // The space stays out of the loop above, since it must be blank where the others must not be.
    const auto space = glyph(32);
    EXPECT_TRUE(std::all_of(space.begin(), space.end(), [](auto b) { return b == 0; }));
}

TEST_F(FontFile, GlyphBytesFollowTheSourceWithBitSevenLeftmost) {
    auto parsed =
        art::parse_font(test::read_text(std::string(ZANTO_ASSETS_DIR) + "/font/zanto.font"));
    ASSERT_TRUE(parsed.ok());
    // Compares the whole file with the parsed source, so codes outside the printable range are
    // covered too.
    EXPECT_EQ(parsed.value().bytes, bytes);
    // The bar of 'T' spans the glyph's left columns: its top row starts at bit 7.
    const auto t = glyph('T');
    // Takes the first row that is not empty, so the check does not depend on how many blank rows
    // lie above the letter.
    const auto top = *std::find_if(t.begin(), t.end(), [](auto b) { return b != 0; });
    EXPECT_TRUE(top & 0x80);
    // 'L' has its stem on the left and its foot reaches right.
    const auto l = glyph('L');
    // In row 3, mask 0x40 is the second column from the left and 0x01 the last, so a mirrored
    // glyph would fail here.
    EXPECT_TRUE(l[3] & 0x40);
    EXPECT_FALSE(l[3] & 0x01);
}

}  // namespace
