// leveledit end to end: the command line, files it cannot use, leaving without saving and
// saves that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "leveledit_fixture.h"

namespace {

using editor_test::Script;
using editor_test::Words;
using editor_test::Workspace;

// Four header words come first, starting with the tile count and the enemy count, then three words
// per record: x, y and a kind. Here tile 5 stands at (0, 0), an enemy of kind 2 at (20, 0) and the
// start, marked 255, at (40, 14). Cells are 20 by 14 pixels, so the cursor begins on cell (2, 1).
// The 13 words take 26 bytes, and each added tile takes 6 more; the size limits below depend on
// this.
const std::vector<std::uint8_t> kLevel = Words({1, 1, 0, 0, 0, 0, 5, 20, 0, 2, 40, 14, 255});
// Compared whole and in order with the directory listing, so a stray backup or temporary file
// fails the test too.
const std::vector<std::string> kDataFiles = {"level03.dat", "zanto.dat", "zanto.fnt"};
// After a save, the level it replaced is kept beside it.
const std::vector<std::string> kSavedFiles = {"level03.dat", "level03.dat.bak", "zanto.dat",
                                              "zanto.fnt"};

// Searching backwards from position 0 can match only at index 0, so the rest of the text is never
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST(LevelEditRun, WithoutArgumentEndsAtOnce) {
    Workspace dir;
    const auto result = dir.Run(Script(), {});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
    // The two data files come with the workspace; no level has been created.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"zanto.dat", "zanto.fnt"}));
}

TEST(LevelEditRun, HelpNamesTheFileAndTheKeys) {
    const auto result = test::run(test::program("leveledit"), {"--help"});
    EXPECT_EQ(result.exit_code, 0);
    // Both streams are joined, so the test does not depend on which one carries the help.
    const std::string text = result.out + result.err;
    for (const char* part : {"Usage: leveledit", "FILE", "level03.dat", "Tab", "Enter", "Delete",
                             "Esc", "Ctrl-Break", "fill mode", "delete mode", "--headless"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

TEST(LevelEditRun, OnlyTheFirstArgumentIsUsed) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    const auto result = dir.Run(Script().Key("Delete").Key("Esc"), {"level03.dat", "other.dat"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // The exact listing also shows that neither other.dat nor a backup of it was created.
    EXPECT_EQ(dir.Files(), kSavedFiles);
}

TEST(LevelEditRun, UnreadableLevelFilesStopWithTheirErrorNumber) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;  // empty: no file at all
        int exit_code;
    };
    // The second row announces 3 tiles, but its 14 bytes hold the 8-byte header and a single
    // 6-byte record, so reading runs out of data.
    const Case cases[] = {
        {"missing", {}, 2},
        {"shorter than its header", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0}, 100},
        {"without start record", Words({0, 0, 0, 0}), 100},
        {"header cut short", {0, 0, 0}, 100},
        {"far more records announced than held", Words({32767, 32767, 0, 0, 0, 0, 255}), 100},
    };
    for (const Case& c : cases) {
        Workspace dir;
        // An empty vector means the file is not created, so this table cannot express a level of
        // zero length.
        if (!c.bytes.empty()) dir.Write("level03.dat", c.bytes);
        const auto result = dir.Run(Script().Key("Esc"), {"level03.dat"});
        EXPECT_EQ(result.exit_code, c.exit_code) << c.what;
        // The number must appear both as the exit status and in the message; what follows "at" is
        // left unchecked.
        EXPECT_TRUE(StartsWith(result.out, "Runtime error " + std::to_string(c.exit_code) + " at "))
            << c.what << ": " << result.out;
        if (!c.bytes.empty()) {
            EXPECT_EQ(dir.Read("level03.dat"), c.bytes) << c.what;
        }
    }
}

// Each block spoils one data file beside a good level. A missing zanto.dat gives error 2, as a
// missing level does, while a missing font ends with 255 and its own message on standard error.
TEST(LevelEditRun, MissingDataFilesStopTheEditor) {
    {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        std::filesystem::remove(dir / "zanto.dat");
        const auto result = dir.Run(Script().Key("Esc"), {"level03.dat"});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_TRUE(StartsWith(result.out, "Runtime error 2 at ")) << result.out;
    }
    {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        std::filesystem::remove(dir / "zanto.fnt");
        const auto result = dir.Run(Script().Key("Esc"), {"level03.dat"});
        EXPECT_EQ(result.exit_code, 255);
        EXPECT_NE(result.err.find("I/O error accessing font file"), std::string::npos)
            << result.err;
    }
    {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        dir.Write("zanto.dat", std::vector<std::uint8_t>(29077, 0));
        const auto result = dir.Run(Script().Key("Esc"), {"level03.dat"});
        EXPECT_EQ(result.exit_code, 100);
    }
}

TEST(LevelEditRun, DataFilesMayBeReadOnlyButTheLevelMustBeWritable) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    chmod((dir / "zanto.dat").c_str(), 0444);
    chmod((dir / "zanto.fnt").c_str(), 0444);
    chmod((dir / "level03.dat").c_str(), 0444);
    test::RunOptions as_nobody;
    // Root is not held back by mode bits, so the refusal shows only when the editor runs without
    // privileges.
    as_nobody.unprivileged = true;
    const auto refused = dir.Run(Script().Key("Delete").Key("Esc"), {"level03.dat"}, as_nobody);
    EXPECT_EQ(refused.exit_code, 5) << refused.out << refused.err;
    EXPECT_TRUE(StartsWith(refused.out, "Runtime error 5 at ")) << refused.out;
    EXPECT_EQ(dir.Read("level03.dat"), kLevel);

    // Only the level becomes writable, for every user; the data files stay at 0444, so the next
    // run shows that reading them is enough.
    chmod((dir / "level03.dat").c_str(), 0666);
    Script keys;
    // From the start cell (2, 1) the cursor goes to (0, 0) and deletes tile 5. The tile count
    // drops from 1 to 0 and its record disappears, while the enemy and start stay.
    keys.Keys("Left", 2).Key("Up").Key("Delete").Key("Esc");
    const auto saved = dir.Run(keys, {"level03.dat"}, as_nobody);
    EXPECT_EQ(saved.exit_code, 0) << saved.out << saved.err;
    EXPECT_EQ(dir.Read("level03.dat"), Words({0, 1, 0, 0, 20, 0, 2, 40, 14, 255}));
}

TEST(LevelEditRun, CtrlBreakEndsWithoutSaving) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    // Fill mode leaves unsaved edits behind, and the Esc after Ctrl-Break would save them if the
    // break were ignored.
    const auto result = dir.Run(Script().Key("Delete").Key("F").Key("Right").CtrlBreak().Key("Esc"),
                                {"level03.dat"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(dir.Read("level03.dat"), kLevel);
    EXPECT_EQ(dir.Files(), kDataFiles);
}

TEST(LevelEditRun, NothingIsWrittenBeforeEsc) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    // Without an Esc the edits exist only in the running editor, so the level must be unchanged
    // and have no backup.
    const auto result = dir.Run(Script().Key("Delete").Key("Right").Key("Delete"), {"level03.dat"});
    EXPECT_EQ(result.exit_code, 124);  // the script ran out while the editor waited
    EXPECT_EQ(dir.Read("level03.dat"), kLevel);
    EXPECT_EQ(dir.Files(), kDataFiles);
}

// A save that fails leaves the old file byte for byte and no temporary file beside it.
TEST(LevelEditRun, FailedSaveKeepsTheOldFile) {
    struct Case {
        const char* what;
        std::string fail;  // ZANTO_FAIL, or empty
        long size_limit;
        int exit_code;
    };
    // Errors while writing or closing the new file end with 101, a refused open or rename with 5.
    // The first row fails through the size limit alone, the others through a chosen call named in
    // ZANTO_FAIL.
    const Case cases[] = {
        {"file size limit", "", 30, 101},
        {"write fails", "write:1", -1, 101},
        {"rename refused", "rename:1", -1, 5},
        // Opens: zanto.dat, zanto.fnt, the level, then the new file; closes likewise.
        {"new file refused", "open:4", -1, 5},
        {"new file's close fails", "close:4", -1, 101},
    };
    for (const Case& c : cases) {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        test::RunOptions options;
        options.file_size_limit = c.size_limit;
        if (!c.fail.empty()) options.env["ZANTO_FAIL"] = c.fail;
        Script keys;
        // Seven tiles add 42 bytes to the old 26, giving 68.
        keys.Key("F").Keys("Right", 6);  // seven tiles more: the new file is longer than 30 bytes
        const auto result = dir.Run(keys.Key("Esc"), {"level03.dat"}, options);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.err;
        EXPECT_TRUE(StartsWith(result.out, "Runtime error " + std::to_string(c.exit_code) + " at "))
            << c.what << ": " << result.out;
        EXPECT_EQ(dir.Read("level03.dat"), kLevel) << c.what;
        EXPECT_EQ(dir.Files(), kDataFiles) << c.what;
    }
}

TEST(LevelEditRun, LevelFileRefusedAtStartIsError5) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    test::RunOptions options;
    // The level is the third file opened, after zanto.dat and zanto.fnt, so this fails before any
    // editing and gives the same number as a level without write permission.
    options.env["ZANTO_FAIL"] = "open:3";
    const auto result = dir.Run(Script().Key("Esc"), {"level03.dat"}, options);
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_TRUE(StartsWith(result.out, "Runtime error 5 at ")) << result.out;
    EXPECT_EQ(dir.Read("level03.dat"), kLevel);
}

