// The art source parsers: what they accept, and every malformed source refused with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "art_output.h"
#include "art_source.h"
#include "support.h"

namespace {

// Feeds text to the parsers in-process and checks the values read, or the line and reason of a
// refusal. Malformed sources are tables of Bad, with one parameterised suite per parser, and go
// through expect_refused. The shared strings and rows() have known line counts, on which the
// expected line numbers rest. The last test damages real asset files with a seeded generator and
// checks that an error, if there is one, names a line of the damaged text.
std::string rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + "\n";
    return text;
}

// 4 + 12 + 4 = 20 characters, the full width of a tile. It starts with the key's character, which
// the opaque case below relies on.
const std::string kRow = "....aaaaaaaaaaaa....";
const std::string kHead = "tiles 1\nkey 137\nlegend . 137\nlegend a 5\n";
const std::string kOneTile = kHead + "tile 0\n" + rows(14, kRow);

TEST(PaletteSource, ReadsEntriesCommentsAndCrLf) {
    // Mixes CR LF with a plain LF, and adds leading blanks and a comment after an entry; none of
    // these may end up in a number.
    auto p = art::parse_palette("# colours\r\n  7 10 20 30   # water\r\n\r\n255 255 254 253\n");
    ASSERT_TRUE(p.ok()) << p.error().reason;
    EXPECT_EQ(p.value().entries[7], (art::Rgb{10, 20, 30}));
    EXPECT_EQ(p.value().entries[255], (art::Rgb{255, 254, 253}));
    EXPECT_TRUE(p.value().listed[7]);
    // The listed flag tells an entry that was left out from one given as black, since both have
    // the colour 0, 0, 0.
    EXPECT_FALSE(p.value().listed[8]);
    EXPECT_EQ(p.value().entries[8], (art::Rgb{0, 0, 0}));  // unlisted entries are black
}

TEST(SheetSource, ReadsTilesThroughTheLegend) {
    // The last row ends in two blanks, which must not count towards its 20 characters. An opaque
    // tile may not use the key, hence rows of 'a' and 'b' alone.
    auto s = art::parse_sheet(kHead + "legend b 200\n\ntile 0 opaque  # one\n" +
                              rows(13, std::string(20, 'a')) + "bbbbbbbbbbbbbbbbbbbb  \n");
    ASSERT_TRUE(s.ok()) << s.error().line << ": " << s.error().reason;
    const art::Sheet& sheet = s.value();
    EXPECT_EQ(sheet.key, 137);
    ASSERT_EQ(sheet.tiles.size(), 1u);
    EXPECT_TRUE(sheet.opaque[0]);
    EXPECT_EQ(sheet.tiles[0][0], 5);
    // Pixels are stored row by row, so the last of 20 x 14 is index 279, and it holds the legend's
    // 200 rather than the letter.
    EXPECT_EQ(sheet.tiles[0][279], 200);
}

TEST(FontSource, ReadsGlyphsBitSevenLeftmost) {
    // The first row starts with '#', which must be read as a pixel here, although the same sign
    // starts a comment after "glyph 65".
    auto f = art::parse_font("height 2\nglyph 65 # A\n#......#\n.#.#.#.#\n");
    ASSERT_TRUE(f.ok()) << f.error().reason;
    // Room for all 256 codes at 2 bytes each, however few glyphs the source gives.
    ASSERT_EQ(f.value().bytes.size(), 512u);
    // Glyph 65 starts at 65 x 2 = 130. "#......#" is binary 10000001, or 0x81, and ".#.#.#.#" is
    // 01010101, or 0x55.
    EXPECT_EQ(f.value().bytes[130], 0x81);
    EXPECT_EQ(f.value().bytes[131], 0x55);
    EXPECT_TRUE(f.value().defined[65]);
    EXPECT_FALSE(f.value().defined[66]);
    EXPECT_EQ(f.value().bytes[132], 0);  // glyphs not given are blank
}

