// Loader tests end to end: display-probe loads crafted files headless in a temporary directory.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support.h"

namespace {

// The colour table starts at this file offset and the pixels follow it directly, at 54 + 1024 =
// 1078.
constexpr int kHeader = 54;
constexpr int kColourTable = 1024;
// 100 tiles of 20 x 14 = 280 bytes; the prototype's sheet below holds 38.
constexpr int kGameSheet = 28000;
constexpr int kProtoSheet = 10640;
constexpr int kFont = 14 * 256;

// Bytes that differ from their neighbours, with a distinct start per file.
std::vector<std::uint8_t> Pattern(std::size_t size, std::size_t seed) {
    std::vector<std::uint8_t> bytes(size);
    // The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is seed and byte
    // 256 is seed + 1. Data read from an offset wrong by 256 would otherwise look right.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256 + seed);
    return bytes;
}

// The caller must make sure that from + count does not pass the end, since the iterators are not
// checked.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Takes two digits at a time; an odd digit at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The bytes the probe reported under label.
std::vector<std::uint8_t> Reported(const test::RunResult& result, const std::string& label) {
    for (const std::string& line : test::lines(result.out)) {
        // rfind with position 0 looks at the start of the line only. The equals sign is part of
        // the match, so a label cannot match a longer one.
        if (line.rfind(label + "=", 0) == 0) return FromHex(line.substr(label.size() + 1));
    }
    // Records the failure but lets the test go on with an empty vector, so callers that index the
    // result must check its size first.
    ADD_FAILURE() << "no " << label << " line in: " << result.out.substr(0, 200);
    return {};
}

std::filesystem::path Probe() {
    // DISPLAY_PROBE must be defined at compile time as the path of the probe program.
    return DISPLAY_PROBE;
}

test::RunResult RunProbe(const test::TempDir& dir, std::vector<std::string> args,
                         std::map<std::string, std::string> env = {}) {
    // Goes in front of the operation, and applies to every run made through this helper. The list
    // was taken by value, so the caller's copy is unchanged.
    args.insert(args.begin(), "--headless");
    test::RunOptions options;
    // The loaders use bare file names, so the working directory decides which files they find.
    options.cwd = dir.path();
    options.env = std::move(env);
    return test::run(Probe(), args, options);
}

// Describes one way to load a sheet, so that the SheetLoad tests can demand the same behaviour of
// all of them.
struct SheetLoader {
    std::string name;
    std::string operation;
    std::string file;  // the file the loader reads
    std::size_t pixels;
};

void PrintTo(const SheetLoader& c, std::ostream* os) {
    *os << c.name;
}

// Game and Editor read the same file in the same layout; they part ways when the file cannot be
// opened, which kOpenFailures covers.
const SheetLoader kLoaders[] = {
    {"Game", "game-sheet", "zanto.dat", kGameSheet},
    {"Editor", "editor-sheet", "zanto.dat", kGameSheet},
    {"Proto", "proto-sheet", "zanto16m.bmp", kProtoSheet},
};

class SheetLoad : public ::testing::TestWithParam<SheetLoader> {
  protected:
    // Writes the file, then runs the loader on it. Some tests call it twice and rely on the second
    // contents replacing the first.
    test::RunResult Load(const std::vector<std::uint8_t>& contents,
                         std::map<std::string, std::string> env = {}) {
        test::write_bytes(dir_ / GetParam().file, contents);
        return LoadExisting(std::move(env));
    }
    test::RunResult LoadExisting(std::map<std::string, std::string> env = {}) {
        std::vector<std::string> args = {GetParam().operation};
        // This operation takes the file name as an argument; the others get none and use the name
        // built into the loader.
        if (GetParam().operation == "editor-sheet") args.push_back(GetParam().file);
        return RunProbe(dir_, args, std::move(env));
    }
    // 54 + 1024 + 28000 = 29078 bytes for zanto.dat and 11718 for zanto16m.bmp.
    std::size_t FileSize() const { return kHeader + kColourTable + GetParam().pixels; }