TEST(LevelEditRun, SaveWithinTheSizeLimitSucceeds) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    test::RunOptions options;
    // Exactly the size of the new file: one tile more makes 16 words, or 32 bytes.
    options.file_size_limit = 32;
    const auto result =
        dir.Run(Script().Key("Right").Key("Enter").Key("Esc"), {"level03.dat"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // The new tile 0 at cell (3, 1), stored as 60, 14, goes after the existing tile and before the
    // enemy, and the tile count rises to 2.
    EXPECT_EQ(dir.Read("level03.dat"),
              Words({2, 1, 0, 0, 0, 0, 5, 60, 14, 0, 20, 0, 2, 40, 14, 255}));
    EXPECT_EQ(dir.Files(), kSavedFiles);
    EXPECT_EQ(dir.Read("level03.dat.bak"), kLevel);
}

TEST(LevelEditRun, SaveKeepsTheLevelFilesPermissions) {
    // The save puts a new file in place of the old, so the mode has to be carried over. A common
    // umask of 022 would turn 0664 into 0644, and 0600 must not become wider.
    for (const auto mode : {std::filesystem::perms(0600), std::filesystem::perms(0664)}) {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        std::filesystem::permissions(dir / "level03.dat", mode);
        const auto result = dir.Run(Script().Key("Right").Key("Enter").Key("Esc"), {"level03.dat"});
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        // An editor that saved nothing would keep the mode as well, so the content must have
        // changed for the next check to mean anything.
        EXPECT_NE(dir.Read("level03.dat"), kLevel);
        EXPECT_EQ(std::filesystem::status(dir / "level03.dat").permissions(), mode);
    }
}

}  // namespace
