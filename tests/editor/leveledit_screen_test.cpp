// leveledit end to end: the editor's screen as --shot records it, checked pixel by pixel
// against the tile sheet and font it was drawn from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "leveledit_fixture.h"

namespace {

using editor_test::Art;
using editor_test::Script;
using editor_test::Words;
using editor_test::Workspace;

constexpr int kKeyColour = 137;
constexpr int kPanelFill = 210;
constexpr int kWhite = 255;

const Art& TheArt() {
    static const Art art;
    return art;
}

// Starts the editor on level, types keys, takes the screen once they have been drawn, and
// ends with Esc.
test::IndexedImage Screen(const std::vector<std::uint8_t>& level, Script keys = Script()) {
    Workspace dir;
    dir.Write("level03.dat", level);
    const int when = keys.Settled();
    const auto shot = (dir / "shot.png").string();
    const auto result = dir.Run(keys.Key("Esc"), {"level03.dat"}, {},
                                {"--shot", std::to_string(when) + ":" + shot});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return test::read_png(shot);
}

int Bar(int view_x, int x) {
    return 200 + ((view_x % 66) / 2 + x) % 33;
}

// Every pixel of tile at (x, y): the sheet's, or what lies beneath where it is transparent.
void ExpectTile(const test::IndexedImage& image, int x, int y, int tile,
                const std::function<int(int, int)>& beneath) {
    for (int py = 0; py < 14; ++py) {
        for (int px = 0; px < 20; ++px) {
            const int p = TheArt().TilePixel(tile, px, py);
            const int expected = p == kKeyColour ? beneath(x + px, y + py) : p;
            ASSERT_EQ(image.at(x + px, y + py), expected)
                << "tile " << tile << " pixel " << px << "," << py;
        }
    }
}

// The glyph's set pixels show colour; nothing else is checked.
void ExpectGlyph(const test::IndexedImage& image, int x, int y, int code, int colour) {
    for (int gy = 0; gy < 14; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
            if (TheArt().GlyphBit(code, gx, gy)) {
                ASSERT_EQ(image.at(x + gx, y + gy), colour)
                    << "glyph " << code << " pixel " << gx << "," << gy;
            }
        }
    }
}

// A shadowed text: the glyphs in colour, their shadow one pixel down and right in 0 where
// the glyphs themselves do not cover it.
void ExpectText(const test::IndexedImage& image, int x, int y, const std::string& text,
                int colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int gx0 = x + 9 * static_cast<int>(i);
        const auto code = static_cast<unsigned char>(text[i]);
        ExpectGlyph(image, gx0, y, code, colour);
        for (int gy = 0; gy < 14; ++gy) {
            for (int gx = 0; gx < 8; ++gx) {
                if (!TheArt().GlyphBit(code, gx, gy)) continue;
                // The shadow pixel, relative to the text's origin: under which glyph it lies.
                const int sx = gx0 + gx + 1 - x, sy = gy + 1;
                const bool covered =
                    sx % 9 < 8 && sy < 14 &&
                    TheArt().GlyphBit(
                        static_cast<unsigned char>(text[static_cast<std::size_t>(sx / 9)]), sx % 9,
                        sy);
                if (!covered) {
                    ASSERT_EQ(image.at(gx0 + gx + 1, y + gy + 1), 0) << text;
                }
            }
        }
    }
}

int Dac(int component) {
    return (component << 2) | (component >> 4);
}

// clang-format off
// The start at (90, 95) puts the view at the world's last corner (1680, 1260), cell (84, 90).
const std::vector<std::uint8_t> kLevel = Words({4, 1, 0, 0,
                                                 86 * 20, 91 * 14, 33,
                                                 87 * 20, 91 * 14, 200,   // no picture
                                                 88 * 20, 91 * 14, 150,   // no picture
                                                 99 * 20, 99 * 14, 34,
                                                 85 * 20, 93 * 14, 1,     // enemy kind 1: tile 70
                                                 90 * 20, 95 * 14, 255});
// clang-format on

