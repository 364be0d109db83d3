// protogame played headless end to end on crafted level files and a crafted tile sheet:
// exit codes, trace lines and screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "display/font.h"
#include "support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Fixtures: the crafted sheet, level files, runs and their traces.

// Colours of the crafted sheet: tile n < 30 is filled with 140 + n (the coin 20 with 160);
// hero frame f (tiles 30 + 2f, 31 + 2f) with 200 + f, its column 0 with kMarker and its
// column 19 with the key colour, so that mirroring and transparency show.
constexpr int kTileColourBase = 140;
constexpr int kCoinColour = kTileColourBase + 20;
constexpr int kHeroColourBase = 200;
constexpr int kMarker = 250;
constexpr int kKeyColour = 13;
constexpr int kTextColour = 47;
constexpr int kFirstBarColour = 102;
constexpr int kBarColours = 33;

std::vector<std::uint8_t> CraftedSheet() {
    std::vector<std::uint8_t> file(54 + 1024 + 10640, 0);
    file[0] = 'B';
    file[1] = 'M';
    for (int i = 0; i < 256; ++i) {
        const std::size_t entry = 54 + 4 * static_cast<std::size_t>(i);
        file[entry + 0] = static_cast<std::uint8_t>(i * 7);    // blue
        file[entry + 1] = static_cast<std::uint8_t>(255 - i);  // green
        file[entry + 2] = static_cast<std::uint8_t>(i);        // red
    }
    for (int row = 0; row < 532; ++row) {
        const int tile = row / 14;
        for (int column = 0; column < 20; ++column) {
            int colour = kTileColourBase + tile;
            if (tile >= 30) {
                colour = kHeroColourBase + (tile - 30) / 2;
                if (column == 0) colour = kMarker;
                if (column == 19) colour = kKeyColour;
            }
            file[static_cast<std::size_t>(1078 + row * 20 + column)] =
                static_cast<std::uint8_t>(colour);
        }
    }
    return file;
}

struct Record {
    int column, row, tile;
};
constexpr int kStart = 255;

std::vector<std::uint8_t> LevelFile(const std::vector<Record>& records, int kind = 0) {
    const int count = static_cast<int>(records.size());
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(count & 0xFF),
                                       static_cast<std::uint8_t>(count >> 8), 0x5A,
                                       static_cast<std::uint8_t>(kind)};
    for (const Record& r : records) {
        bytes.push_back(static_cast<std::uint8_t>(r.column));
        bytes.push_back(static_cast<std::uint8_t>(r.row));
        bytes.push_back(static_cast<std::uint8_t>(r.tile));
    }
    return bytes;
}

// A floor of tile 1 along row 10, columns 0..39, and the start cell (5, 9): the hero stands
// at (100, 126) with the camera at (0, 36).
std::vector<Record> Floor(std::vector<Record> more = {}) {
    std::vector<Record> records;
    for (int column = 0; column < 40; ++column) records.push_back({column, 10, 1});
    records.push_back({5, 9, kStart});
    records.insert(records.end(), more.begin(), more.end());
    return records;
}
constexpr int kFloorX = 100;
constexpr int kFloorY = 126;

struct Frame {
    int retrace = -1, x = 0, y = 0, coins = 0, lives = 0, camX = 0, camY = 0;
};

struct Play {
    test::RunResult result;
    std::vector<Frame> frames;
    std::vector<std::string> lines;

    // The line written after the pass that ended at this retrace count.
    Frame At(int retrace) const {
        for (const Frame& f : frames) {
            if (f.retrace == retrace) return f;
        }
        ADD_FAILURE() << "no trace line at retrace " << retrace;
        return {};
    }
    int MinY(int from, int to) const {
        int low = 1 << 30;
        for (const Frame& f : frames) {
            if (f.retrace >= from && f.retrace <= to) low = std::min(low, f.y);
        }
        return low;
    }
};

class Proto {
  public:
    Proto() { test::write_bytes(dir_ / "zanto16m.bmp", CraftedSheet()); }

    const test::TempDir& dir() const { return dir_; }
    void Level(const std::vector<std::uint8_t>& bytes) const {
        test::write_bytes(dir_ / "level.da1", bytes);
    }

