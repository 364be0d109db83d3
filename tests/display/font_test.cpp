// Glyph drawing from fontData and from the built-in 8 x 8 set: bit order, advance, clipping.
#include "display/font.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "target.h"

namespace {

// Replaces the global font with a blank one of 256 glyphs, 14 bytes each, so that a test sees just
// the glyph rows it sets itself.
class Font : public test::TargetTest {
  protected:
    void SetUp() override {
        TargetTest::SetUp();
        glyphs_.assign(256 * 14, 0);
        // Saved before being overwritten, because the globals are shared with every other test in
        // the program.
        savedData_ = fontData;
        savedHeight_ = glyphHeight;
        // The global points into glyphs_, so the vector must not be resized while a test runs.
        fontData = glyphs_.data();
        glyphHeight = 14;
    }
    void TearDown() override {
        // Put back before the fixture and its vector go away, or fontData would be left dangling.
        fontData = savedData_;
        glyphHeight = savedHeight_;
        TargetTest::TearDown();
    }
    void SetGlyph(int code, std::uint8_t row_bits) {
        // Steps by a fixed 14 bytes whatever glyphHeight says, so a test that changes the height
        // has to fill glyphs_ directly.
        for (int i = 0; i < 14; ++i) glyphs_[static_cast<std::size_t>(code * 14 + i)] = row_bits;
    }

    std::vector<std::uint8_t> glyphs_;

  private:
    std::uint8_t* savedData_ = nullptr;
    std::uint8_t savedHeight_ = 0;
};

TEST_F(Font, CharReadsItsFourteenBytes) {
    // Bytes 910..923 are glyph 65; one bit per row walks across the columns.
    for (std::size_t i = 0; i < 14; ++i)
        glyphs_[910 + i] = static_cast<std::uint8_t>(0x80 >> (i % 8));
    // Byte 909 is the last row of glyph 64 and byte 924 the first of glyph 66. Filled with set
    // bits, they would add pixels if the read started early or ran on.
    glyphs_[909] = 0xFF;
    glyphs_[924] = 0xFF;
    DrawChar(10, 20, 65, 4);
    EXPECT_EQ(changed(), 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(at(10 + i % 8, 20 + i), 4) << "row " << i;
}

TEST_F(Font, Bit7IsTheLeftColumnAndBit0TheRight) {
    glyphs_[66 * 14] = 0x80;
    glyphs_[66 * 14 + 1] = 0x01;
    DrawChar(30, 40, 66, 5);
    EXPECT_EQ(at(30, 40), 5);
    EXPECT_EQ(at(37, 41), 5);
    EXPECT_EQ(changed(), 2);
}

TEST_F(Font, AllZeroGlyphChangesNothing) {
    DrawChar(0, 0, 'Q', 5);
    // Blank glyphs leave the target showing; no background is painted behind text.
    DrawText(0, 0, "QQQ", 5);
    EXPECT_EQ(changed(), 0);
}

TEST_F(Font, TextAdvancesNinePixels) {
    SetGlyph('A', 0xFF);
    SetGlyph('B', 0xFF);
    DrawText(10, 20, "AB", 6);
    for (int x = 0; x < kScreenWidth; ++x) {
        // The first glyph covers columns 10 to 17, column 18 stays empty, and the second starts at
        // 10 + 9 = 19.
        const bool drawn = (x >= 10 && x <= 17) || (x >= 19 && x <= 26);
        EXPECT_EQ(at(x, 20), drawn ? 6 : kBackground) << x;
        EXPECT_EQ(at(x, 33), drawn ? 6 : kBackground) << x;
    }
    EXPECT_EQ(changed(), 16 * 14);
}

TEST_F(Font, SpaceIsItsOwnGlyphAndNothingIsSpecial) {
    SetGlyph(' ', 0x80);
    SetGlyph('\n', 0x01);
    // The newline is drawn as glyph 10 in the second cell, where bit 0 lands on column 9 + 7 = 16.
    // One column of 14 rows from each glyph makes 28 pixels.
    DrawText(0, 0, " \n", 1);
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(9 + 7, 0), 1);
    EXPECT_EQ(changed(), 28);
}

TEST_F(Font, EmptyTextDrawsNothing) {
    // Glyph 0 is filled so that drawing a terminating zero byte would show.
    SetGlyph(0, 0xFF);
    DrawText(0, 0, "", 1);
    EXPECT_EQ(changed(), 0);
}

TEST_F(Font, TextAtTheRightEdgeShowsFiveColumns) {
    SetGlyph('A', 0xFF);
    // Columns 315 to 319 are left for the first glyph; the second would start at 324 and is wholly
    // off the screen.
    DrawText(315, 0, "AA", 2);
    EXPECT_EQ(changed(), 5 * 14);
    EXPECT_EQ(at(315, 0), 2);
    EXPECT_EQ(at(319, 13), 2);
    EXPECT_EQ(at(0, 0), kBackground);  // nothing wraps into the next row
    EXPECT_EQ(at(0, 1), kBackground);
}

TEST_F(Font, TextAboveTheTopShowsRowsFiveAndBelow) {
    // Each glyph row has its bit in column 7 - i % 8, so the position of a pixel tells which row
    // was drawn.
    for (std::size_t i = 0; i < 14; ++i)
        glyphs_['A' * 14 + i] = static_cast<std::uint8_t>(1u << (i % 8));
    DrawText(100, -5, "A", 3);
    EXPECT_EQ(changed(), 9);
    for (int i = 5; i < 14; ++i) EXPECT_EQ(at(100 + 7 - i % 8, i - 5), 3) << "glyph row " << i;
}

TEST_F(Font, TextsStopAt255Characters) {
    SetGlyph('x', 0xFF);
    // Character 254 lands on column 0; character 255, if drawn, would land on column 9.
    DrawText(-254 * 9, 0, std::string(300, 'x'), 7);
    EXPECT_EQ(at(0, 0), 7);
    EXPECT_EQ(at(7, 0), 7);
    EXPECT_EQ(at(9, 0), kBackground);
    EXPECT_EQ(changed(), 8 * 14);
}

TEST_F(Font, GlyphHeightSetsTheRowsRead) {
    // The height is also the distance between glyphs: 'A' now starts at byte 65 * 8 = 520 and the
    // next glyph at 528.
    glyphHeight = 8;
    for (std::size_t i = 0; i < 8; ++i) glyphs_['A' * 8 + i] = 0x80;
    glyphs_['A' * 8 + 8] = 0xFF;  // the next glyph's first row
    DrawChar(0, 0, 'A', 1);
    EXPECT_EQ(changed(), 8);
}

TEST_F(Font, NothingIsDrawnBeforeAFontIsLoaded) {
    // A null pointer stands for no font, and both routines must return without reading it.
    // TearDown restores the old pointer.
    fontData = nullptr;
    DrawChar(10, 10, 'A', 1);
    DrawText(10, 10, "ABC", 1);
    EXPECT_EQ(changed(), 0);
}

using RomFont = test::TargetTest;

// The pixels of the ROM glyph for code drawn at (x0, y0), checked against the table bytes.
void ExpectRomGlyphAt(int code, const std::uint8_t* pixels, int x0, int y0) {
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Bit 7 is column 0, as in the loaded font. Clear bits are compared too, so a pixel
            // set by mistake inside the cell fails.
            const bool set = romFont[code * 8 + i] & (0x80 >> j);
            ASSERT_EQ(pixels[(y0 + i) * kScreenWidth + x0 + j] == 9, set)
                << "code " << code << " row " << i;
        }
    }
}