TEST(LevelEditScreen, PaletteIsTheSheetsWithGreyRampAndWhite) {
    const auto image = Screen(kLevel);
    ASSERT_EQ(image.palette.size(), 256u);
    const auto& colours = TheArt().colours;
    for (int i = 1; i < 256; ++i) {
        const auto entry = static_cast<std::size_t>(i);
        std::array<std::uint8_t, 3> expected;
        if (i == 255) {
            expected = {255, 255, 255};
        } else if (i >= 200 && i <= 232) {
            const int grey = Dac(i <= 216 ? i - 200 : 232 - i);
            expected = {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                        static_cast<std::uint8_t>(grey)};
        } else {
            expected = {static_cast<std::uint8_t>(Dac(colours[entry * 4 + 2] >> 2)),
                        static_cast<std::uint8_t>(Dac(colours[entry * 4 + 1] >> 2)),
                        static_cast<std::uint8_t>(Dac(colours[entry * 4] >> 2))};
        }
        EXPECT_EQ(image.palette[entry], expected) << "entry " << i;
    }
    EXPECT_EQ(image.palette[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(LevelEditScreen, MapWindowShowsBarsTilesMarkerAndCursor) {
    const auto image = Screen(kLevel);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    const auto bars = [](int x, int) { return Bar(1680, x); };
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(image.at(x, 100), Bar(1680, x)) << x;  // window row 7 holds no tile
    }
    ExpectTile(image, 40, 14, 33, bars);    // cell (86, 91)
    ExpectTile(image, 20, 42, 70, bars);    // the enemy's marker tile, cell (85, 93)
    ExpectTile(image, 300, 126, 34, bars);  // cell (99, 99), the window's last
    for (int y = 14; y < 28; ++y) {
        for (int x = 60; x < 100; ++x) ASSERT_EQ(image.at(x, y), Bar(1680, x)) << x << "," << y;
    }
    ExpectGlyph(image, 6 * 20 + 6, 5 * 14 + 3, 'M', kWhite);

    // The cursor on cell (84, 90): the selected tile 0 as a preview inside a white outline.
    for (int x = 0; x < 19; ++x) {
        EXPECT_EQ(image.at(x, 0), kWhite);
        EXPECT_EQ(image.at(x, 13), kWhite);
    }
    for (int y = 0; y < 14; ++y) EXPECT_EQ(image.at(19, y), kWhite);
    for (int y = 0; y < 13; ++y) EXPECT_EQ(image.at(0, y), kWhite);
    for (int y = 1; y < 13; ++y) {
        for (int x = 1; x < 19; ++x) {
            const int p = TheArt().TilePixel(0, x, y);
            ASSERT_EQ(image.at(x, y), p == kKeyColour ? Bar(1680, x) : p) << x << "," << y;
        }
    }
}

TEST(LevelEditScreen, PanelHasItsBevelStripOutlineAndLegend) {
    const auto image = Screen(kLevel);
    struct Spot {
        int x, y, colour;
    };
    // clang-format off
    const Spot spots[] = {
        {0, 140, 216},   {318, 140, 216}, {319, 140, 206}, {1, 141, 216},  {317, 141, 216},
        {318, 141, 206}, {0, 199, 216},   {1, 199, 206},   {319, 199, 206}, {1, 198, 216},
        {2, 198, 206},   {318, 198, 206}, {319, 197, 206}, {319, 198, 0}, {318, 199, 206},
        // The bevel leaves the pixel (319, 198) out: it keeps the clear colour.
        {2, 142, 210},   {317, 197, 210}, {100, 170, 210}, {108, 148, 210}, {311, 193, 210},
        {313, 170, 210}, {106, 170, 210}, {109, 149, 210},
    };
    // clang-format on
    for (const Spot& s : spots) EXPECT_EQ(image.at(s.x, s.y), s.colour) << s.x << "," << s.y;
    for (int x = 107; x <= 312; ++x) {
        EXPECT_EQ(image.at(x, 147), 47) << x;
        EXPECT_EQ(image.at(x, 194), 47) << x;
    }
    for (int y = 147; y <= 194; ++y) {
        EXPECT_EQ(image.at(107, y), 47) << y;
        EXPECT_EQ(image.at(312, y), 47) << y;
    }
    const auto fill = [](int, int) { return kPanelFill; };
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 3; ++j) ExpectTile(image, 110 + 20 * i, 150 + 14 * j, i * 3 + j, fill);
    }
    ExpectGlyph(image, 5, 145, 'M', kWhite);
    ExpectText(image, 15, 145, "-Zanto", 47);
}

TEST(LevelEditScreen, PanelFocusMovesTheCursorToTheStrip) {
    const auto image = Screen(kLevel, Script().Key("Tab").Key("Right").Key("Down"));
    // No cursor and no preview on the map: cell (84, 90) shows the bars.
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 20; ++x) ASSERT_EQ(image.at(x, y), Bar(1680, x)) << x << "," << y;
    }
    const int x0 = 130, y0 = 164;  // strip column 1, row 1
    for (int x = x0; x < x0 + 19; ++x) {
        EXPECT_EQ(image.at(x, y0), kWhite);
        EXPECT_EQ(image.at(x, y0 + 13), kWhite);
    }
    for (int y = y0; y < y0 + 14; ++y) EXPECT_EQ(image.at(x0 + 19, y), kWhite);
    for (int y = y0; y < y0 + 13; ++y) EXPECT_EQ(image.at(x0, y), kWhite);
    EXPECT_NE(image.at(110, 150), kWhite);
}

