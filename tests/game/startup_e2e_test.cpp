// End-to-end tests of zanto's start-up and shutdown: missing and short files, injected
// failures, the switches and the exit banner.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>

#include "levels.h"

namespace {

using namespace game_test;

// The tests use regex_match, so this line must be the whole of standard output. The two
// hexadecimal groups are an address and may vary, and the line may end with or without a carriage
// return.
const std::regex kRuntimeError100(R"(Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.\r?\n)");

std::string esc_at_pass(int k) {
    return key_for_pass(k, "down", "Esc");
}

std::string upper_case(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Compares whole lines, so a message with extra text before or after it does not count as found.
bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : test::lines(text))
        if (l == line) return true;
    return false;
}

// The standard's resize_file also lengthens a shorter file with zeros, so size must be below the
// file's length for this to cut anything.
void truncate(const std::filesystem::path& file, std::uintmax_t size) {
    std::filesystem::resize_file(file, size);
}

TEST(Startup, EscEndsWithTheBanner) {
    GameDir game;
    game.level(0, plain_level());
    const auto result = game.play({"-S"}, esc_at_pass(3));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const auto lines = test::lines(result.err);
    ASSERT_GE(lines.size(), 2u) << result.err;
    // The line count stands for "not found". The ASSERT_LT below then fails both for a missing
    // banner and for one that is the last line, and it keeps lines[banner + 1] in range.
    std::size_t banner = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == kBannerLine1) banner = i;
    ASSERT_LT(banner + 1, lines.size()) << result.err;
    EXPECT_FALSE(lines[banner + 1].empty());
    EXPECT_EQ(result.out, "");
    // Passes count from 0, so Esc at pass 3 makes four.
    EXPECT_EQ(game.trace().size(), 4u);  // the pass that read Esc is traced too
}

TEST(Startup, HelpNamesTheSwitchesAndKeysButNotTheHiddenOnes) {
    const auto result = test::run(test::program("zanto"), {"--help"});
    EXPECT_EQ(result.exit_code, 0);
    // The space after "-S", "-T" and "-D" keeps a longer word that merely begins so from
    // satisfying the search.
    for (const char* text : {"-S ", "-T ", "-D ", "Alt", "Ctrl", "Tab", "Esc", "--trace"})
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
    // The help text is upper-cased first, so a hidden name would be found in whatever case it was
    // printed.
    for (const char* hidden : {"QUMPRELT7X", "FEXNUPA4", "GROVEMILKS"})
        EXPECT_EQ(upper_case(result.out).find(hidden), std::string::npos) << hidden;
}

struct MissingFile {
    const char* name;
    const char* message;
};

class StartupMissing : public ::testing::TestWithParam<MissingFile> {};