TEST_F(RomFont, RomCharReadsItsEightBytes) {
    // The letters are written as int{...} because a braced list in a range-for needs one common
    // type.
    for (int code : {0x00, 0x01, int{'A'}, int{'g'}, 0xB3, 0xFE, 0xFF}) {
        // Wipes the glyph of the previous round, which would otherwise add to the count below.
        ClearTarget(kBackground);
        DrawRomChar(40, 50, static_cast<std::uint8_t>(code), 9);
        ExpectRomGlyphAt(code, pixels(), 40, 50);
        int bits = 0;
        // As many pixels must change as the glyph has set bits, so nothing may be drawn outside
        // its 8 x 8 cell.
        for (int i = 0; i < 8; ++i) bits += std::popcount(romFont[code * 8 + i]);
        EXPECT_EQ(changed(), bits) << code;
    }
}

TEST_F(RomFont, RomTextAdvancesNinePixelsAndClips) {
    DrawRomText(300, -2, "\xDB\xDB\xDB", 9);  // full blocks
    // The first block on columns 300..307, the second on 309..316, the third on 318..319;
    // rows 2..7 of each.
    EXPECT_EQ(changed(), (8 + 8 + 2) * 6);
    // Columns 308 and 317 are the gaps between blocks, and row 6 lies just below the last glyph
    // row, -2 + 7 = 5.
    EXPECT_EQ(at(308, 0), kBackground);
    EXPECT_EQ(at(317, 5), kBackground);
    EXPECT_EQ(at(319, 5), 9);
    EXPECT_EQ(at(300, 6), kBackground);
}

TEST(RomFontTable, BlankGlyphsAreOnlyNulSpaceAndFF) {
    for (int code = 0; code < 256; ++code) {
        bool blank = true;
        for (int i = 0; i < 8; ++i) blank = blank && romFont[code * 8 + i] == 0;
        EXPECT_EQ(blank, code == 0 || code == ' ' || code == 0xFF) << code;
    }
}

TEST(RomFontTable, AllOtherGlyphsAreDistinct) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int code = 0; code < 256; ++code) {
        // The three blank glyphs are equal to each other and would be reported as duplicates.
        if (code == 0 || code == ' ' || code == 0xFF) continue;
        // emplace returns false in second when an equal glyph is already in the set.
        EXPECT_TRUE(seen.emplace(romFont + code * 8, romFont + code * 8 + 8).second) << code;
    }
}

TEST(RomFontTable, SomeGlyphsAsDrawn) {
    const std::uint8_t letterH[8] = {0xCC, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0xCC, 0x00};
    const std::uint8_t underscore[8] = {0, 0, 0, 0, 0, 0, 0, 0xFF};
    const std::uint8_t fullBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(romFont['H' * 8 + i], letterH[i]) << i;
        EXPECT_EQ(romFont['_' * 8 + i], underscore[i]) << i;
        EXPECT_EQ(romFont[0xDB * 8 + i], fullBlock[i]) << i;
    }
}

TEST(RomFontTable, LettersAndDigitsLeaveTheRightColumnEmpty) {
    // The 9-pixel advance then keeps two empty columns between characters.
    for (int code = '0'; code <= 'z'; ++code) {
        // The range from '0' to 'z' also holds punctuation, which may use the right column.
        if (!std::isalnum(code)) continue;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(romFont[code * 8 + i] & 0x01, 0) << char(code) << " row " << i;
    }
}

}  // namespace
