// artc end to end: building from sources, refusing bad ones with "file:line: reason",
// failing writes, and the pictures of the previews.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support.h"

namespace {

// Runs the built artc program as a child process and checks what a caller can observe: the exit
// status, the text on its streams, and the files it writes or leaves alone. Each test works in a
// temporary directory of its own, so their order does not matter. Exit code 1 goes with bad or
// missing input, 2 with wrong use or a failed write. The picture tests decode the PNG and compare
// palette indices at positions worked out from tile size, scale and margins.
const std::string kAssets = ZANTO_ASSETS_DIR;

// Uses the default run options, so a hanging artc is killed after 120 seconds and shows up as exit
// code 137 instead of blocking the suite.
test::RunResult artc(const std::vector<std::string>& args) {
    return test::run(test::program("artc"), args);
}

// Ends every row with a newline, so the result can be joined directly to the next directive; a
// count of 0 gives an empty string.
std::string rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + "\n";
    return text;
}

TEST(Artc, BuildsTheDataFilesByteForByte) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string built;
    };
    // The built name serves twice: as the output file in the temporary directory and as the
    // reference file in the data directory.
    const Case cases[] = {
        {{"sheet", kAssets + "/art/zanto.pal", kAssets + "/art/zanto.sheet"}, "zanto.dat"},
        {{"sheet", kAssets + "/proto-art/proto.pal", kAssets + "/proto-art/proto.sheet"},
         "zanto16m.bmp"},
        {{"font", kAssets + "/font/zanto.font"}, "zanto.fnt"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        args.push_back((dir / c.built).string());
        auto r = artc(args);
        // Stops the test here on failure, since without an output file the byte comparison below
        // would only hide the program's own message.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(test::read_bytes(dir / c.built), test::read_bytes(test::data_dir() / c.built))
            << c.built;
    }
}

TEST(Artc, RefusesABadSourceWithFileLineAndReason) {
    test::TempDir dir;
    struct Case {
        std::string command;
        std::string file;
        std::string text;
        std::string message;  // after "FILE:"
    };
    const std::string head = "tiles 1\nkey 137\nlegend . 137\n";
    const Case cases[] = {
        {"sheet", "bad.sheet", head + "tile 0\n" + rows(4, std::string(20, '.')) + "....x\n",
         "9: row of tile 0 is 5 characters long, expected 20"},
        {"palette", "bad.pal", "0 0 0 0\n1 2 3\n", "2: expected 'index red green blue'"},
        {"font", "bad.font", "height 14\nglyph 300\n",
         "2: character code '300' is not a number 0..255"},
    };
    for (const Case& c : cases) {
        const auto source = dir / c.file;
        test::write_text(source, c.text);
        const auto out = dir / "out.bin";
        // Only one source is bad in each command; the other one comes from the assets, so the
        // error can be blamed on the file just written.
        std::vector<std::string> args;
        if (c.command == "font") {
            args = {"font", source.string(), out.string()};
        } else if (c.command == "palette") {
            args = {"sheet", source.string(), kAssets + "/art/zanto.sheet", out.string()};
        } else {
            args = {"sheet", kAssets + "/art/zanto.pal", source.string(), out.string()};
        }
        auto r = artc(args);
        EXPECT_EQ(r.exit_code, 1) << c.file;
        // Compares the whole of standard error, so a second message or a path printed differently
        // from the argument fails too.
        EXPECT_EQ(r.err, source.string() + ":" + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(out)) << c.file;
    }
}

