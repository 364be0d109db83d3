// Damaged input files against every program that reads them: each kind of damage (missing,
// read-only, empty, truncated, huge or negative counts, positions outside the map, tile
// numbers beyond the sheet, garbage) ends as the table in docs/bad-input.md says, never
// with a signal, a sanitizer report or a lost level. Read-only cases run as an
// unprivileged user, since root may open any file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hardening.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

using hardening::level_file;
using hardening::put_word;
using hardening::Record;

// Ground under the start, one coin out of reach so the level does not end at once.
const std::vector<Record> kGround = {{0, 70, 25}, {20, 70, 25}, {40, 70, 25}, {1980, 0, 29}};

// "level.da1": count, a spare byte, the background kind, then (column, row, tile) records.
Bytes ProtoFile(int count, const std::vector<std::array<int, 3>>& records) {
    Bytes bytes;
    // The count is written as given and not taken from the records, so a test can promise 32767
    // records and supply five.
    put_word(bytes, count);
    bytes.push_back(0);
    bytes.push_back(0);
    for (const auto& r : records)
        for (int b : r) bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}
const std::vector<std::array<int, 3>> kProtoGround = {
    {0, 99, 0}, {1, 99, 0}, {2, 99, 0}, {1, 97, 255}, {90, 10, 20}};