TEST(SceneSource, ReadsBackgroundBlockAndCells) {
    auto s = art::parse_scene("background 87\nblock 88\n1 . 29\n\n53\n");
    ASSERT_TRUE(s.ok()) << s.error().reason;
    EXPECT_EQ(s.value().background, 87);
    EXPECT_EQ(s.value().block, 88);
    ASSERT_EQ(s.value().cells.size(), 2u);
    // A '.' is an empty cell and is stored as -1, which cannot be mistaken for tile 0. The blank
    // line adds no row, and rows may differ in length.
    EXPECT_EQ(s.value().cells[0], (std::vector<int>{1, -1, 29}));
    EXPECT_EQ(s.value().cells[1], (std::vector<int>{53}));
}

// One malformed source with the error it must give. The label is printed when a check fails, as
// the parameter's number alone would not tell which case it was.
struct Bad {
    const char* what;
    std::string text;
    int line;
    const char* reason;  // a part of the message
};

// The parser refused the text on the expected line, with the expected part in its reason.
template <class T>
void expect_refused(const art::Parsed<T>& parsed, const Bad& bad) {
    // Leaves this helper when the text was accepted, so error() is not asked of a successful
    // parse.
    ASSERT_FALSE(parsed.ok()) << bad.what;
    const art::SourceError& e = parsed.error();
    EXPECT_EQ(e.line, bad.line) << bad.what << ": " << e.reason;
    // Looks for a part of the reason, so a case can name just the words that matter to it.
    EXPECT_NE(e.reason.find(bad.reason), std::string::npos) << bad.what << ": " << e.reason;
}