// Each key is one redraw; a key without a character code is two: its 0, then its scan code.
TEST(LevelEditScreen, ArrowKeyMovesOnItsSecondRedraw) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    Script keys;
    const int right = keys.Next();
    keys.Key("Right");
    const int shift_m = keys.Next() + 1;  // M goes down one retrace after Shift
    keys.Shifted("M");
    std::vector<std::string> shots;
    for (int when : {right, right + 1, right + 2, shift_m, shift_m + 1}) {
        shots.insert(shots.end(), {"--shot", std::to_string(when) + ":" +
                                                 (dir / (std::to_string(when) + ".png")).string()});
    }
    const auto result = dir.Run(keys.Key("Esc"), {"level03.dat"}, {}, shots);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto cursor_at = [&](int when) {
        const auto image = test::read_png(dir / (std::to_string(when) + ".png"));
        for (int column = 0; column < 3; ++column) {
            if (image.at(20 * column + 19, 0) == kWhite && image.at(20 * column, 13) == kWhite) {
                return column;
            }
        }
        return -1;
    };
    EXPECT_EQ(cursor_at(right), 0);
    EXPECT_EQ(cursor_at(right + 1), 0);  // the redraw after the 0
    EXPECT_EQ(cursor_at(right + 2), 1);  // the redraw after the scan code 77
    EXPECT_EQ(cursor_at(shift_m), 1);
    EXPECT_EQ(cursor_at(shift_m + 1), 2);  // capital M is 77 at once
}

TEST(LevelEditScreen, LastPanelPageShowsTiles69To98) {
    Script keys;
    keys.Key("Tab").Keys("Right", 40).Key("Tab");
    const auto image = Screen(kLevel, keys);
    const auto fill = [](int, int) { return kPanelFill; };
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 3; ++j) {
            ExpectTile(image, 110 + 20 * i, 150 + 14 * j, 69 + i * 3 + j, fill);
        }
    }
}

TEST(LevelEditScreen, SelectedTileIsPreviewedUnderTheCursor) {
    Script keys;
    keys.Key("Tab").Keys("Right", 3).Key("Down").Key("Enter").Key("Tab").Key("Right");  // tile 10
    const auto image = Screen(kLevel, keys);
    for (int y = 1; y < 13; ++y) {
        for (int x = 21; x < 39; ++x) {
            const int p = TheArt().TilePixel(10, x - 20, y);
            ASSERT_EQ(image.at(x, y), p == kKeyColour ? Bar(1680, x) : p) << x << "," << y;
        }
    }
}

TEST(LevelEditScreen, ModeMessages) {
    struct Case {
        bool panel_focus;
        const char* key;
        const char* text;
    };
    const Case cases[] = {{false, "F", "Fill mode on"},
                          {false, "D", "Delete mode on"},
                          {true, "F", "Fill mode on"},
                          {true, "D", "Delete mode on"}};
    for (const Case& c : cases) {
        Script keys;
        if (c.panel_focus) keys.Key("Tab");
        const auto image = Screen(kLevel, keys.Key(c.key));
        ExpectText(image, 10, 120, c.text, 5);
    }
    const auto off = Screen(kLevel, Script().Key("F").Key("F"));
    for (int x = 10; x < 130; ++x) {
        for (int y = 120; y < 135; ++y) ASSERT_EQ(off.at(x, y), Bar(1680, x)) << x << "," << y;
    }
}

TEST(LevelEditScreen, BarsFollowTheViewAtHalfItsSpeed) {
    struct Case {
        int start_column, first_bar;
    };
    const Case cases[] = {{0, 200}, {1, 210}, {2, 220}, {3, 230}, {4, 207}};
    for (const Case& c : cases) {
        const auto image = Screen(Words({0, 0, 0, 0, c.start_column * 20, 0, 255}));
        EXPECT_EQ(image.at(0, 100), c.first_bar) << c.start_column;
        EXPECT_EQ(image.at(1, 100), Bar(c.start_column * 20, 1)) << c.start_column;
    }
}

TEST(LevelEditScreen, MarkerOfTheRowAboveTheWindowShowsItsLowestRows) {
    Script keys;
    keys.Keys("Down", 10);  // the window scrolls one row: the start row is just above it
    const auto image = Screen(Words({0, 0, 0, 0, 100, 0, 255}), keys);
    // The start cell (5, 0) is the window's column 0: the glyph stands at (6, 3 - 14).
    for (int y = 0; y < 3; ++y) {
        for (int x = 6; x < 14; ++x) {
            const bool set = TheArt().GlyphBit('M', x - 6, y + 11);
            EXPECT_EQ(image.at(x, y), set ? kWhite : Bar(100, x)) << x << "," << y;
        }
    }
    for (int x = 0; x < 20; ++x) EXPECT_EQ(image.at(x, 3), Bar(100, x)) << x;
}

}  // namespace