    test::TempDir dir_;
};

TEST_P(SheetLoad, ExactSizeLoadsColourTableAndPixels) {
    const auto file = Pattern(FileSize(), 5);
    const auto result = Load(file);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The table is compared in file order, spare bytes included, so the loader may not reorder or
    // scale the colours.
    EXPECT_EQ(Reported(result, "palette"), Slice(file, kHeader, kColourTable));
    EXPECT_EQ(Reported(result, "sheet"), Slice(file, kHeader + kColourTable, GetParam().pixels));
}

TEST_P(SheetLoad, ByteOffsetsOfPaletteAndTiles) {
    const auto file = Pattern(FileSize(), 9);
    const auto result = Load(file);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto palette = Reported(result, "palette");
    const auto sheet = Reported(result, "sheet");
    // Stops here if a line is absent or too short, because the checks below index both vectors.
    ASSERT_EQ(palette.size(), 1024u);
    ASSERT_EQ(sheet.size(), GetParam().pixels);
    // Bytes 54..57: blue, green, red and spare of entry 0; 1074..1077 those of entry 255.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(palette[i], file[54 + i]);
        // Entry 255 starts at 54 + 255 * 4 = 1074.
        EXPECT_EQ(palette[255 * 4 + i], file[1074 + i]);
    }
    // Tile 0 is bytes 1078..1357; pixel (column 5, sheet row 20) is byte 1483.
    EXPECT_EQ(sheet[0], file[1078]);
    EXPECT_EQ(sheet[279], file[1357]);
    // Sheet byte 20 * 20 + 5 = 405 lies at file byte 1078 + 405 = 1483.
    EXPECT_EQ(sheet[20 * 20 + 5], file[1483]);
    // The last tile ends at the last pixel byte (tile 99 of zanto.dat: bytes 28798..29077).
    const std::size_t lastTile = GetParam().pixels / 280 - 1;
    EXPECT_EQ(sheet[lastTile * 280], file[1078 + lastTile * 280]);
    EXPECT_EQ(sheet.back(), file[FileSize() - 1]);
}

TEST_P(SheetLoad, HeaderIsNeverConsulted) {
    // The first run has pattern bytes where a header belongs, not even a valid signature, and must
    // load all the same.
    auto file = Pattern(FileSize(), 3);
    const auto first = Load(file);
    // A BMP header giving another width and a top-down row order.
    const std::uint8_t bmp[kHeader] = {'B',  'M', 0x36, 0x71, 0,    0,    0, 0, 0,    0,
                                       0x36, 4,   0,    0,    40,   0,    0, 0, 0x40, 1,
                                       0,    0,   0x38, 0xFF, 0xFF, 0xFF, 1, 0, 8,    0};
    // Overwrites the first 54 bytes alone, so both runs have the same colour table and pixels and
    // must print the same output.
    std::copy(std::begin(bmp), std::end(bmp), file.begin());
    const auto second = Load(file);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
}

TEST_P(SheetLoad, BytesAfterThePixelsAreIgnored) {
    auto file = Pattern(FileSize(), 1);
    const auto exact = Load(file);
    // Adds 5000 bytes of one value behind the pixels; a loader that sized its read by the file
    // would report a longer sheet.
    file.resize(FileSize() + 5000, 0xEE);
    const auto longer = Load(file);
    ASSERT_EQ(exact.exit_code, 0) << exact.err;
    EXPECT_EQ(longer.exit_code, 0);
    EXPECT_EQ(exact.out, longer.out);
}