    Play Run(const std::string& keys, std::vector<std::string> extra = {},
             const test::RunOptions& base = {}) const {
        test::write_text(dir_ / "keys.txt", keys);
        std::vector<std::string> args = {"--headless", "--keys", "keys.txt", "--trace",
                                         "trace.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        test::RunOptions options = base;
        options.cwd = dir_.path();
        Play play;
        play.result = test::run(test::program("protogame"), args, options);
        if (std::filesystem::exists(dir_ / "trace.txt")) {
            play.lines = test::lines(test::read_text(dir_ / "trace.txt"));
            for (const std::string& line : play.lines) {
                Frame f;
                if (std::sscanf(line.c_str(), "retrace=%d x=%d y=%d coins=%d lives=%d cam=%d,%d",
                                &f.retrace, &f.x, &f.y, &f.coins, &f.lives, &f.camX,
                                &f.camY) == 7) {
                    play.frames.push_back(f);
                } else {
                    ADD_FAILURE() << "bad trace line: " << line;
                }
            }
        }
        return play;
    }

    test::IndexedImage Shot(const std::string& name) const { return test::read_png(dir_ / name); }

  private:
    test::TempDir dir_;
};

bool IsBar(int colour) {
    return colour >= kFirstBarColour && colour < kFirstBarColour + kBarColours;
}

// Every pixel that the built-in font sets for text at (x, y) has the colour.
void ExpectRomText(const test::IndexedImage& image, int x, int y, const std::string& text,
                   int colour) {
    int set = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        for (int row = 0; row < 8; ++row) {
            const std::uint8_t bits = romFont[code * 8 + row];
            for (int bit = 0; bit < 8; ++bit) {
                if (!(bits & (0x80 >> bit))) continue;
                ++set;
                const int px = x + static_cast<int>(i) * 9 + bit, py = y + row;
                ASSERT_EQ(image.at(px, py), colour)
                    << "'" << text << "' character " << i << " at " << px << "," << py;
            }
        }
    }
    EXPECT_GT(set, 0) << "the font sets no pixel of '" << text << "'";
}

// ---------------------------------------------------------------------------------------------
// Start, files and exits.

TEST(ProtoFiles, HelpNamesTheFilesKeysAndTrace) {
    const auto result = test::run(test::program("protogame"), {"--help"});
    EXPECT_EQ(result.exit_code, 0);
    for (const char* word :
         {"Usage: protogame", "\"level.da1\"", "\"zanto16m.bmp\"", "Alt jumps", "--trace FILE"}) {
        EXPECT_NE(result.out.find(word), std::string::npos) << word << " missing from:\n"
                                                            << result.out;
    }
}

