// cmake --install as a player's system gets it: where each file goes, the launchers that run
// a program in a folder of one's own levels or else in the installed data, and zanto-levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// One installation under a temporary prefix, shared by the suite.
class Installation : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = new test::TempDir;
        const auto result = test::run(CMAKE_COMMAND, {"--install", ZANTO_BUILD_DIR, "--prefix",
                                                      (root_->path() / "usr").string()});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    static fs::path usr(const std::string& path) { return root_->path() / "usr" / path; }
    static test::TempDir* root_;
};
test::TempDir* Installation::root_ = nullptr;

std::set<std::string> files_under(const fs::path& dir) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), dir).string());
    return files;
}

std::string first_line(const fs::path& file) {
    const auto lines = test::lines(test::read_text(file));
    return lines.empty() ? "" : lines.front();
}

const std::vector<std::string> kLevelFolderFiles = {
    "zanto.dat",   "zanto.fnt",   "level00.dat", "level01.dat", "level02.dat", "level03.dat",
    "level04.dat", "level05.dat", "level06.dat", "level07.dat", "level08.dat", "level09.dat"};

TEST_F(Installation, PutsEachFileWhereALinuxGameKeepsItAndNothingOfTheTests) {
    EXPECT_EQ(files_under(usr("games")), (std::set<std::string>{"zanto", "leveledit", "protogame",
                                                                "keyscan", "zanto-levels"}));
    EXPECT_EQ(files_under(usr("lib/games/zanto")),
              (std::set<std::string>{"zanto", "leveledit", "protogame", "keyscan"}));
    EXPECT_EQ(files_under(usr("bin")),
              (std::set<std::string>{"levelbuild", "levelcheck", "levelpreview"}));
    std::set<std::string> data(kLevelFolderFiles.begin(), kLevelFolderFiles.end());
    data.insert({"zanto16m.bmp", "level.da1"});
    EXPECT_EQ(files_under(usr("share/games/zanto")), data);
    for (const std::string& name : data)
        EXPECT_EQ(test::read_bytes(usr("share/games/zanto/" + name)),
                  test::read_bytes(test::data_dir() / name))
            << name;
    EXPECT_EQ(
        files_under(usr("share/man")),
        (std::set<std::string>{"man1/levelbuild.1", "man1/levelcheck.1", "man1/levelpreview.1",
                               "man5/zanto-host.conf.5", "man5/zanto-keys.5", "man5/zanto-level.5",
                               "man6/keyscan.6", "man6/leveledit.6", "man6/protogame.6",
                               "man6/zanto-levels.6", "man6/zanto.6"}));
    EXPECT_TRUE(fs::exists(usr("share/applications/org.zanto.Zanto.desktop")));
    EXPECT_TRUE(fs::exists(usr("share/metainfo/org.zanto.Zanto.metainfo.xml")));
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"}) {
        const auto icon = test::read_png(
            usr(std::string("share/icons/hicolor/") + size + "x" + size + "/apps/zanto.png"));
        EXPECT_EQ(icon.width, std::atoi(size));
        EXPECT_EQ(icon.height, std::atoi(size));
    }
}

TEST_F(Installation, TheGameRunsInTheInstalledDataFromADirectoryWithoutIt) {
    const test::TempDir dir;
    test::write_text(dir / "quit.keys", "1 down Esc\n");
    test::RunOptions options;
    options.cwd = dir.path();
    // The launcher is started by a relative name and through a symbolic link, as a menu or a
    // PATH of links may start it: the data is still found from the launcher's own place.
    fs::create_symlink(usr("games/zanto"), dir / "play");
    const auto result = test::run(
        "./play", {"--headless", "-S", "--keys", "quit.keys", "--trace=trace.txt"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("Zanto v3.50\n"), std::string::npos) << result.err;
    // The trace went where it was named, beside the player, not into the data directory.
    EXPECT_EQ(first_line(dir / "trace.txt").rfind("retrace=", 0), 0u);
    EXPECT_FALSE(fs::exists(usr("share/games/zanto/trace.txt")));
}

TEST_F(Installation, TheGameRunsInTheCurrentDirectoryWhenItHoldsZantoDat) {
    const test::TempDir dir;
    for (const std::string& name : kLevelFolderFiles) dir.copy_data(name);
    // Without its font the game in this directory stops, which the installed data would not.
    fs::remove(dir / "zanto.fnt");
    test::RunOptions options;
    options.cwd = dir.path();
    const auto result = test::run(usr("games/zanto"), {"--headless", "-S"}, options);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.err.find("I/O error accessing font file"), std::string::npos) << result.err;
}

TEST_F(Installation, ArgumentsAfterTheEndOfTheHostOptionsAreLeftAsTheyAre) {
    const test::TempDir dir;
    test::write_text(dir / "quit.keys", "1 down Esc\n");
    test::RunOptions options;
    options.cwd = dir.path();
    // --trace after -- is the game's argument, not a file to be made absolute.
    const auto result =
        test::run(usr("games/zanto"),
                  {"--headless", "--keys", "quit.keys", "-S", "--", "--trace", "x"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(Installation, ZantoLevelsMakesAFolderOfOnesOwnLevelsAndNeverReplacesOne) {
    const test::TempDir dir;
    test::RunOptions options;
    options.cwd = dir.path();
    auto result = test::run(usr("games/zanto-levels"), {"mine/levels"}, options);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(files_under(dir / "mine/levels"),
              std::set<std::string>(kLevelFolderFiles.begin(), kLevelFolderFiles.end()));
    for (const std::string& name : kLevelFolderFiles)
        EXPECT_EQ(test::read_bytes(dir / "mine/levels" / name),
                  test::read_bytes(test::data_dir() / name))
            << name;

    // A folder that already holds a level of one's own gets nothing, that level least.
    fs::create_directory(dir / "other");
    test::write_text(dir / "other/level03.dat", "my own level");
    result = test::run(usr("games/zanto-levels"), {"other"}, options);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "zanto-levels: other already holds level03.dat: nothing copied\n");
    EXPECT_EQ(files_under(dir / "other"), std::set<std::string>{"level03.dat"});
    EXPECT_EQ(test::read_text(dir / "other/level03.dat"), "my own level");
}

TEST_F(Installation, ZantoLevelsTakesOneDirectory) {
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
        const auto result = test::run(usr("games/zanto-levels"), args);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err.rfind("usage: zanto-levels DIR\n", 0), 0u) << result.err;
    }
    const auto help = test::run(usr("games/zanto-levels"), {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("usage: zanto-levels DIR\n", 0), 0u) << help.out;
}

}  // namespace