// Each parser needs a suite class of its own, because the values instantiated below are tied to
// the suite's name.
class BadPalette : public testing::TestWithParam<Bad> {};
TEST_P(BadPalette, IsRefusedWithItsLine) {
    expect_refused(art::parse_palette(GetParam().text), GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Sources, BadPalette,
    testing::Values(
        Bad{"three numbers", "0 0 0\n", 1, "expected 'index red green blue'"},
        Bad{"five numbers", "# x\n1 2 3 4 5\n", 2, "expected 'index red green blue'"},
        Bad{"index too big", "0 0 0 0\n256 1 2 3\n", 2,
            "palette index '256' is not a number 0..255"},
        Bad{"negative index", "-1 0 0 0\n", 1, "palette index '-1'"},
        Bad{"word for a colour", "5 1 2 x\n", 1, "colour component 'x' is not a number 0..255"},
        Bad{"component too big", "5 1 256 2\n", 1, "colour component '256'"},
        Bad{"trailing letters", "5 1 2 3x\n", 1, "colour component '3x'"},
        Bad{"index twice", "1 1 1 1\n\n# c\n1 2 2 2\n", 4, "given twice (first on line 1)"}));

class BadSheet : public testing::TestWithParam<Bad> {};
TEST_P(BadSheet, IsRefusedWithItsLine) {
    expect_refused(art::parse_sheet(GetParam().text), GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Sources, BadSheet,
    testing::Values(
        Bad{"empty", "", 1, "no 'tiles COUNT' line"},
        Bad{"no count", "key 137\nlegend a 5\ntile 0\n" + rows(14, kRow), 3,
            "'tiles COUNT' must come before the first tile"},
        Bad{"no key", "tiles 1\ntile 0\n" + rows(14, kRow), 2, "'key INDEX' must come before"},
        Bad{"count twice", "tiles 1\ntiles 2\n", 2, "tile count given twice"},
        Bad{"count zero", "tiles 0\n", 1, "tile count '0' is not a number 1..4096"},
        Bad{"key twice", "tiles 1\nkey 1\nkey 2\n", 3, "key colour given twice"},
        Bad{"key too big", "tiles 1\nkey 300\n", 1 + 1, "key colour '300'"},
        Bad{"legend before key", "tiles 1\nlegend a 5\n", 2, "key colour must be given before"},
        Bad{"legend of two letters", kHead + "legend ab 5\n", 5,
            "expected 'legend CHARACTER INDEX'"},
        Bad{"legend letter twice", kHead + "legend a 6\n", 5, "legend character 'a' given twice"},
        Bad{"legend index word", kHead + "legend b x\n", 5, "palette index 'x'"},
        Bad{"second letter for the key", kHead + "legend , 137\n", 5,
            "the key colour already has a legend character"},
        Bad{"reserved colour in the legend", "tiles 1\nkey 137\nreserve 200 255\nlegend b 250\n", 4,
            "palette index 250 is reserved"},
        Bad{"reserving a colour in use", kHead + "reserve 1 9\n", 5,
            "palette index 5 is already in the legend"},
        Bad{"reserve backwards", kHead + "reserve 9 1\n", 5, "reserved range"},
        Bad{"unknown directive", kHead + "tyle 0\n", 5, "unknown directive 'tyle'"},
        Bad{"tile out of order", kHead + "tile 1\n" + rows(14, kRow), 5,
            "expected tile 0, found '1'"},
        Bad{"unknown flag", kHead + "tile 0 clear\n" + rows(14, kRow), 5,
            "expected 'tile NUMBER' or 'tile NUMBER opaque'"},
        Bad{"short row",
            kHead + "tile 0\n" + rows(3, kRow) + "...aaaaaaaaaaaa....\n" + rows(10, kRow), 9,
            "row of tile 0 is 19 characters long, expected 20"},
        Bad{"long row", kHead + "tile 0\n" + rows(13, kRow) + kRow + "a\n", 19,
            "21 characters long"},
        Bad{"letter not in the legend",
            kHead + "tile 0\n" + rows(2, kRow) + "..z" + kRow.substr(3) + "\n" + rows(11, kRow), 8,
            "character 'z' at column 3 is not in the legend"},
        Bad{"rows end early", kHead + "tile 0\n" + rows(5, kRow), 10,
            "tile 0 has 5 rows, expected 14"},
        Bad{"transparent pixel in an opaque tile", kHead + "tile 0 opaque\n" + rows(14, kRow), 6,
            "opaque tile 0 has a transparent pixel at column 1"},
        Bad{"more tiles than counted", kOneTile + "tile 1\n" + rows(14, kRow), 20,
            "tile 1 is beyond the 1 tiles of the sheet"},
        Bad{"fewer tiles than counted", "tiles 2\n" + kOneTile.substr(8), 19,
            "the sheet has 1 tiles, expected 2"},
        Bad{"key after the first tile", kOneTile + "key 3\n", 20, "key colour given twice"}));

class BadFont : public testing::TestWithParam<Bad> {};
TEST_P(BadFont, IsRefusedWithItsLine) {
    expect_refused(art::parse_font(GetParam().text), GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Sources, BadFont,
    testing::Values(Bad{"empty", "\n\n", 2, "no 'height ROWS' line"},
                    Bad{"glyph before height", "glyph 65\n", 1,
                        "'height ROWS' must come before the first glyph"},
                    Bad{"height zero", "height 0\n", 1, "glyph height '0' is not a number 1..32"},
                    Bad{"height twice", "height 2\nheight 2\n", 2, "glyph height given twice"},
                    Bad{"code too big", "height 1\nglyph 256\n#\n", 2, "character code '256'"},
                    Bad{"code a letter", "height 1\nglyph A\n", 2, "character code 'A'"},
                    Bad{"glyph twice", "height 1\nglyph 7\n........\n\nglyph 7\n........\n", 5,
                        "glyph 7 given twice (first on line 2)"},
                    Bad{"row too short", "height 2\nglyph 1\n........\n.......\n", 4,
                        "glyph row is 7 characters long, expected 8"},
                    Bad{"odd pixel", "height 2\nglyph 1\n...x....\n........\n", 3,
                        "glyph pixel 'x' at column 4 is neither '#' nor '.'"},
                    Bad{"rows end early", "height 3\nglyph 1\n........\n", 3,
                        "glyph 1 has 1 rows, expected 3"},
                    Bad{"unknown directive", "height 1\nglyf 1\n", 2, "unknown directive 'glyf'"}));

class BadScene : public testing::TestWithParam<Bad> {};
TEST_P(BadScene, IsRefusedWithItsLine) {
    expect_refused(art::parse_scene(GetParam().text), GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Sources, BadScene,
    testing::Values(
        Bad{"empty", "# nothing\n", 1, "the scene has no rows"},
        Bad{"word in a row", "1 2\n3 q\n", 2, "cell 'q' is neither a tile number nor '.'"},
        Bad{"background after rows", "1 2\nbackground 3\n", 2, "must come before the rows"},
        Bad{"background word", "background x\n", 1, "tile 'x' is not a number"},
        Bad{"block without tile", "block\n", 1, "expected 'block' TILE"}));

// The scene parser is not given a sheet, so a tile number that is too high reads without error and
// is caught when the picture is made. The sheet has only tile 0, which makes 1 the first number
// beyond it; the empty cell before it is no error. The message counts scenes from 1.
TEST(ContactSheet, RefusesASceneBeyondTheSheet) {
    auto palette = art::parse_palette("0 0 0 0\n");
    auto sheet = art::parse_sheet(kOneTile);
    auto scene = art::parse_scene("0 . 1\n");
    ASSERT_TRUE(palette.ok() && sheet.ok() && scene.ok());
    auto image = art::render_contact_sheet(palette.value(), sheet.value(), {scene.value()});
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().reason, "scene 1 uses tile 1, beyond the sheet");
}

// The error of a refused source, or nothing when the parser read it.
template <class T>
std::optional<art::SourceError> refusal(const art::Parsed<T>& parsed) {
    if (parsed.ok()) return std::nullopt;
    return parsed.error();
}

// Damaged copies of the real sources (cut short, bytes changed, lines dropped) are either
// read or refused with a line that exists in the damaged text.
TEST(DamagedSources, AreReadOrRefusedWithALineOfTheText) {
    const std::string assets = ZANTO_ASSETS_DIR;
    // A fixed seed with a generator whose sequence the standard defines, so a failure named by
    // file and round can be reproduced.
    std::mt19937 random(1234);
    // The number selects the parser in the second switch: 0 palette, 1 sheet, 2 font, and anything
    // else scene.
    const std::pair<std::string, int> files[] = {{"art/zanto.pal", 0},
                                                 {"art/zanto.sheet", 1},
                                                 {"font/zanto.font", 2},
                                                 {"art/sample.scene", 3},
                                                 {"proto-art/proto.sheet", 1}};
    for (const auto& [file, kind] : files) {
        const std::string original = test::read_text(assets + "/" + file);
        for (int round = 0; round < 200; ++round) {
            // Each round starts from the undamaged text, so damage does not add up over the
            // rounds.
            std::string text = original;
            switch (round % 3) {
                case 0:
                    // The new length is 0 to size - 1, so at least one character goes and the text
                    // may become empty. The file itself must not be empty, or the remainder would
                    // divide by zero.
                    text.resize(random() % text.size());
                    break;
                case 1:
                    for (int k = 0; k < 3; ++k) {
                        // A changed byte may be a newline or replace one, so the number of lines
                        // can change as well.
                        text[random() % text.size()] = static_cast<char>(random() % 256);
                    }
                    break;
                default: {
                    const std::size_t at = text.find('\n', random() % text.size());
                    // Removes a newline and the line after it: with "a\nb\nc\n" and at = 1, the
                    // next newline is at 3, two characters go and "a\nc\n" remains. When no
                    // newline follows, the count is larger than what is left and erase stops at
                    // the end of the text.
                    if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
                }
            }
            const int lines =
                std::max<int>(1, static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                                     (text.empty() || text.back() == '\n' ? 0 : 1));
            std::optional<art::SourceError> error;
            switch (kind) {
                case 0:
                    error = refusal(art::parse_palette(text));
                    break;
                case 1:
                    error = refusal(art::parse_sheet(text));
                    break;
                case 2:
                    error = refusal(art::parse_font(text));
                    break;
                default:
                    error = refusal(art::parse_scene(text));
            }
            // Damage can leave a valid source, for instance when it hits a comment, so a text that
            // was read needs no further check.
            if (error) {
                EXPECT_GE(error->line, 1) << file << " round " << round;
                EXPECT_LE(error->line, lines)
                    << file << " round " << round << ": " << error->reason;
                EXPECT_FALSE(error->reason.empty());
            }
        }
    }
}

}  // namespace