TEST(ProtoFiles, MissingLevelFileEndsWithCodeOneSilently) {
    Proto proto;
    const Play play = proto.Run("100 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 1);
    EXPECT_EQ(play.result.out, "");
    EXPECT_EQ(play.result.err, "");
    EXPECT_TRUE(play.frames.empty());
}

TEST(ProtoFiles, MissingTileSheetEndsWithCodeOneSilently) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    std::filesystem::remove(proto.dir() / "zanto16m.bmp");
    const Play play = proto.Run("100 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 1);
    EXPECT_EQ(play.result.out, "");
    EXPECT_EQ(play.result.err, "");
}

TEST(ProtoFiles, AReadOnlyLevelFilePlays) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    std::filesystem::permissions(proto.dir() / "level.da1",
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    // The sheet stays writable for everyone: only the level file is under test here.
    std::filesystem::permissions(proto.dir() / "zanto16m.bmp", std::filesystem::perms::all);
    std::filesystem::permissions(proto.dir().path(), std::filesystem::perms::all);
    test::RunOptions options;
    options.unprivileged = true;
    const Play play = proto.Run("100 down Esc\n", {}, options);
    EXPECT_EQ(play.result.exit_code, 0) << play.result.out << play.result.err;
    ASSERT_FALSE(play.frames.empty());
    EXPECT_EQ(play.frames.back().x, kFloorX);
}

struct ShortFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

class ProtoShortFiles : public testing::TestWithParam<ShortFile> {};

TEST_P(ProtoShortFiles, StopWithRuntimeError100) {
    Proto proto;
    proto.Level(GetParam().bytes);
    const Play play = proto.Run("100 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 100);
    EXPECT_EQ(play.result.out.rfind("Runtime error 100 at ", 0), 0u) << play.result.out;
    EXPECT_TRUE(play.frames.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProtoShortFiles,
    testing::Values(ShortFile{"Empty", {}}, ShortFile{"ThreeHeaderBytes", {0, 0, 0}},
                    ShortFile{"OneRecordMissing", {2, 0, 0, 0, 1, 1, 1}},
                    ShortFile{"HalfARecord", {1, 0, 0, 0, 1, 1}},
                    ShortFile{"HugeCountTwoRecords", {0xFF, 0x7F, 0, 0, 1, 1, 1, 2, 2, 2}}),
    [](const testing::TestParamInfo<ShortFile>& item) { return std::string(item.param.name); });

TEST(ProtoFiles, ANegativeCountReadsNoRecords) {
    for (const std::uint8_t high : {std::uint8_t{0xFF}, std::uint8_t{0x80}}) {
        Proto proto;
        // -1 and -32768 records, then a start record and a floor that must not be read.
        proto.Level({high == 0xFF ? std::uint8_t{0xFF} : std::uint8_t{0x00}, high, 0, 0, 5, 3, 255,
                     5, 4, 1});
        const Play play = proto.Run("100 down Esc\n");
        EXPECT_EQ(play.result.exit_code, 0);
        ASSERT_FALSE(play.frames.empty());
        EXPECT_EQ(play.frames.front().x, 0);
        EXPECT_EQ(play.frames.front().y, 2);  // nothing holds the hero: it falls
    }
}

TEST(ProtoFiles, TheLargestCountReadsEveryRecord) {
    Proto proto;
    // 32766 tiles out of the hero's reach, then the start record as record 32767.
    std::vector<Record> records(32766, Record{200, 200, 1});
    records.push_back({5, 3, kStart});
    proto.Level(LevelFile(records));
    const Play play = proto.Run("100 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 0);
    ASSERT_FALSE(play.frames.empty());
    EXPECT_EQ(play.frames.front().x, 100);
}

TEST(ProtoFiles, BytesAfterTheCountedRecordsAreNotRead) {
    Proto proto;
    std::vector<std::uint8_t> bytes = LevelFile(Floor());
    // A later start record beyond the count would move the hero if it were read.
    bytes.insert(bytes.end(), {20, 3, 255, 0xEE});
    proto.Level(bytes);
    const Play play = proto.Run("100 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 0);
    ASSERT_FALSE(play.frames.empty());
    EXPECT_EQ(play.frames.front().x, kFloorX);
}

TEST(ProtoFiles, AnEmptyLevelShowsTheBarsAndTheHero) {
    Proto proto;
    proto.Level({0, 0, 0, 0});
    const Play play =
        proto.Run("100 down Esc\n", {"--shot", "30:first.png", "--shot", "90:fall.png"});
    EXPECT_EQ(play.result.exit_code, 0) << play.result.err;
    ASSERT_FALSE(play.frames.empty());
    const Frame first = play.frames.front();
    EXPECT_EQ(play.lines.front(),
              "retrace=" + std::to_string(first.retrace) + " x=0 y=2 coins=0 lives=3 cam=0,0");

    // The first frame: bars from colour 102 at the camera (0, 0), the hero standing at (0, 0)
    // with its lower half on screen rows 0..13.
    const auto image = proto.Shot("first.png");
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.at(30, 100), kFirstBarColour + 30);
    EXPECT_EQ(image.at(33, 100), kFirstBarColour);
    EXPECT_EQ(image.at(5, 5), kHeroColourBase);
    EXPECT_EQ(image.at(0, 5), kMarker);
    EXPECT_EQ(image.at(19, 5), kFirstBarColour + 19);  // the key colour lets the bars through
    EXPECT_EQ(image.at(5, 20), kFirstBarColour + 5);

    // Falling, the hero shows frame 2.
    const auto fall = proto.Shot("fall.png");
    const Frame f = play.At(90);
    EXPECT_EQ(fall.at(f.x + 5, f.y - f.camY), kHeroColourBase + 2);
}

TEST(ProtoFiles, TheStatusLineShowsCoinsAndLives) {
    Proto proto;
    proto.Level(LevelFile(Floor({{8, 9, 20}})));
    const Play play = proto.Run("100 down Right\n160 down Esc\n", {"--shot", "150:status.png"});
    EXPECT_EQ(play.result.exit_code, 0);
    EXPECT_EQ(play.At(150).coins, 1);
    const auto image = proto.Shot("status.png");
    ExpectRomText(image, 240, 185, "Lives:3", kTextColour);
    ExpectRomText(image, 35, 185, "1", kTextColour);
    EXPECT_EQ(image.at(15, 185), kCoinColour);
    EXPECT_EQ(image.at(10, 180), kCoinColour);
    EXPECT_EQ(image.at(29, 193), kCoinColour);
}

// ---------------------------------------------------------------------------------------------
// The start record and the camera.

struct StartCase {
    const char* name;
    std::vector<Record> records;
    int x, y, camX, camY;  // after the first pass
};

class ProtoStart : public testing::TestWithParam<StartCase> {};

TEST_P(ProtoStart, PlacesTheHeroAndTheCamera) {
    const StartCase& c = GetParam();
    Proto proto;
    proto.Level(LevelFile(c.records));
    const Play play = proto.Run("100 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 0);
    ASSERT_FALSE(play.frames.empty());
    const Frame first = play.frames.front();
    EXPECT_EQ(first.x, c.x);
    EXPECT_EQ(first.y, c.y);
    EXPECT_EQ(first.camX, c.camX);
    EXPECT_EQ(first.camY, c.camY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProtoStart,
    testing::Values(
        StartCase{"NoStartRecord", {{0, 1, 1}}, 0, 0, 0, 0},
        StartCase{"NearTheTopLeft", {{5, 3, kStart}, {5, 4, 1}}, 100, 42, 0, 0},
        StartCase{"InTheMiddle", {{50, 51, 1}, {50, 50, kStart}}, 1000, 700, 850, 610},
        StartCase{"TheLastOneWins",
                  {{5, 3, kStart}, {5, 4, 1}, {50, 50, kStart}, {50, 51, 1}},
                  1000,
                  700,
                  850,
                  610},
        // The camera's 1830, 1296 are lowered to the world's edge; the floor under the
        // start lies in row 100, below the world, and holds the hero all the same.
        StartCase{"BottomRightCorner", {{99, 99, kStart}, {99, 100, 1}}, 1980, 1386, 1680, 1200}),
    [](const testing::TestParamInfo<StartCase>& item) { return std::string(item.param.name); });

TEST(ProtoStart, TheFirstFrameUsesTheStartCamera) {
    Proto proto;
    proto.Level(LevelFile({{50, 50, kStart}, {50, 51, 1}, {52, 50, 7}}));
    const Play play = proto.Run("100 down Esc\n", {"--shot", "10:first.png"});
    EXPECT_EQ(play.result.exit_code, 0);
    const auto image = proto.Shot("first.png");
    // Camera (850, 610): tile 7 at world (1040, 700) lands on screen (190, 90).
    EXPECT_EQ(image.at(190, 90), kTileColourBase + 7);
    EXPECT_EQ(image.at(209, 103), kTileColourBase + 7);
    EXPECT_TRUE(IsBar(image.at(189, 90)));
    EXPECT_TRUE(IsBar(image.at(210, 90)));
    // The hero at (1000, 700) stands on screen at (150, 76)..(169, 103).
    EXPECT_EQ(image.at(150, 76), kMarker);
    EXPECT_EQ(image.at(160, 103), kHeroColourBase);
}

TEST(ProtoStart, TheStartCameraStopsAtTheWorldsEdge) {
    Proto proto;
    proto.Level(LevelFile({{99, 99, kStart}, {98, 99, 7}}));
    const Play play = proto.Run("100 down Esc\n", {"--shot", "10:first.png"});
    EXPECT_EQ(play.result.exit_code, 0);
    const auto image = proto.Shot("first.png");
    // Camera (1680, 1200): tile 7 at world (1960, 1386) on screen at (280, 186), the hero
    // at (1980, 1386) with its sprite from (300, 172).
    EXPECT_EQ(image.at(280, 186), kTileColourBase + 7);
    EXPECT_EQ(image.at(299, 199), kTileColourBase + 7);
    EXPECT_EQ(image.at(300, 172), kMarker);
    EXPECT_EQ(image.at(310, 199), kHeroColourBase);
}

TEST(ProtoStart, AnEarlierStartRecordIsNoTile) {
    Proto proto;
    // The first start record names cell (8, 9), on the hero's way: it must not block.
    std::vector<Record> records = {{8, 9, kStart}};
    for (const Record& r : Floor()) records.push_back(r);
    proto.Level(LevelFile(records));
    const Play play = proto.Run("100 down Right\n200 down Esc\n");
    EXPECT_EQ(play.At(200).x, kFloorX + 100);
}

// ---------------------------------------------------------------------------------------------
// Walking, running, turning.

TEST(ProtoWalk, RightWalksOnePixelPerFrameAndCtrlTwo) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    const Play play = proto.Run(
        "100 down Right\n"
        "150 down Ctrl\n"
        "200 up Ctrl\n"
        "220 up Right\n"
        "250 down Left\n"
        "260 up Left\n"
        "280 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 0);
    EXPECT_EQ(play.At(100).x, kFloorX);
    EXPECT_EQ(play.At(101).x, kFloorX + 1);
    EXPECT_EQ(play.At(150).x, kFloorX + 50);
    EXPECT_EQ(play.At(200).x, kFloorX + 150);
    EXPECT_EQ(play.At(220).x, kFloorX + 170);
    EXPECT_EQ(play.At(250).x, kFloorX + 170);
    EXPECT_EQ(play.At(260).x, kFloorX + 160);
    EXPECT_EQ(play.At(280).x, kFloorX + 160);
    for (const Frame& f : play.frames) EXPECT_EQ(f.y, kFloorY) << "at retrace " << f.retrace;
}

TEST(ProtoWalk, LeftTurnsAtOnceAndItsReleaseStops) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    const Play play = proto.Run(
        "100 down Right\n"
        "120 down Left\n"
        "140 up Left\n"
        "180 down Esc\n");
    EXPECT_EQ(play.At(120).x, kFloorX + 20);
    EXPECT_EQ(play.At(121).x, kFloorX + 19);
    EXPECT_EQ(play.At(140).x, kFloorX);
    // Right is still held, but its press is no longer in the port.
    EXPECT_EQ(play.At(180).x, kFloorX);
}

TEST(ProtoWalk, TheHeroStaysInsideTheWorldSideways) {
    Proto proto;
    proto.Level(LevelFile({{98, 1, kStart}, {98, 2, 1}, {99, 2, 1}}));
    const Play play = proto.Run("100 down Right\n150 down Esc\n");
    EXPECT_EQ(play.At(150).x, 1980);
    Proto left;
    left.Level(LevelFile({{0, 1, kStart}, {0, 2, 1}}));
    const Play walkLeft = left.Run("100 down Left\n150 down Esc\n");
    EXPECT_EQ(walkLeft.At(150).x, 0);
}

TEST(ProtoWalk, TurningMirrorsTheHerosFramesAndTurningBackRestoresThem) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    const Play play = proto.Run(
        "100 down Left\n"
        "101 up Left\n"
        "120 down Right\n"
        "121 up Right\n"
        "140 down Esc\n",
        {"--shot", "110:left.png", "--shot", "130:right.png"});
    EXPECT_EQ(play.result.exit_code, 0);
    const Frame atLeft = play.At(110);
    ASSERT_EQ(atLeft.x, kFloorX - 1);
    const auto left = proto.Shot("left.png");
    const int sx = atLeft.x - atLeft.camX, sy = atLeft.y - atLeft.camY;
    EXPECT_EQ(left.at(sx + 19, sy), kMarker);
    EXPECT_TRUE(IsBar(left.at(sx, sy)));
    const Frame atRight = play.At(130);
    const auto right = proto.Shot("right.png");
    const int rx = atRight.x - atRight.camX;
    EXPECT_EQ(right.at(rx, sy), kMarker);
    EXPECT_TRUE(IsBar(right.at(rx + 19, sy)));
}

TEST(ProtoWalk, TheWalkFramesTakeTurns) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    std::vector<std::string> shots;
    for (const int r : {108, 109, 119, 120}) {
        shots.push_back("--shot");
        shots.push_back(std::to_string(r) + ":walk" + std::to_string(r) + ".png");
    }
    const Play play = proto.Run("100 down Right\n200 down Esc\n", shots);
    // The timer starts at 15 and counts two step calls a frame; each turn lasts 20 more.
    for (const auto& [r, frame] :
         {std::pair{108, 0}, std::pair{109, 1}, std::pair{119, 1}, std::pair{120, 0}}) {
        const Frame f = play.At(r);
        const auto image = proto.Shot("walk" + std::to_string(r) + ".png");
        EXPECT_EQ(image.at(f.x - f.camX + 5, f.y - f.camY), kHeroColourBase + frame)
            << "at retrace " << r;
    }
}

TEST(ProtoWalk, TurningRestartsTheWalkFrameTimer) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    const Play play =
        proto.Run("100 down Left\n200 down Esc\n", {"--shot", "111:a.png", "--shot", "112:b.png"});
    // The turn sets the timer to 20 instead of the 15 it starts with.
    for (const auto& [r, name, frame] :
         {std::tuple{111, "a.png", 0}, std::tuple{112, "b.png", 1}}) {
        const Frame f = play.At(r);
        EXPECT_EQ(proto.Shot(name).at(f.x - f.camX + 5, f.y - f.camY), kHeroColourBase + frame)
            << "at retrace " << r;
    }
}

TEST(ProtoCamera, KeepsTheHeroInItsBox) {
    Proto proto;
    // A floor along row 99 across the world; the hero walks from column 1 to the right
    // edge and back, after falling from the top of the world.
    std::vector<Record> records = {{1, 0, kStart}};
    for (int column = 0; column < 100; ++column) records.push_back({column, 99, 1});
    proto.Level(LevelFile(records));
    const Play play = proto.Run("800 down Right\n801 down Ctrl\n1900 down Left\n3000 down Esc\n");
    ASSERT_FALSE(play.frames.empty());
    int checked = 0;
    for (const Frame& f : play.frames) {
        const int wantX = std::clamp(f.camX, f.x - 200, f.x - 100);
        EXPECT_EQ(f.camX, std::clamp(wantX, 0, 1680)) << "at retrace " << f.retrace;
        const int wantY = std::clamp(f.camY, f.y - 120, f.y - 80);
        EXPECT_EQ(f.camY, std::clamp(wantY, 0, 1200)) << "at retrace " << f.retrace;
        checked += f.camX > 0 && f.camX < 1680 ? 1 : 0;
    }
    EXPECT_GT(checked, 500);
    EXPECT_EQ(play.At(1900).x, 1980);
    EXPECT_EQ(play.At(1900).camX, 1680);
    EXPECT_EQ(play.At(1900).camY, 1200);
    EXPECT_EQ(play.At(2200).camX, play.At(2200).x - 100);
    EXPECT_EQ(play.At(3000).camX, 0);
}

TEST(ProtoWalk, WithoutBarsEarlierFramesStayBehind) {
    Proto proto;
    proto.Level(LevelFile(Floor(), 2));
    const Play play = proto.Run("100 down Right\n150 down Esc\n", {"--shot", "140:trail.png"});
    const auto image = proto.Shot("trail.png");
    const Frame f = play.At(140);
    // The hero's marker column from every frame since the start is still on the screen.
    for (int x = kFloorX; x <= f.x; x += 7) EXPECT_EQ(image.at(x, kFloorY - f.camY), kMarker) << x;
}

// ---------------------------------------------------------------------------------------------
// Jumps.

struct JumpCase {
    const char* name;
    std::string keys;  // Alt goes down at 110 in every case
    std::vector<Record> cells;
    int rise;
};

class ProtoJump : public testing::TestWithParam<JumpCase> {};

TEST_P(ProtoJump, RisesAsFarAsTheStepCallsAllow) {
    Proto proto;
    proto.Level(LevelFile(Floor(GetParam().cells)));
    const Play play = proto.Run(GetParam().keys + "110 down Alt\n115 up Alt\n300 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 0);
    EXPECT_EQ(play.MinY(100, 300), kFloorY - GetParam().rise);
    EXPECT_EQ(play.At(300).y, kFloorY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProtoJump,
    testing::Values(
        JumpCase{"Standing", "", {}, 70}, JumpCase{"Running", "100 down Right\n", {}, 46},
        JumpCase{"RunningWithCtrl", "100 down Right\n101 down Ctrl\n", {}, 46},
        JumpCase{"RunningLeft", "100 down Left\n", {}, 46},
        // A wall from row 9 up to row 3 in column 7 has stopped the hero at x = 122.
        JumpCase{"AgainstAWall",
                 "50 down Right\n",
                 {{7, 9, 2}, {7, 8, 2}, {7, 7, 2}, {7, 6, 2}, {7, 5, 2}, {7, 4, 2}, {7, 3, 2}},
                 70}),
    [](const testing::TestParamInfo<JumpCase>& item) { return std::string(item.param.name); });

TEST(ProtoJump, HoldingAltGivesOneJump) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    const Play play = proto.Run("110 down Alt\n400 up Alt\n410 down Esc\n");
    EXPECT_EQ(play.MinY(100, 200), kFloorY - 70);
    // Back on the floor by 180; Alt still held gives no second jump.
    for (int r = 181; r <= 410; ++r) EXPECT_EQ(play.At(r).y, kFloorY) << r;
}

TEST(ProtoJump, AltInTheAirDoesNothingButNeedsAReleaseAgain) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    const Play play = proto.Run(
        "110 down Alt\n"
        "112 up Alt\n"
        "130 down Alt\n"  // in the air: no jump, and the press is used up
        "250 up Alt\n"
        "260 down Alt\n"
        "262 up Alt\n"
        "400 down Esc\n");
    EXPECT_EQ(play.MinY(100, 250), kFloorY - 70);
    for (int r = 181; r <= 260; ++r) EXPECT_EQ(play.At(r).y, kFloorY) << r;
    EXPECT_EQ(play.MinY(261, 400), kFloorY - 70);
}

TEST(ProtoJump, ACeilingEndsTheRise) {
    Proto proto;
    // Tile at row 6 over the hero: a rise stops at y = 14 * 6 + 18.
    proto.Level(LevelFile(Floor({{5, 6, 3}})));
    const Play play = proto.Run("110 down Alt\n112 up Alt\n300 down Esc\n");
    EXPECT_EQ(play.MinY(100, 300), 102);
    EXPECT_EQ(play.At(300).y, kFloorY);
}

// ---------------------------------------------------------------------------------------------
// Collision and coins.

TEST(ProtoCollision, AWallStopsTheHero) {
    Proto proto;
    proto.Level(LevelFile(Floor({{10, 9, 4}, {2, 9, 4}})));
    const Play play = proto.Run("100 down Right\n200 up Right\n210 down Left\n400 down Esc\n");
    EXPECT_EQ(play.At(200).x, 20 * 10 - 18);
    EXPECT_EQ(play.At(400).x, 20 * 2 + 18);
}

TEST(ProtoCollision, TheHeroLandsOnATile) {
    Proto proto;
    proto.Level(LevelFile(Floor({{20, 2, kStart}})));
    const Play play = proto.Run("300 down Esc\n");
    // From y = 28 down 2 pixels a frame onto the floor at row 10.
    EXPECT_EQ(play.frames.front().y, 30);
    EXPECT_EQ(play.At(300).y, kFloorY);
    EXPECT_EQ(play.At(300).x, 400);
}

TEST(ProtoCollision, TilesWithoutAPictureDrawNothingAndStillBlock) {
    Proto proto;
    proto.Level(LevelFile(Floor({{10, 9, 38}, {3, 9, 254}, {7, 7, 100}})));
    const Play play = proto.Run("100 down Right\n200 up Right\n210 down Left\n400 down Esc\n",
                                {"--shot", "50:first.png"});
    EXPECT_EQ(play.result.exit_code, 0);
    EXPECT_EQ(play.At(200).x, 20 * 10 - 18);
    EXPECT_EQ(play.At(400).x, 20 * 3 + 18);
    const auto image = proto.Shot("first.png");
    // Camera (0, 36): the cells lie on screen at (200, 90), (60, 90) and (140, 62).
    for (const auto& [x, y] : {std::pair{205, 95}, std::pair{65, 95}, std::pair{145, 67}}) {
        EXPECT_TRUE(IsBar(image.at(x, y))) << x << "," << y << " holds " << int(image.at(x, y));
    }
    EXPECT_EQ(image.at(205, 104 + 5), kTileColourBase + 1);  // the floor beneath
}

TEST(ProtoCollision, RecordsOutsideTheWorldLoadAndCollideAsWritten) {
    Proto proto;
    // Row 101 lies below the world: it catches the hero at y = 1400, short of falling out.
    // The other records lie where no hero can reach, up to the largest cell numbers.
    proto.Level(LevelFile(
        {{5, 99, kStart}, {5, 101, 1}, {255, 255, 1}, {254, 3, 20}, {150, 200, 2}, {100, 99, 5}}));
    const Play play = proto.Run("300 down Esc\n");
    EXPECT_EQ(play.result.exit_code, 0);
    EXPECT_EQ(play.At(100).y, 1400);
    EXPECT_EQ(play.At(300).y, 1400);
    EXPECT_EQ(play.At(300).lives, 3);
    EXPECT_EQ(play.At(300).coins, 0);
}

struct CoinCase {
    const char* name;
    std::vector<Record> cells;
};

class ProtoCoinAtAWall : public testing::TestWithParam<CoinCase> {};

TEST_P(ProtoCoinAtAWall, IsTakenWhileTheMoveIsBlocked) {
    Proto proto;
    proto.Level(LevelFile(Floor(GetParam().cells)));
    const Play play = proto.Run("100 down Right\n200 down Esc\n",
                                {"--shot", "90:before.png", "--shot", "190:after.png"});
    EXPECT_EQ(play.result.exit_code, 0);
    for (const Frame& f : play.frames) EXPECT_LE(f.x, 20 * 10 - 18) << "at retrace " << f.retrace;
    EXPECT_EQ(play.At(190).x, 20 * 10 - 18);
    EXPECT_EQ(play.At(190).coins, 1);
    EXPECT_EQ(play.At(200).coins, 1);
    // The coin at cell (10, 8) stands on screen at (200, 76) until it is taken.
    EXPECT_EQ(proto.Shot("before.png").at(205, 80), kCoinColour);
    EXPECT_TRUE(IsBar(proto.Shot("after.png").at(205, 80)));
}

INSTANTIATE_TEST_SUITE_P(Table, ProtoCoinAtAWall,
                         testing::Values(CoinCase{"WallListedFirst", {{10, 9, 4}, {10, 8, 20}}},
                                         CoinCase{"CoinListedFirst", {{10, 8, 20}, {10, 9, 4}}}),
                         [](const testing::TestParamInfo<CoinCase>& item) {
                             return std::string(item.param.name);
                         });

TEST(ProtoCoins, ACoinInAWallsCellStillLeavesItSolid) {
    Proto proto;
    proto.Level(LevelFile(Floor({{10, 9, 20}, {10, 9, 4}})));
    const Play play = proto.Run("100 down Right\n200 down Esc\n");
    EXPECT_EQ(play.At(200).x, 20 * 10 - 18);
    EXPECT_EQ(play.At(200).coins, 1);
}

TEST(ProtoCoins, ACoinAloneNeverBlocksAndCountsOnce) {
    Proto proto;
    proto.Level(LevelFile(Floor({{10, 9, 20}, {12, 9, 20}})));
    const Play play = proto.Run("100 down Right\n250 up Right\n251 down Left\n350 down Esc\n");
    EXPECT_EQ(play.At(250).x, kFloorX + 150);
    EXPECT_EQ(play.At(250).coins, 2);
    EXPECT_EQ(play.At(350).x, kFloorX + 51);
    EXPECT_EQ(play.At(350).coins, 2);  // walking back over the empty cells takes nothing
}

// ---------------------------------------------------------------------------------------------
// Falling out, four tries and "Game Over".

TEST(ProtoFallOut, FourTriesThenGameOver) {
    Proto proto;
    // Nothing under the start at (5, 95) but a coin on the way down.
    proto.Level(LevelFile({{5, 95, kStart}, {5, 97, 20}}));
    const Play play = proto.Run("2000 down Space\n", {"--shot", "1990:over.png"});
    EXPECT_EQ(play.result.exit_code, 0) << play.result.err;
    EXPECT_EQ(play.result.out, "");
    ASSERT_FALSE(play.frames.empty());

    std::vector<int> lives;
    for (const Frame& f : play.frames) {
        if (lives.empty() || lives.back() != f.lives) lives.push_back(f.lives);
        if (f.lives >= 0) {
            EXPECT_LE(f.y, 1420);
        }
    }
    EXPECT_EQ(lives, (std::vector<int>{3, 2, 1, 0, -1}));
    // The coin is taken on the first fall and stays taken.
    for (const Frame& f : play.frames) {
        if (f.lives < 3) {
            EXPECT_EQ(f.coins, 1);
        }
    }
    // Every restart is at the start point.
    for (std::size_t i = 1; i + 1 < play.frames.size(); ++i) {
        if (play.frames[i].lives != play.frames[i - 1].lives) {
            EXPECT_EQ(play.frames[i].y, 1330);
        }
    }
    EXPECT_EQ(play.frames.back().lives, -1);
    EXPECT_GT(play.frames.back().y, 1420);        // the last fall puts the hero back nowhere
    EXPECT_GE(play.frames.back().retrace, 2000);  // written after the key and the fade-out

    const auto image = proto.Shot("over.png");
    ExpectRomText(image, 120, 96, "Game Over", kTextColour);
    EXPECT_TRUE(IsBar(image.at(5, 5)));
    EXPECT_TRUE(IsBar(image.at(300, 190)));  // no status line
}

TEST(ProtoFallOut, AStartBelowTheWorldUsesUpTheTries) {
    Proto proto;
    proto.Level(LevelFile({{5, 120, kStart}}));
    const Play play = proto.Run("3000 down Enter\n");
    EXPECT_EQ(play.result.exit_code, 0);
    ASSERT_FALSE(play.frames.empty());
    EXPECT_EQ(play.frames.back().lives, -1);
}

TEST(ProtoEsc, FadesOutAndEndsWithZero) {
    Proto proto;
    proto.Level(LevelFile(Floor()));
    const Play play =
        proto.Run("100 down Esc\n", {"--shot", "99:before.png", "--shot", "150:fading.png"});
    EXPECT_EQ(play.result.exit_code, 0);
    ASSERT_FALSE(play.frames.empty());
    // The pass that reads Esc is the last, and its line follows the 64-step fade-out.
    EXPECT_EQ(play.frames.back().retrace, 101 + 64);
    const auto before = proto.Shot("before.png");
    const auto fading = proto.Shot("fading.png");
    // Before: the table's exact colours, not the fade's last step (red 64 is DAC 16, not 15),
    // and the grey ramp of the bars (entry 110 grey 32, entry 118 grey 64).
    EXPECT_EQ(before.palette[64][0], (16 << 2) | (16 >> 4));
    EXPECT_EQ(before.palette[110], (std::array<std::uint8_t, 3>{32, 32, 32}));
    EXPECT_EQ(before.palette[118], (std::array<std::uint8_t, 3>{65, 65, 65}));
    const auto floorColour = before.palette[kTileColourBase + 1];
    const auto dimmed = fading.palette[kTileColourBase + 1];
    EXPECT_LT(dimmed[1], floorColour[1]);
}

// ---------------------------------------------------------------------------------------------
// The level of build/data, played by its committed key script.

TEST(ProtoReplay, TheLevelsKeyScriptCollectsEveryCoin) {
    test::TempDir dir;
    dir.copy_data("zanto16m.bmp");
    dir.copy_data("level.da1");
    const auto level = test::read_bytes(dir / "level.da1");
    ASSERT_GE(level.size(), 4u);
    int coins = 0;
    for (std::size_t i = 4; i + 2 < level.size(); i += 3) coins += level[i + 2] == 20 ? 1 : 0;
    EXPECT_GT(coins, 0);

    test::RunOptions options;
    options.cwd = dir.path();
    const auto result = test::run(
        test::program("protogame"),
        {"--headless", "--keys", ZANTO_REPLAY_DIR "/proto-level.keys", "--trace", "trace.txt"},
        options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const auto lines = test::lines(test::read_text(dir / "trace.txt"));
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_NE(line.find(" lives=3 "), std::string::npos) << line;
    EXPECT_NE(lines.back().find(" coins=" + std::to_string(coins) + " lives=3 "), std::string::npos)
        << lines.back();
}

}  // namespace