TEST(Artc, AFailedWriteLeavesNothingBehind) {
    test::TempDir dir;
    // The parent directory does not exist and must not be created by artc, which the last check of
    // this part confirms.
    const auto out = dir / "no-such-dir" / "zanto.fnt";
    auto r = artc({"font", kAssets + "/font/zanto.font", out.string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "artc: cannot write " + out.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-dir"));

    // A disk that fills up mid-write keeps the old file, not half a new one.
    const auto kept = dir / "zanto.dat";
    test::write_text(kept, "old");
    test::RunOptions limited;
    // Far less than the finished sheet needs, so the write fails partway. Exit code 2 also shows
    // that artc reports the failure itself: death by the signal for an exceeded file size would
    // give 128 plus its number.
    limited.file_size_limit = 1000;
    auto full = test::run(
        test::program("artc"),
        {"sheet", kAssets + "/art/zanto.pal", kAssets + "/art/zanto.sheet", kept.string()},
        limited);
    EXPECT_EQ(full.exit_code, 2);
    EXPECT_EQ(test::read_text(kept), "old");
    EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{});
}

TEST(Artc, MissingSourceAndWrongUse) {
    test::TempDir dir;
    auto missing = artc({"font", (dir / "none.font").string(), (dir / "x").string()});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "artc: cannot read " + (dir / "none.font").string() + "\n");
    // No command at all, a command with too few arguments, and an unknown command.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"sheet", "a.pal"}, {"bake", "x", "y"}}) {
        auto r = artc(args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find("usage: artc sheet"), std::string::npos);
    }
    // Help that was asked for goes to standard output with status 0, whereas the usage text after
    // a mistake goes to standard error with status 2.
    auto help = artc({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("usage: artc sheet"), std::string::npos);
}