// The same pseudo-random bytes every run.
Bytes Garbage(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    for (auto& b : bytes) {
        // A linear congruential step. The unsigned product wraps at 32 bits by the language's
        // rules, so each machine gets the same bytes. Bits 16 to 23 are taken because the low bits
        // of such a generator repeat after a short cycle.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

Bytes Truncated(Bytes bytes, std::size_t cut) {
    // The cut must not exceed the size, since the unsigned difference would wrap to a huge length.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// A directory or a named pipe stands where the file should be: opening either is refused
// at once (reading a pipe would wait for ever for a writer).
enum class Damage { Missing, ReadOnly, Replaced, Directory, Pipe };

// One row of the table: which program meets which damaged file, and how the run must end. The
// bytes function is called for Replaced alone and may be null for the other kinds of damage.
struct Case {
    std::string name;
    std::string program;
    std::string file;  // the damaged file
    Damage damage;
    std::function<Bytes(const Bytes& original)> bytes;  // for Replaced
    int exit_code;
    std::string text;  // expected on standard output or the text screen ("" for none)
};

// The program's own arguments for an ordinary run. A program that isn't named here gets none.
std::vector<std::string> ArgsOf(const std::string& program) {
    if (program == "zanto") return {"-S"};
    if (program == "leveledit") return {"level00.dat"};
    return {};
}

// Each script walks a little to the right and ends with Esc, so a program that accepts the damaged
// file plays some frames with it and then leaves by itself. A time with "+" counts from the line
// before.
std::string KeysOf(const std::string& program) {
    if (program == "zanto") return "300 down Right\n+40 up Right\n+5 down Esc\n";
    if (program == "leveledit") return "5 down Right\n+3 up Right\n+3 down Esc\n";
    return "140 down Right\n+20 up Right\n+5 down Esc\n";
}

// gtest finds this function by the argument's type and prints a failing case with it. Without it
// the message would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.program << " " << c.file << " " << c.name;
}

class BadInput : public ::testing::TestWithParam<Case> {};

// Sets up an undamaged stage, damages one file, runs the program with its usual keys and checks
// the end. What is asked of the file afterwards depends on the program, since only the editor
// writes its level back.
TEST_P(BadInput, EndsAsTheTableSays) {
    const Case& c = GetParam();
    hardening::Stage stage(c.program);
    // The level of the game and the editor is a small crafted one unless damaged otherwise.
    if (c.program != "protogame")
        test::write_bytes(stage / "level00.dat", level_file(4, 1, kGround, {{60, 56, 0}}));
    const fs::path file = stage / c.file;
    // Read before the damage, because some replacements are made from the original bytes or from
    // their number.
    const Bytes original = test::read_bytes(file);
    test::RunOptions options;
    switch (c.damage) {
        case Damage::Missing:
            fs::remove(file);
            break;
        case Damage::ReadOnly:
            fs::permissions(file,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            // Root may open a file whatever its permission bits say, so these runs need another
            // user for the bits to count.
            options.unprivileged = true;
            // The unprivileged editor may still write the level it edits.
            if (c.program == "leveledit" && c.file != "level00.dat") {
                fs::permissions(stage / "level00.dat", fs::perms::others_write,
                                fs::perm_options::add);
            }
            break;
        case Damage::Replaced:
            test::write_bytes(file, c.bytes(original));
            break;
        case Damage::Directory:
            fs::remove(file);
            fs::create_directory(file);
            break;
        case Damage::Pipe:
            fs::remove(file);
            // ASSERT stops the case here, because a run without the pipe would only test a missing
            // file.
            ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
            break;
    }
    // Only these two kinds leave an ordinary file whose bytes can be compared. A missing file has
    // none, and opening the pipe to read it would wait for a writer.
    const bool regular = c.damage == Damage::ReadOnly || c.damage == Damage::Replaced;
    // Taken after the damage: the program must leave the damaged bytes as they are, not the
    // original ones.
    const Bytes before = regular ? test::read_bytes(file) : Bytes{};
    const test::RunResult result = stage.run(ArgsOf(c.program), KeysOf(c.program), options);

    EXPECT_EQ(result.exit_code, c.exit_code) << "out: " << result.out << "\nerr: " << result.err;
    EXPECT_EQ(hardening::fault_in(c.program, result), "") << result.out << result.err;
    if (!c.text.empty()) {
        // The text is looked for in both streams joined, since run-time errors and the programs'
        // own messages don't go to the same one.
        EXPECT_NE((result.out + result.err).find(c.text), std::string::npos)
            << "out: " << result.out << "\nerr: " << result.err;
    }
    // The editor replaces its level when it saves, so these cases look for temporary files left in
    // the stage, after a refusal as well as after a save.
    if (c.program == "leveledit" && c.file == "level00.dat") {
        EXPECT_EQ(test::temporary_files(stage.path()), std::vector<std::string>{});
        if (result.exit_code != 0 && regular) {
            EXPECT_EQ(test::read_bytes(file), before) << "a level the editor refused is untouched";
        }
        // Damaged records may be dropped in the first save, so the result need not equal the
        // input. A second load and save must then change nothing, which shows that the first wrote
        // a complete level.
        if (result.exit_code == 0) {
            // What the editor saved loads again and saves the same bytes.
            const Bytes saved = test::read_bytes(file);
            const test::RunResult again = stage.run({"level00.dat"}, "5 down Esc\n");
            EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
            EXPECT_EQ(test::read_bytes(file), saved);
        }
    } else if (regular) {
        EXPECT_EQ(test::read_bytes(file), before) << "the programs only read their data";
    }
}

// gtest needs names that are unique within a suite and made of letters, digits and underscores.
// The program is put in front because the same damage is tried on several of them, as in
// zanto_LevelEmpty and leveledit_LevelEmpty.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.program + "_" + info.param.name;
}

const std::string kLevelMessage = "I/O error accessing level file";
// Only the start of the line is fixed, as an address follows it.
const std::string kShort = "Runtime error 100 at ";

// The level files of zanto and leveledit, and protogame's level.da1.
std::vector<Case> LevelCases() {
    // The header promises 32767 tiles while four follow, so the reader must stop at the end of the
    // file and not trust the count.
    const auto huge = [](const Bytes&) { return level_file(32767, 0, kGround, {}); };
    // Here the tile count is right, so loading gets as far as the enemies before the file runs
    // out.
    const auto huge_enemies = [](const Bytes&) {
        return level_file(4, 32767, kGround, {{60, 56, 0}});
    };
    // Both counts are negative and no such records follow. They must act like zero, or the start
    // record would be missed.
    const auto negative = [](const Bytes&) { return level_file(-1, -32768, {}, {}); };
    // The counts are true, so the file loads whole and the positions alone are wrong. With 20 by
    // 14 pixel cells, x -20 is column -1, x 2000 is column 100 and y 1400 is row 100, each one
    // step outside the map. The last records use the extremes of a 16-bit word.
    const auto outside = [](const Bytes&) {
        return level_file(8, 3,
                          {kGround[0],
                           kGround[1],
                           kGround[2],
                           kGround[3],
                           {-20, 0, 25},
                           {2000, 0, 25},
                           {0, 1400, 29},
                           {-32768, 32767, 29}},
                          {{-20, 56, 0}, {2000, 56, 1}, {32767, -32768, 2}});
    };
    // The positions are valid here, but the tile numbers run past the sheet and the enemy kinds
    // past 0..3, up to the largest words.
    const auto beyond = [](const Bytes&) {
        return level_file(7, 3,
                          {kGround[0],
                           kGround[1],
                           kGround[2],
                           kGround[3],
                           {60, 70, 100},
                           {80, 70, 200},
                           {100, 70, 0x7FFE}},
                          {{60, 56, 4}, {80, 56, -1}, {100, 56, 0x7FFF}});
    };
    const auto bad_start = [](const Bytes&) {
        return level_file(4, 0, kGround, {}, {-400, 30000, 255});
    };
    const auto empty = [](const Bytes&) { return Bytes{}; };
    // A record has six bytes, so cutting three leaves the last one half there.
    const auto truncated = [](const Bytes& b) { return Truncated(b, 3); };
    // The eight header bytes stay as they were, so they still promise records that no longer
    // follow.
    const auto header_only = [](const Bytes& b) { return Bytes(b.begin(), b.begin() + 8); };
    const auto garbage = [](const Bytes&) { return Garbage(3000, 7); };
    const auto garbage_small_counts = [](const Bytes&) {
        Bytes b = Garbage(3000, 11);
        // The counts are set to 100 tiles and 50 enemies, low byte first. With the header and the
        // start record that takes 8 + 151 * 6 = 914 of the 3000 bytes, so the level loads whole
        // and each record holds noise.
        b[0] = 100, b[1] = 0, b[2] = 50, b[3] = 0;
        return b;
    };

    std::vector<Case> cases;
    // Both programs read the same format and get the same damage. They differ where the file can't
    // be opened: the game prints its own message and ends with 255, the editor ends with a
    // run-time error number.
    for (const std::string program : {"zanto", "leveledit"}) {
        const bool game = program == "zanto";
        auto add = [&](std::string name, Damage d, std::function<Bytes(const Bytes&)> f, int code,
                       std::string text) {
            cases.push_back({name, program, "level00.dat", d, f, code, text});
        };
        add("LevelMissing", Damage::Missing, nullptr, game ? 255 : 2,
            game ? kLevelMessage : "Runtime error 2 at ");
        // The game only reads its level and plays on. The editor needs to write it and is refused
        // with 5.
        add("LevelReadOnly", Damage::ReadOnly, nullptr, game ? 0 : 5,
            game ? "" : "Runtime error 5 at ");
        // The editor tells these from a missing file: 5 here against 2 there. The game answers all
        // of them alike.
        for (auto [name, damage] : {std::pair{"LevelIsADirectory", Damage::Directory},
                                    std::pair{"LevelIsANamedPipe", Damage::Pipe}}) {
            add(name, damage, nullptr, game ? 255 : 5,
                game ? kLevelMessage : "Runtime error 5 at ");
        }
        // From here to the huge counts the file opens but ends too early, which is 100 for both
        // programs. Wrong values in a file of full length are accepted and end with 0.
        add("LevelEmpty", Damage::Replaced, empty, 100, kShort);
        add("LevelHeaderOnly", Damage::Replaced, header_only, 100, kShort);
        add("LevelTruncated", Damage::Replaced, truncated, 100, kShort);
        add("LevelHugeTileCount", Damage::Replaced, huge, 100, kShort);
        add("LevelHugeEnemyCount", Damage::Replaced, huge_enemies, 100, kShort);
        add("LevelNegativeCounts", Damage::Replaced, negative, 0, "");
        add("LevelOutsideTheMap", Damage::Replaced, outside, 0, "");
        add("LevelBeyondTheSheet", Damage::Replaced, beyond, 0, "");
        add("LevelStartOutside", Damage::Replaced, bad_start, 0, "");
        add("LevelGarbage", Damage::Replaced, garbage, 100, kShort);
        add("LevelGarbageSmallCounts", Damage::Replaced, garbage_small_counts, 0, "");
    }

    // protogame has a format and exit codes of its own: a file it can't open ends with 1 and no
    // text to look for, while a short one ends with 100 as in the others.
    auto proto = [&](std::string name, Damage d, std::function<Bytes(const Bytes&)> f, int code,
                     std::string text) {
        cases.push_back({name, "protogame", "level.da1", d, f, code, text});
    };
    proto("LevelMissing", Damage::Missing, nullptr, 1, "");
    proto("LevelReadOnly", Damage::ReadOnly, nullptr, 0, "");
    proto("LevelIsADirectory", Damage::Directory, nullptr, 1, "");
    proto("LevelIsANamedPipe", Damage::Pipe, nullptr, 1, "");
    proto("LevelEmpty", Damage::Replaced, empty, 100, kShort);
    proto("LevelTruncated", Damage::Replaced, truncated, 100, kShort);
    proto(
        "LevelHugeCount", Damage::Replaced,
        [](const Bytes&) { return ProtoFile(32767, kProtoGround); }, 100, kShort);
    proto(
        "LevelNegativeCount", Damage::Replaced,
        [](const Bytes&) { return ProtoFile(-1, kProtoGround); }, 0, "");
    proto(
        "LevelOutsideTheMap", Damage::Replaced,
        [](const Bytes&) {
            auto records = kProtoGround;
            // Columns 100, 200 and 255 lie past the last one, 99. The count comes from
            // records.size(), so the file is complete and only the positions are at fault.
            records.insert(records.end(), {{100, 5, 0}, {255, 255, 1}, {200, 97, 255}});
            return ProtoFile(static_cast<int>(records.size()), records);
        },
        0, "");
    proto(
        "LevelBeyondTheSheet", Damage::Replaced,
        [](const Bytes&) {
            auto records = kProtoGround;
            // The same with valid cells and tile numbers from 38 up to 254. The count again
            // matches, so nothing but the tiles is out of range.
            records.insert(records.end(), {{3, 98, 38}, {4, 98, 200}, {5, 98, 254}});
            return ProtoFile(static_cast<int>(records.size()), records);
        },
        0, "");
    proto(
        "LevelGarbage", Damage::Replaced, [](const Bytes&) { return Garbage(3000, 7); }, 100,
        kShort);
    return cases;
}

// The tile sheets and the font, which every graphical program reads whole.
std::vector<Case> DataCases() {
    // How one program answers when a given data file can't be opened. Missing and refused are kept
    // apart because leveledit ends with 2 for a missing sheet and 5 for a directory or pipe in its
    // place.
    struct File {
        std::string program, name;
        int missing_code;
        std::string missing_text;
        int refused_code;  // a directory or a pipe in its place
        std::string refused_text;
    };
    const File files[] = {
        {"zanto", "zanto.dat", 255, "I/O error accessing data file", 255,
         "I/O error accessing data file"},
        {"zanto", "zanto.fnt", 255, "I/O error accessing font file", 255,
         "I/O error accessing font file"},
        {"leveledit", "zanto.dat", 2, "Runtime error 2 at ", 5, "Runtime error 5 at "},
        {"leveledit", "zanto.fnt", 255, "I/O error accessing font file", 255,
         "I/O error accessing font file"},
        {"protogame", "zanto16m.bmp", 1, "", 1, ""},
    };
    std::vector<Case> cases;
    for (const File& f : files) {
        // The file's role goes into the case name. zanto and leveledit both appear with a sheet
        // and a font, and without it their names would clash.
        std::string what = f.name == "zanto.fnt" ? "Font" : "Sheet";
        auto add = [&](std::string kind, Damage d, std::function<Bytes(const Bytes&)> bytes,
                       int code, std::string text) {
            cases.push_back({what + kind, f.program, f.name, d, bytes, code, text});
        };
        add("Missing", Damage::Missing, nullptr, f.missing_code, f.missing_text);
        add("IsADirectory", Damage::Directory, nullptr, f.refused_code, f.refused_text);
        add("IsANamedPipe", Damage::Pipe, nullptr, f.refused_code, f.refused_text);
        // All of them only read these files, so this must change nothing, even for a user who
        // can't write them.
        add("ReadOnly", Damage::ReadOnly, nullptr, 0, "");
        add(
            "Empty", Damage::Replaced, [](const Bytes&) { return Bytes{}; }, 100, kShort);
        // One byte less is already too short, so each file must be read to its full size.
        add(
            "Truncated", Damage::Replaced, [](const Bytes& b) { return Truncated(b, 1); }, 100,
            kShort);
        // Any bytes of the right size are a sheet or a font: they show as noise.
        add(
            "Garbage", Damage::Replaced, [](const Bytes& b) { return Garbage(b.size(), 3); }, 0,
            "");
        // Bytes after the expected size are ignored: 5000 more do no harm.
        add(
            "Longer", Damage::Replaced,
            [](const Bytes& b) {
                Bytes longer = b;
                longer.resize(b.size() + 5000, 0xAB);
                return longer;
            },
            0, "");
    }
    return cases;
}

// The first argument becomes part of each test's name, so the two tables can share the BadInput
// suite.
INSTANTIATE_TEST_SUITE_P(LevelFiles, BadInput, ::testing::ValuesIn(LevelCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(DataFiles, BadInput, ::testing::ValuesIn(DataCases()), CaseName);

// A key script (--keys), which every program reads: a missing or garbled one is refused by
// the host before the program starts.
struct ScriptCase {
    std::string name;
    std::string program;
    std::string script;  // "" with missing: no file
    bool missing;
    std::string text;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.program << " " << c.name;
}

class BadKeyScript : public ::testing::TestWithParam<ScriptCase> {};

// The script is passed straight to the program instead of through stage.run, which takes the text
// of a script and not a path. A refusal has the exit code 125, apart from the programs' own codes,
// and its message starts with the program's name.
TEST_P(BadKeyScript, IsRefusedWith125) {
    const ScriptCase& c = GetParam();
    hardening::Stage stage(c.program);
    const fs::path script = stage / "bad.keys";
    if (!c.missing) test::write_text(script, c.script);
    std::vector<std::string> args = {"--headless", "--keys", script.string()};
    for (const std::string& a : ArgsOf(c.program)) args.push_back(a);
    test::RunOptions options;
    options.cwd = stage.path();
    const test::RunResult result = test::run(test::program(c.program), args, options);
    EXPECT_EQ(result.exit_code, 125) << result.out << result.err;
    // Searching backwards from position 0 finds the text only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(result.err.rfind(c.program + ": ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.text), std::string::npos) << result.err;
    EXPECT_EQ(hardening::fault_in(c.program, result), "");
}

std::vector<ScriptCase> ScriptCases() {
    std::vector<ScriptCase> cases;
    const Bytes noise = Garbage(200, 5);
    // Built from both ends of the bytes, so a zero among them doesn't cut the script short.
    const std::string garbage(noise.begin(), noise.end());
    for (const std::string program : {"zanto", "leveledit", "protogame", "keyscan"}) {
        cases.push_back({"Missing", program, "", true, "cannot read the key script"});
        cases.push_back({"Garbage", program, garbage, false, "bad.keys:1"});
        cases.push_back({"Backwards", program, "10 down A\n5 up A\n", false, "bad.keys:2"});
        // The number has twenty digits and is above the largest 64-bit value, about 1.8 * 10^19,
        // so it must be refused and not wrapped to a small time.
        cases.push_back(
            {"HugeTime", program, "1 down A\n99999999999999999999 up A\n", false, "bad.keys:2"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KeyScripts, BadKeyScript, ::testing::ValuesIn(ScriptCases()),
                         [](const auto& item) {
                             return item.param.program + "_" + item.param.name;
                         });

}  // namespace

namespace {

// The sources of the data files, which people write by hand: the tools refuse a damaged
// one with its file, line and reason, and write nothing.
struct SourceCase {
    std::string name;
    std::string tool;
    std::vector<std::string> args;      // SOURCE stands for the source file, OUT for the output
    std::optional<std::string> source;  // nullopt: the file is missing
    int exit_code;
    std::string text;
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.tool << " " << c.name;
}

class BadSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(BadSource, IsRefusedWithItsLine) {
    const SourceCase& c = GetParam();
    test::TempDir dir;
    if (c.source) test::write_text(dir / "source.txt", *c.source);
    std::vector<std::string> args;
    // The placeholders become bare file names and the tool runs inside the directory, so its
    // messages begin with "source.txt:" and the table can name them without a path.
    for (const std::string& a : c.args)
        args.push_back(a == "SOURCE" ? "source.txt" : a == "OUT" ? "out.bin" : a);
    test::RunOptions options;
    options.cwd = dir.path();
    const test::RunResult result = test::run(test::program(c.tool), args, options);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
    EXPECT_NE(result.err.find(c.text), std::string::npos) << result.err;
    // This holds for each case, the ones refused late in the file included, so a tool may not
    // leave a partial output behind.
    EXPECT_FALSE(fs::exists(dir / "out.bin")) << "nothing is written for a refused source";
    EXPECT_EQ(hardening::report_in(result), "");
}

std::vector<SourceCase> SourceCases() {
    const Bytes noise = Garbage(3000, 9);
    const std::string garbage(noise.begin(), noise.end());
    const std::vector<std::string> level = {"--headless", "SOURCE", "OUT"};
    const std::vector<std::string> proto = {"SOURCE", "OUT"};
    const std::vector<std::string> font = {"font", "SOURCE", "OUT"};
    return {
        {"Missing", "levelbuild", level, std::nullopt, 1, "source.txt: cannot be read"},
        {"Empty", "levelbuild", level, "", 1, "source.txt:1: no grid"},
        {"Garbage", "levelbuild", level, garbage, 1, "source.txt:1: "},
        {"NegativeTile", "levelbuild", level, "tile > -6\nmap\n", 1,
         "source.txt:1: tile number must be 0..99"},
        {"NegativeEnemyKind", "levelbuild", level, "enemy e -1\nstart @\nmap\n", 1,
         "source.txt:1: enemy kind must be 0..3"},
        {"HugeTile", "levelbuild", level, "tile > 65536\nmap\n", 1,
         "source.txt:1: tile number must be 0..99"},
        {"ShortGrid", "levelbuild", level, "tile # 25\nstart @\nmap\n@##\n", 1, "source.txt:"},
        {"Missing", "protolevel", proto, std::nullopt, 2, "cannot read source.txt"},
        {"Empty", "protolevel", proto, "", 1, "source.txt:1: no 'map' line"},
        {"Garbage", "protolevel", proto, garbage, 1, "source.txt:1: "},
        {"NegativeTile", "protolevel", proto, "tile = -6\nmap\n", 1, "source.txt:1: "},
        {"OutsideTheWorld", "protolevel", proto, "origin 99 99\ntile = 0\nmap\n==\n", 1,
         "source.txt:4: "},
        {"Missing", "artc", font, std::nullopt, 1, "cannot read source.txt"},
        {"Empty", "artc", font, "", 1, "source.txt:1: "},
        {"Garbage", "artc", font, garbage, 1, "source.txt:1: "},
    };
}

// Several tools share names such as Missing and Garbage, so the tool's name is needed to keep them
// unique.
INSTANTIATE_TEST_SUITE_P(ToolSources, BadSource, ::testing::ValuesIn(SourceCases()),
                         [](const auto& item) { return item.param.tool + "_" + item.param.name; });

}  // namespace

namespace {

// What the game and the editor make of the records of a damaged level, row by row of the
// table: seen in the game's trace and in what the editor saves.
std::string GameTrace(const Bytes& level) {
    hardening::Stage stage("zanto");
    test::write_bytes(stage / "level00.dat", level);
    const fs::path trace = stage / "trace.txt";
    // The keys walk a few steps and leave with Esc. The level must be accepted, so an exit code
    // other than 0 is already a failure here.
    const test::RunResult result =
        stage.run({"-S", "--trace", trace.string()}, "300 down Right\n+5 up Right\n+5 down Esc\n");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    const auto lines = test::lines(test::read_text(trace));
    // The first line shows the level as it was loaded, before the keys have changed much. Without
    // a line the result is empty, and the searches in the tests fail.
    return lines.empty() ? "" : lines.front();
}

// Opens the level and leaves with Esc without an edit, so any difference between the input and the
// result comes from the editor's loading and saving.
Bytes EditorSave(const Bytes& level) {
    hardening::Stage stage("leveledit");
    test::write_bytes(stage / "level00.dat", level);
    const test::RunResult result = stage.run({"level00.dat"}, "5 down Esc\n");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return test::read_bytes(stage / "level00.dat");
}

// The tile and enemy counts are the first two words, low byte first. The cast to 16 bits keeps the
// sign, so FF FF reads as -1 and not 65535. The level must have at least four bytes.
std::pair<int, int> Counts(const Bytes& level) {
    return {static_cast<std::int16_t>(level[0] | level[1] << 8),
            static_cast<std::int16_t>(level[2] | level[3] << 8)};
}

// The first trace line already names level 1, so level 0, with no coin to wait for, was over
// within the first pass.
TEST(BadLevelRecords, NegativeCountsMakeALevelWithoutCoinsThatIsCompleteAtOnce) {
    const std::string first = GameTrace(level_file(-1, -32768, {}, {}));
    EXPECT_NE(first.find(" level=1 "), std::string::npos) << first;
}

// Two of the three coins lie outside, in row 100 and in column -1. Only the one in kGround counts,
// which makes the total 1.
TEST(BadLevelRecords, GameSkipsRecordsOutsideTheMap) {
    const std::string first = GameTrace(level_file(
        6, 2, {kGround[0], kGround[1], kGround[2], kGround[3], {0, 1400, 29}, {-20, 0, 29}},
        {{-20, 56, 0}, {2000, 56, 1}}));
    EXPECT_NE(first.find(" total=1 "), std::string::npos)
        << "coins outside are not counted: " << first;
    // The line ends with the list of enemies, so when "enemies=" is the last thing in it the list
    // is empty.
    EXPECT_EQ(first.substr(first.size() - 8), "enemies=") << "nor enemies created: " << first;
}

TEST(BadLevelRecords, GameKeepsEnemiesOfUnknownKindsAndPlays) {
    const std::string first = GameTrace(level_file(4, 2, kGround, {{60, 56, 9}, {80, 56, -1}}));
    const std::string enemies = first.substr(first.find("enemies=") + 8);
    // A semicolon separates two enemies, so one of them means that both records, of kinds 9 and
    // -1, became enemies.
    EXPECT_EQ(std::count(enemies.begin(), enemies.end(), ';'), 1) << "two enemies: " << first;
}

TEST(BadLevelRecords, EditorDropsRecordsOutsideTheMapWhenItSaves) {
    const Bytes saved = EditorSave(level_file(
        6, 2, {kGround[0], kGround[1], kGround[2], kGround[3], {0, 1400, 29}, {-20, 0, 25}},
        {{-20, 56, 0}, {2000, 56, 1}}));
    // Of six tiles the two outside are gone, and so are both enemies. The saved counts are those
    // of what was kept, not those of the old header.
    EXPECT_EQ(Counts(saved), std::make_pair(4, 0));
}

// Tiles and enemies are treated differently: a tile number beyond the sheet is kept, while an
// enemy of kind 4 or -1 is dropped and only the one of kind 2 stays. Hence the counts 3 and 1.
TEST(BadLevelRecords, EditorKeepsHighTileNumbersAndDropsUnknownEnemyKinds) {
    const Bytes saved = EditorSave(level_file(3, 3, {{0, 0, 100}, {20, 0, 200}, {40, 0, 0x7FFE}},
                                              {{60, 56, 4}, {80, 56, -1}, {0, 14, 2}}));
    EXPECT_EQ(Counts(saved), std::make_pair(3, 1));
    // Tile records are written column by column: 100 at (0,0), 200 at (20,0), 254 at (40,0).
    std::vector<int> tiles;
    // The tile is the third word of a six-byte record after the eight-byte header, so the second
    // record's is at 8 + 6 + 4 = 18. Its low byte is read: 0x7FFE comes back as 0xFE, or 254.
    for (std::size_t i = 0; i < 3; ++i) tiles.push_back(saved[8 + 6 * i + 4]);
    EXPECT_EQ(tiles, (std::vector<int>{100, 200, 254}));
}

}  // namespace