// One file is removed from an otherwise complete game. The run must stop with 255 before the first
// pass, with its message on standard error, nothing on standard output and no banner.
TEST_P(StartupMissing, StopsWithItsMessage) {
    GameDir game;
    game.level(0, plain_level());
    std::filesystem::remove(game / GetParam().name);
    const auto result = game.play({"-S"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_TRUE(has_line(result.err, GetParam().message)) << result.err;
    EXPECT_EQ(result.err.find(kBannerLine1), std::string::npos);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(game.trace().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupMissing,
    ::testing::Values(MissingFile{"zanto.dat", "I/O error accessing data file"},
                      MissingFile{"zanto.fnt", "I/O error accessing font file"},
                      MissingFile{"level00.dat", "I/O error accessing level file"}));

TEST(Startup, MissingLevelAfterTheTitle) {
    GameDir game;
    // No level was written and -S is not given, so the title runs first and needs no level file.
    // Its hold ends without a key, and only then does the game miss the level.
    const auto result = game.play({});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_TRUE(has_line(result.err, "I/O error accessing level file")) << result.err;
}

TEST(Startup, MissingNextLevelStopsWhenTheFirstIsComplete) {
    GameDir game;
    // With no coin to collect the level is complete at once, and the game goes on to a second
    // level that isn't there.
    game.level(0, Level{}.floor(20, 0, 99, 31).at(5, 19));  // no coin: complete at once
    const auto result = game.play({"-S"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_TRUE(has_line(result.err, "I/O error accessing level file")) << result.err;
}

struct ShortFile {
    const char* name;
    std::uintmax_t size;
};

class StartupShort : public ::testing::TestWithParam<ShortFile> {};

// A file that opens but ends too early stops differently from a missing one: exit code 100 instead
// of 255, and the line goes to standard output instead of standard error.
TEST_P(StartupShort, StopsWithTheReadError) {
    GameDir game;
    game.level(0, plain_level());
    truncate(game / GetParam().name, GetParam().size);
    const auto result = game.play({"-S"});
    EXPECT_EQ(result.exit_code, 100);
    EXPECT_TRUE(std::regex_match(result.out, kRuntimeError100)) << result.out;
    EXPECT_EQ(result.err.find(kBannerLine1), std::string::npos);
}

// The sizes sit just below a boundary where they can: 29077 is one byte less than the sheet that
// still loads, 7 one less than a level's 8-byte header, and 8 + 6 * 101 - 1 = 613 one less than
// the header with 101 six-byte records.
INSTANTIATE_TEST_SUITE_P(Files, StartupShort,
                         ::testing::Values(ShortFile{"zanto.dat", 29077},
                                           ShortFile{"zanto.dat", 1000}, ShortFile{"zanto.dat", 0},
                                           ShortFile{"zanto.fnt", 3583},
                                           ShortFile{"level00.dat", 7},
                                           ShortFile{"level00.dat", 8 + 6 * 101 - 1}));

// The other side of the 29077 case: with one byte more the whole sheet is there, the game plays
// its first pass, and Esc ends it with 0.
TEST(Startup, SheetOfExactlyItsSizeLoads) {
    GameDir game;
    game.level(0, plain_level());
    truncate(game / "zanto.dat", 29078);
    const auto result = game.play({"-S"}, esc_at_pass(0));
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

TEST(Startup, LevelWithFewerRecordsThanItsHeaderSays) {
    GameDir game;
    Level level = plain_level();
    level.tile_count = 32767;  // a huge count: the read stops where the file ends
    game.level(0, level);
    const auto result = game.play({"-S"});
    EXPECT_EQ(result.exit_code, 100);
    EXPECT_TRUE(std::regex_match(result.out, kRuntimeError100)) << result.out;
}

TEST(Startup, HugeEnemyCountReadsOnlyWhatTheFileHas) {
    GameDir game;
    Level level = plain_level();
    level.enemy_count = 32767;
    // One enemy is really in the file, so reading starts well and stops where the promised ones
    // are missing.
    level.add_enemy(enemy(10, 19, 2));
    game.level(0, level);
    const auto result = game.play({"-S"});
    EXPECT_EQ(result.exit_code, 100);
    EXPECT_TRUE(std::regex_match(result.out, kRuntimeError100)) << result.out;
}

TEST(Startup, LevelWithoutStartRecordIsShort) {
    GameDir game;
    Level level = plain_level();
    // Without this record the file ends right after the records its header counts, and the game
    // still tries to read one more.
    level.start_record.reset();
    game.level(0, level);
    const auto result = game.play({"-S"});
    EXPECT_EQ(result.exit_code, 100);
}

TEST(Startup, FirstLevelWithoutValidStartPutsTheHeroAtTheOrigin) {
    GameDir game;
    Level level = plain_level();
    // The third number, 7, does not mark a start, so the position (100, 266) is ignored and the
    // hero appears at (0, 0). Lives and coins must begin at 5 and 0 all the same.
    level.start_record = Record{100, 266, 7};
    level.floor(1, 0, 10, 31);  // a floor for the hero at (0, 0): it stands on row 1
    game.level(0, level);
    const auto result = game.play({"-S"}, esc_at_pass(2));
    EXPECT_EQ(result.exit_code, 0);
    const auto passes = game.trace();
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].x, 0);
    EXPECT_EQ(passes[0].y, 0);
    EXPECT_EQ(passes[0].lives, 5);
    EXPECT_EQ(passes[0].coins, 0);
}

struct Injected {
    const char* fail;
    int exit_code;
    const char* message;  // the console line, or empty for a run-time error line
};

class StartupInjected : public ::testing::TestWithParam<Injected> {};

// The failure is set through the environment: ZANTO_FAIL names a kind of call and which one of
// them fails, counted from 1. All the files are intact, so only the injected failure can stop the
// game.
TEST_P(StartupInjected, StopsAsThePcWould) {
    GameDir game;
    game.level(0, plain_level());
    test::RunOptions options;
    options.env["ZANTO_FAIL"] = GetParam().fail;
    const auto result = game.play({"-S"}, "", options);
    EXPECT_EQ(result.exit_code, GetParam().exit_code) << result.out << result.err;
    const std::string message = GetParam().message;
    // An empty message means a run-time error, whose line goes to standard output with the exit
    // code as its number. The other failures print their message on standard error.
    if (message.empty()) {
        const std::regex line("Runtime error " + std::to_string(GetParam().exit_code) +
                              R"( at [0-9A-F]{4}:[0-9A-F]{4}\.\r?\n)");
        EXPECT_TRUE(std::regex_match(result.out, line)) << result.out;
    } else {
        EXPECT_TRUE(has_line(result.err, message)) << result.err;
    }
}

// The open cases also fix the order of loading: the data file first, then the font, then the
// level, each with its own message. A failed read ends with 100, a failed allocation with 203.
INSTANTIATE_TEST_SUITE_P(
    Calls, StartupInjected,
    ::testing::Values(Injected{"open:1", 255, "I/O error accessing data file"},
                      Injected{"open:2", 255, "I/O error accessing font file"},
                      Injected{"open:3", 255, "I/O error accessing level file"},
                      Injected{"read:1", 100, ""}, Injected{"read:3", 100, ""},
                      Injected{"read:5", 100, ""}, Injected{"alloc:1", 203, ""},
                      Injected{"alloc:4", 203, ""}));

TEST(Startup, ReadOnlyDataFilesAreEnough) {
    GameDir game;
    game.level(0, plain_level());
    namespace fs = std::filesystem;
    for (const char* name : {"zanto.dat", "zanto.fnt", "level00.dat"})
        fs::permissions(game / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The directory is opened to everyone, so the unprivileged user can enter it and read the key
    // script. Only the three data files are read-only.
    fs::permissions(game.dir().path(), fs::perms::all);
    test::write_text(game / "keys.txt", esc_at_pass(0));
    test::RunOptions options;
    options.unprivileged = true;
    options.cwd = game.dir().path();
    // The program is started directly with its own arguments, since the run must take place as
    // another user inside the game's directory.
    const auto result =
        test::run(test::program("zanto"),
                  {"--headless", "--keys", (game / "keys.txt").string(), "-S"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

// The first pass comes later when the title is shown before the first intro.
long first_retrace(const std::vector<std::string>& args, const std::string& keys = "") {
    GameDir game;
    game.level(0, plain_level());
    // Esc at 5000 comes long after the first pass and ends the run. Keys passed in must be earlier
    // than that, because a script's times may not go backwards.
    game.play(args, keys + key_at(5000, "down", "Esc"));
    const auto passes = game.trace();
    // Without a pass the result is -1, which can't equal a real refresh, so the comparison in the
    // test fails with a clear number.
    return passes.empty() ? -1 : passes.front().retrace;
}

// Other arguments are passed over and the case doesn't matter. The title costs 64 + 255 + 64 = 383
// refreshes. "-SD" and "-S-D" are not read as two joined switches, so the title is shown, and "--"
// does not end the switches.
TEST(Switches, SkipTitleInAnyCase) {
    const long skipped = first_pass_retrace();
    EXPECT_EQ(first_retrace({"-S"}), skipped);
    EXPECT_EQ(first_retrace({"-s"}), skipped);
    EXPECT_EQ(first_retrace({"foo", "-T", "-s", "-x"}), skipped);
    const long titled = first_retrace({});
    EXPECT_EQ(titled, skipped + 64 + 255 + 64);  // fade in, hold, fade out
    EXPECT_EQ(first_retrace({"-SD"}), titled);
    EXPECT_EQ(first_retrace({"-S-D"}), titled);
    EXPECT_EQ(first_retrace({"--", "-S"}), skipped);
}

TEST(Title, KeyEndsTheHoldAtTheNextRefresh) {
    const long skipped = first_pass_retrace();
    // The title is faded in by refresh 64; a key at 100 ends the hold there.
    EXPECT_EQ(first_retrace({}, key_at(100, "down", "Space")), skipped + 100 + 64);
    EXPECT_EQ(first_retrace({}, key_at(100, "down", "Right")), skipped + 100 + 64);
    // A key at 30 falls in the fade-in, which runs to its end all the same. The hold then ends at
    // once, at 65, giving 65 + 64 = 129.
    EXPECT_EQ(first_retrace({}, key_at(30, "down", "Space")), skipped + 65 + 64);
}

// The hero's x at the pass that reads Esc, with the right arrow held from the start.
int x_after_walking(const std::vector<std::string>& args) {
    GameDir game;
    game.level(0, plain_level());
    // The key times count refreshes and not passes, so the Esc time is built from the known
    // refresh of the first pass.
    game.play(args, key_at(0, "down", "Right") + key_at(first_pass_retrace() + 20, "down", "Esc"));
    const auto passes = game.trace();
    return passes.empty() ? -1 : passes.back().x;
}

// Walking takes the hero from 100 to 122, while demo mode leaves him at 100 although Right is
// held. "-DS" is one unknown argument, so it turns nothing on.
TEST(Switches, DemoModeKeepsTheHeroStill) {
    EXPECT_EQ(x_after_walking({"-S"}), 122);
    EXPECT_EQ(x_after_walking({"-S", "-D"}), 100);
    EXPECT_EQ(x_after_walking({"-d", "-s"}), 100);
    EXPECT_EQ(x_after_walking({"-S", "-DS"}), 122);
}

}  // namespace