TEST(Artc, IconIsATileCroppedMagnifiedAndCentredOnTransparency) {
    test::TempDir dir;
    // Tile 1: a block of 2 x 3 pixels, colour 1 with one pixel of colour 2, at (5, 4).
    std::string sheet = "tiles 2\nkey 9\nlegend . 9\nlegend a 1\nlegend b 2\ntile 0\n" +
                        rows(14, std::string(20, '.')) + "tile 1\n" +
                        rows(4, std::string(20, '.')) + rows(2, ".....aa.............") +
                        rows(1, ".....ab.............") + rows(7, std::string(20, '.'));
    test::write_text(dir / "t.sheet", sheet);
    test::write_text(dir / "t.pal", "1 200 0 0\n2 0 200 0\n9 255 0 255\n");
    auto r = artc({"icon", (dir / "t.pal").string(), (dir / "t.sheet").string(), "1", "8",
                   (dir / "i.png").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto png = test::read_png(dir / "i.png");
    ASSERT_EQ(png.width, 8);
    ASSERT_EQ(png.height, 8);
    // 8 / 3 rows: twice the size, 4 x 6 at (2, 1); the rest is the key, transparent.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The scale is the smaller of 8 / 2 = 4 and 8 / 3 = 2, so the 2 x 3 block becomes 4 x
            // 6. The margins are (8 - 4) / 2 = 2 and (8 - 6) / 2 = 1.
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 7;
            // The pixel of colour 2 is column 1, row 2 of the cropped block, so doubled it starts
            // at x = 2 + 2 = 4 and y = 1 + 4 = 5.
            const int expected = !inside ? 9 : (x >= 4 && y >= 5) ? 2 : 1;
            EXPECT_EQ(png.at(x, y), expected) << x << "," << y;
        }
    }
    // The alpha table runs from index 0 up to the key, 9, which makes ten entries.
    ASSERT_EQ(png.alpha.size(), 10u);
    EXPECT_EQ(png.alpha[9], 0);
    EXPECT_EQ(png.alpha[1], 255);
    EXPECT_EQ(png.palette[1], (std::array<std::uint8_t, 3>{200, 0, 0}));

    struct Case {
        std::string tile, size, err;
        int exit_code;
    };
    // Status 1 is for well-formed arguments the sheet cannot satisfy: tile 0 is all key, tile 1 is
    // three pixels high, and tile 2 is past the two tiles. Status 2 is for arguments refused as
    // such, including "1x", whose leading digit must not be enough.
    for (const Case& c :
         {Case{"0", "8", "artc: tile 0 is transparent\n", 1},
          Case{"1", "2", "artc: tile 1 does not fit 2 pixels\n", 1},
          Case{"2", "8", "artc: the sheet has no tile 2\n", 1},
          Case{"1x", "8", "artc: icon: TILE is a tile number and SIZE 1 to 1024 pixels\n", 2},
          Case{"1", "2000", "artc: icon: TILE is a tile number and SIZE 1 to 1024 pixels\n", 2},
          Case{"1", "0", "artc: icon: TILE is a tile number and SIZE 1 to 1024 pixels\n", 2}}) {
        auto bad = artc({"icon", (dir / "t.pal").string(), (dir / "t.sheet").string(), c.tile,
                         c.size, (dir / "bad.png").string()});
        EXPECT_EQ(bad.exit_code, c.exit_code) << c.tile << " " << c.size;
        EXPECT_EQ(bad.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
    }
}

TEST(Artc, ContactSheetShowsEveryTileAndScenesKeyed) {
    test::TempDir dir;
    // Two tiles: 0 all colour 1, 1 colour 2 with a transparent centre.
    std::string sheet = "tiles 2\nkey 9\nlegend . 9\nlegend a 1\nlegend b 2\ntile 0\n" +
                        rows(14, std::string(20, 'a')) + "tile 1\n" +
                        rows(6, std::string(20, 'b')) + rows(2, "bbbbbbbb....bbbbbbbb") +
                        rows(6, std::string(20, 'b'));
    test::write_text(dir / "t.sheet", sheet);
    // Index 3 comes after 9 on purpose or not, the entries need no ascending order.
    test::write_text(dir / "t.pal",
                     "0 40 40 50\n1 200 0 0\n2 0 200 0\n9 255 0 255\n3 255 255 255\n");
    // One cell only: tile 1 drawn over background tile 0.
    test::write_text(dir / "t.scene", "background 0\n1\n");
    auto r = artc({"preview", (dir / "t.pal").string(), (dir / "t.sheet").string(),
                   (dir / "t.png").string(), (dir / "t.scene").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto png = test::read_png(dir / "t.png");
    // Tiles at three times their size, 66 pixels apart, below an 8-pixel label.
    EXPECT_EQ(png.at(6, 14), 1);
    // The last pixel of tile 0: 20 x 14 pixels tripled are 60 x 42, so the offsets end at 59 and
    // 41.
    EXPECT_EQ(png.at(6 + 59, 14 + 41), 1);
    EXPECT_EQ(png.at(72, 14), 2);
    // Offset (30, 21) divided by 3 is pixel (10, 7), inside the transparent centre of columns 8 to
    // 11 and rows 6 to 7.
    EXPECT_EQ(png.at(72 + 30, 14 + 21), 9);  // the key shows in the grid
    EXPECT_EQ(png.palette[9], (std::array<std::uint8_t, 3>{255, 0, 255}));
    // The scene below the grid: tile 1 doubled over tile 0, its transparent centre showing 0.
    const int scene_y = 6 + 56;
    EXPECT_EQ(png.at(6, scene_y), 2);
    // Offset (20, 14) halved is pixel (10, 7), again in the transparent centre, but here colour 1
    // of the background must show and not the key.
    EXPECT_EQ(png.at(6 + 20, scene_y + 14), 1);
    // A doubled tile is 28 pixels high, followed by a bottom margin of 6, which gives 96.
    EXPECT_EQ(png.height, scene_y + 28 + 6);
}

TEST(Artc, FontPreviewDrawsTheGlyphsAndSamples) {
    test::TempDir dir;
    test::write_text(dir / "f.font",
                     "height 2\nglyph 0\n#.......\n........\nglyph 65\n"
                     "........\n.......#\n");
    auto r = artc({"fontpreview", (dir / "f.font").string(), (dir / "f.png").string(), "A"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto png = test::read_png(dir / "f.png");
    // Glyph 0's top-left pixel, three times its size, in the first cell of the grid.
    const int x0 = 8 + 14 + 2, y0 = 8 + 2;
    // Only the first pixel of glyph 0's top row is set, so one magnified pixel to the right must
    // differ. Comparing positions keeps the test free of the preview's actual colours.
    EXPECT_NE(png.at(x0, y0), png.at(x0 + 3, y0));
    // Both ends of the same 3 x 3 block, which proves the magnification in both directions.
    EXPECT_EQ(png.at(x0, y0), png.at(x0 + 2, y0 + 2));
}

}  // namespace