TEST_P(SheetLoad, ReadOnlyFileLoads) {
    // The loaders only read, so they open for reading: a write-protected sheet still loads.
    const auto file = Pattern(FileSize(), 4);
    test::write_bytes(dir_ / GetParam().file, file);
    // Replaces the mode bits, which leaves nobody with write permission.
    std::filesystem::permissions(dir_ / GetParam().file, std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    // The arguments are put together by hand because RunProbe has no way to set unprivileged.
    std::vector<std::string> args = {"--headless", GetParam().operation};
    if (GetParam().operation == "editor-sheet") args.push_back(GetParam().file);
    test::RunOptions options;
    options.cwd = dir_.path();
    // A privileged user may open a file for writing despite its mode, which would hide a loader
    // that asks for write access.
    options.unprivileged = true;
    const auto result = test::run(Probe(), args, options);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(Reported(result, "sheet"), Slice(file, kHeader + kColourTable, GetParam().pixels));
}

TEST_P(SheetLoad, ShortByOneByteIsTheReadErrorStop) {
    const auto result = Load(Pattern(FileSize() - 1, 0));
    EXPECT_EQ(result.exit_code, 100);
    // The text after "at " is an address that may vary, so just the start of the line is compared.
    EXPECT_EQ(result.out.rfind("Runtime error 100 at ", 0), 0u) << result.out;
    // A load cut short must not report a sheet, even though all but one byte was there.
    EXPECT_EQ(result.out.find("sheet="), std::string::npos);
}

TEST_P(SheetLoad, ShorterThanTheColourTableIsTheReadErrorStop) {
    for (std::size_t size :
         {std::size_t{0}, std::size_t{40}, std::size_t{kHeader + kColourTable - 1}}) {
        const auto result = Load(Pattern(size, 0));
        EXPECT_EQ(result.exit_code, 100) << size;
        EXPECT_EQ(result.out.rfind("Runtime error 100 at ", 0), 0u) << result.out;
    }
}

TEST_P(SheetLoad, HeapExhaustedIsError203) {
    // The file is complete, so error 203 can come only from the failure requested through
    // ZANTO_FAIL.
    const auto result = Load(Pattern(FileSize(), 0), {{"ZANTO_FAIL", "alloc:1"}});
    EXPECT_EQ(result.exit_code, 203);
    EXPECT_EQ(result.out.rfind("Runtime error 203 at ", 0), 0u) << result.out;
}

TEST_P(SheetLoad, FailedReadIsTheReadErrorStop) {
    // Whichever of the two reads is made to fail, the program must end as it does for a short
    // file, although the file has its full size.
    for (const char* fault : {"read:1", "read:2"}) {
        const auto result = Load(Pattern(FileSize(), 0), {{"ZANTO_FAIL", fault}});
        EXPECT_EQ(result.exit_code, 100) << fault;
        EXPECT_EQ(result.out.rfind("Runtime error 100 at ", 0), 0u) << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Loaders, SheetLoad, ::testing::ValuesIn(kLoaders),
                         [](const auto& item) { return item.param.name; });

// How each loader ends when its file cannot be opened.
struct OpenFailure {
    std::string name;
    // The operation and its file name if it takes one; RunProbe puts --headless in front.
    std::vector<std::string> args;
    std::string fault;  // "" for a missing file, else the ZANTO_FAIL value
    int exitCode;
    // Here and in runtime, an empty string means that the stream must stay empty, not that it goes
    // unchecked.
    std::string console;  // expected on the text screen (standard error headless)
    std::string runtime;  // expected start of standard output
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.name;
}

// The game gives one message for a missing and a refused file. The editor ends with a runtime
// error that tells them apart: 2 for no file, 3 for no directory, 5 for a refused open. The
// prototype ends with code 1 and prints nothing.
const OpenFailure kOpenFailures[] = {
    {"GameMissing", {"game-sheet"}, "", 255, "I/O error accessing data file\n", ""},
    {"GameRefused", {"game-sheet"}, "open:1", 255, "I/O error accessing data file\n", ""},
    {"EditorMissing", {"editor-sheet", "zanto.dat"}, "", 2, "", "Runtime error 2 at "},
    {"EditorRefused", {"editor-sheet", "zanto.dat"}, "open:1", 5, "", "Runtime error 5 at "},
    {"EditorPathMissing", {"editor-sheet", "nodir/zanto.dat"}, "", 3, "", "Runtime error 3 at "},
    {"ProtoMissing", {"proto-sheet"}, "", 1, "", ""},
    {"ProtoRefused", {"proto-sheet"}, "open:1", 1, "", ""},
    {"FontMissing", {"font", "zanto.fnt"}, "", 255, "I/O error accessing font file\n", ""},
    {"FontRefused", {"font", "zanto.fnt"}, "open:1", 255, "I/O error accessing font file\n", ""},
};

class LoaderOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(LoaderOpenFailure, EndsAsThatProgramDoes) {
    const OpenFailure& c = GetParam();
    test::TempDir dir;
    // All three files are written because a case names an operation, not the file it opens. With
    // the file present, the failure must come from the refused open.
    if (!c.fault.empty()) {
        // The file is there; the open itself is refused.
        test::write_bytes(dir / "zanto.dat", Pattern(kHeader + kColourTable + kGameSheet, 0));
        test::write_bytes(dir / "zanto16m.bmp", Pattern(kHeader + kColourTable + kProtoSheet, 0));
        test::write_bytes(dir / "zanto.fnt", Pattern(kFont, 0));
    }
    std::map<std::string, std::string> env;
    // Set only when a fault is wanted, so the missing-file cases run without the variable.
    if (!c.fault.empty()) env["ZANTO_FAIL"] = c.fault;
    const auto result = RunProbe(dir, c.args, env);
    EXPECT_EQ(result.exit_code, c.exitCode);
    if (c.runtime.empty()) {
        EXPECT_EQ(result.out, "");
    } else {
        EXPECT_EQ(result.out.rfind(c.runtime, 0), 0u) << result.out;
        // One line in all: nothing may be printed before or after the runtime error.
        EXPECT_EQ(test::lines(result.out).size(), 1u) << result.out;
    }
    if (c.console.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        // Searched for instead of compared, since the text screen may carry more than the message.
        EXPECT_NE(result.err.find(c.console), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Loaders, LoaderOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& item) { return item.param.name; });

TEST(FontLoad, ExactSizeLoads3584Bytes) {
    test::TempDir dir;
    const auto font = Pattern(kFont, 7);
    test::write_bytes(dir / "zanto.fnt", font);
    const auto result = RunProbe(dir, {"font", "zanto.fnt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The whole file is glyph data: 256 glyphs of 14 bytes, with no header to skip.
    EXPECT_EQ(Reported(result, "font"), font);
}

TEST(FontLoad, BytesBeyondTheGlyphsAreIgnored) {
    test::TempDir dir;
    auto font = Pattern(kFont, 7);
    font.resize(kFont + 100, 0xFF);
    test::write_bytes(dir / "zanto.fnt", font);
    const auto result = RunProbe(dir, {"font", "zanto.fnt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The 100 extra bytes must not show up in the report.
    EXPECT_EQ(Reported(result, "font"), Slice(font, 0, kFont));
}

TEST(FontLoad, ShortByOneByteIsTheReadErrorStop) {
    test::TempDir dir;
    // One byte short, so the last row of glyph 255 is absent; the loader must stop instead of
    // keeping a partial font.
    test::write_bytes(dir / "zanto.fnt", Pattern(kFont - 1, 0));
    const auto result = RunProbe(dir, {"font", "zanto.fnt"});
    EXPECT_EQ(result.exit_code, 100);
    EXPECT_EQ(result.out.rfind("Runtime error 100 at ", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
}

TEST(FontLoad, TheGivenFileNameIsRead) {
    test::TempDir dir;
    const auto font = Pattern(kFont, 2);
    // No zanto.fnt exists in this directory, so a loader with a fixed name would fail to open its
    // file.
    test::write_bytes(dir / "other.fnt", font);
    const auto result = RunProbe(dir, {"font", "other.fnt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(Reported(result, "font"), font);
}

TEST(Heap, FrameBufferAllocationFailureIs203) {
    test::TempDir dir;
    // The plain run has to succeed first; that ties the 203 below to the injected fault.
    EXPECT_EQ(RunProbe(dir, {"frame-buffer"}).exit_code, 0);
    const auto result = RunProbe(dir, {"frame-buffer"}, {{"ZANTO_FAIL", "alloc:1"}});
    EXPECT_EQ(result.exit_code, 203);
    EXPECT_EQ(result.out.rfind("Runtime error 203 at ", 0), 0u) << result.out;
}

TEST(Heap, MirrorBlockTemporaryFailureIs203) {
    test::TempDir dir;
    const auto ok = RunProbe(dir, {"mirror"});
    EXPECT_EQ(ok.exit_code, 0);
    // The 2 x 2 block 1, 2, 3, 4 with each row reversed, which also shows that the routine worked
    // before its allocation is made to fail.
    EXPECT_EQ(ok.out, "mirrored=02010403\n");
    const auto result = RunProbe(dir, {"mirror"}, {{"ZANTO_FAIL", "alloc:1"}});
    EXPECT_EQ(result.exit_code, 203);
    EXPECT_EQ(result.out.rfind("Runtime error 203 at ", 0), 0u) << result.out;
}

TEST(Screen, DrawnCopiedAndFadedInAsTheShotShowsIt) {
    test::TempDir dir;
    const auto result = RunProbe(dir, {"show", "--shot", "64:shot.png"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto shot = test::read_png(dir / "shot.png");
    // Checked before any pixel is read, and fatal, because the positions below assume a full
    // screen.
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    // The background climbs one colour per column from 202 to 234 and starts again at column 33,
    // the same on the top and bottom rows.
    EXPECT_EQ(shot.at(0, 199), 202);
    EXPECT_EQ(shot.at(32, 0), 234);
    EXPECT_EQ(shot.at(33, 100), 202);
    // 'H' begins with columns 0, 1, 4 and 5 set; its shadow lies one pixel right and down.
    EXPECT_EQ(shot.at(10, 10), 250);
    EXPECT_EQ(shot.at(11, 10), 250);
    // The shadow is drawn first, so the letter covers it where they overlap. Column 12 of row 11
    // belongs to the shadow alone.
    EXPECT_EQ(shot.at(12, 11), 0);
    // Column 3 of the glyph's top row is clear, so the background shows through: 202 + 13 = 215.
    EXPECT_EQ(shot.at(13, 10), 202 + 13);
    // At the last fade step: grey 64 is DAC 15, yellow 255, 255, 0 is DAC 63, 63, 0.
    using Rgb = std::array<std::uint8_t, 3>;
    // Entry 218 is 202 + 16. DAC levels run from 0 to 63; level 15 comes back as 60 and level 63
    // as 255, so the scaling is not a plain times four, which would end at 252.
    EXPECT_EQ(shot.palette.at(218), (Rgb{60, 60, 60}));
    EXPECT_EQ(shot.palette.at(250), (Rgb{255, 255, 0}));
    EXPECT_EQ(shot.palette.at(0), (Rgb{0, 0, 0}));
}

TEST(FatalError, TextModeMessageAndExit255) {
    test::TempDir dir;
    const auto result = RunProbe(dir, {"fatal", "Something went wrong"});
    EXPECT_EQ(result.exit_code, 255);
    // The message belongs on the text screen, so standard output must stay empty.
    EXPECT_EQ(result.out, "");
    // The argument has no newline; FatalError has to add it.
    EXPECT_NE(result.err.find("Something went wrong\n"), std::string::npos) << result.err;
}

}  // namespace
