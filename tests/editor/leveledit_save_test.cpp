// leveledit end to end: how the save replaces the level. Other editors saving the same
// level at the same time, files in the way, links, owner and group, the backup, the check
// at start-up, and the session kept when the editor is stopped from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "leveledit_fixture.h"

namespace {

namespace fs = std::filesystem;
using editor_test::Script;
using editor_test::Words;
using editor_test::Workspace;
using Bytes = std::vector<std::uint8_t>;

// Two tiles and an enemy; the start at cell (2, 1).
const Bytes kLevel = Words({2, 1, 0, 0, 0, 0, 5, 20, 0, 6, 60, 14, 1, 40, 14, 255});

// An edit of its own for each editor: n cells to the right of the start, tile 0.
Script Edit(int n) {
    Script keys;
    keys.Keys("Right", n).Key("Enter");
    return keys;
}

// What leveledit saves as level03.dat after the keys, from kLevel, running alone.
Bytes SavedAlone(Script keys) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    const auto result = dir.Run(keys.Key("Esc"), {"level03.dat"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return dir.Read("level03.dat");
}

test::RunOptions WithEnv(const std::string& name, const std::string& value) {
    test::RunOptions options;
    options.env[name] = value;
    return options;
}

ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// ---- Editors saving one level at the same time ----

// The first editor stops between writing its new file and renaming it; a second editor
// saves the whole level meanwhile; then the first goes on. The level is the first one's
// save, whole, and the second one's is its backup.
TEST(LevelEditSaveRace, AnEditorSavingMeanwhileLeavesTheOtherSaveWhole) {
    const Bytes first_save = SavedAlone(Edit(1));
    const Bytes second_save = SavedAlone(Edit(2));
    ASSERT_NE(first_save, second_save);

    Workspace dir;
    dir.Write("level03.dat", kLevel);
    Script first = Edit(1);
    auto waiting = dir.Start(first.Key("Esc"), {"level03.dat"}, WithEnv("ZANTO_STOP", "rename:1"));
    ASSERT_TRUE(waiting->wait_until_stopped()) << waiting->wait().err;

    Script second = Edit(2);
    const auto meanwhile = dir.Run(second.Key("Esc"), {"level03.dat"});
    EXPECT_EQ(meanwhile.exit_code, 0) << meanwhile.out << meanwhile.err;
    EXPECT_EQ(dir.Read("level03.dat"), second_save);
    EXPECT_EQ(test::temporary_files(dir.path()).size(), 1u) << "the first editor's new file";

    waiting->signal(SIGCONT);
    const auto result = waiting->wait();
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(dir.Read("level03.dat"), first_save);
    EXPECT_EQ(dir.Read("level03.dat.bak"), second_save);
    EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{});
}

// Ten editors load the level, then all edit and save at once, five times over.
TEST(LevelEditSaveRace, ManyEditorsAtOnceLeaveOneWholeSave) {
    constexpr int kEditors = 10;
    constexpr int kRounds = 5;
    std::vector<Bytes> saves;
    for (int n = 0; n < kEditors; ++n) saves.push_back(SavedAlone(Edit(n)));
    std::vector<Bytes> backups = saves;
    backups.push_back(kLevel);
    const auto one_of = [](const std::vector<Bytes>& files, const Bytes& file) {
        return std::count(files.begin(), files.end(), file);
    };

    for (int round = 0; round < kRounds; ++round) {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        // Each stops once it has read the level and drawn the editor; all go on together.
        std::vector<std::unique_ptr<test::Process>> editors;
        for (int n = 0; n < kEditors; ++n) {
            Script keys = Edit(n);
            editors.push_back(
                dir.Start(keys.Key("Esc"), {"level03.dat"}, WithEnv("ZANTO_STOP", "refresh:2")));
        }
        for (auto& editor : editors) ASSERT_TRUE(editor->wait_until_stopped());
        for (auto& editor : editors) editor->signal(SIGCONT);
        for (int n = 0; n < kEditors; ++n) {
            const auto result = editors[static_cast<std::size_t>(n)]->wait();
            EXPECT_EQ(result.exit_code, 0)
                << "round " << round << ", editor " << n << ": " << result.out << result.err;
        }
        EXPECT_EQ(one_of(saves, dir.Read("level03.dat")), 1) << "round " << round;
        EXPECT_EQ(one_of(backups, dir.Read("level03.dat.bak")), 1) << "round " << round;
        EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{});
    }
}

// ---- Files the save finds in its way ----

TEST(LevelEditSave, NeverTouchesAFileItDidNotCreate) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    const Bytes outside = {'k', 'e', 'e', 'p'};
    test::TempDir elsewhere;
    test::write_bytes(elsewhere / "outside.txt", outside);
    // The old fixed name of the temporary file, as a link and as a user's own file.
    fs::create_symlink(elsewhere / "outside.txt", dir / "level03.dat.$$$");
    dir.Write("level03.dat.1.$$$", outside);
    // A backup that is a link: the link is replaced, not what it leads to.
    fs::create_symlink(elsewhere / "outside.txt", dir / "level03.dat.bak");

    const auto result = dir.Run(Edit(1).Key("Esc"), {"level03.dat"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(dir.Read("level03.dat"), SavedAlone(Edit(1)));
    EXPECT_EQ(test::read_bytes(elsewhere / "outside.txt"), outside);
    EXPECT_TRUE(fs::is_symlink(dir / "level03.dat.$$$"));
    EXPECT_EQ(dir.Read("level03.dat.1.$$$"), outside);
    EXPECT_FALSE(fs::is_symlink(dir / "level03.dat.bak"));
    EXPECT_EQ(dir.Read("level03.dat.bak"), kLevel);
    EXPECT_EQ(test::temporary_files(dir.path()),
              (std::vector<std::string>{"level03.dat.$$$", "level03.dat.1.$$$"}));
}

TEST(LevelEditSave, KeepsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"another user's private level", 65534, 65534, 0600},
        {"a level shared with a group", 0, 65534, 0660},
        {"root's own", 0, 0, 0644},
    };
    for (const Case& c : cases) {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        ASSERT_EQ(chown((dir / "level03.dat").c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod((dir / "level03.dat").c_str(), c.mode), 0);
        const auto result = dir.Run(Edit(1).Key("Esc"), {"level03.dat"});
        EXPECT_EQ(result.exit_code, 0) << c.what << ": " << result.err;
        struct stat info {};
        ASSERT_EQ(stat((dir / "level03.dat").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner) << c.what;
        EXPECT_EQ(info.st_gid, c.group) << c.what;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
        EXPECT_NE(dir.Read("level03.dat"), kLevel) << c.what;
    }
}

TEST(LevelEditSave, SavesThroughASymbolicLink) {
    Workspace dir;
    fs::create_directory(dir / "levels");
    dir.Write("levels/level03.dat", kLevel);
    // A chain of two links, the second one relative to its own directory.
    fs::create_symlink("level03.dat", dir / "levels" / "current.dat");
    fs::create_symlink("levels/current.dat", dir / "mine.dat");

    const auto result = dir.Run(Edit(1).Key("Esc"), {"mine.dat"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_TRUE(fs::is_symlink(dir / "mine.dat"));
    EXPECT_TRUE(fs::is_symlink(dir / "levels" / "current.dat"));
    EXPECT_EQ(dir.Read("levels/level03.dat"), SavedAlone(Edit(1)));
    EXPECT_EQ(dir.Read("levels/level03.dat.bak"), kLevel);
    EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(test::temporary_files(dir / "levels"), std::vector<std::string>{});
}

TEST(LevelEditSave, AHardLinkedLevelBecomesAFileOfItsOwn) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    fs::create_hard_link(dir / "level03.dat", dir / "other.dat");
    const auto result = dir.Run(Edit(1).Key("Esc"), {"level03.dat"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(dir.Read("level03.dat"), SavedAlone(Edit(1)));
    EXPECT_EQ(dir.Read("other.dat"), kLevel);
}

// ---- The backup ----

TEST(LevelEditSave, KeepsWhatItReplacedAsABackup) {
    Workspace dir;
    const Bytes font = dir.Read("zanto.fnt");
    // A file that is no level at all: the save makes it one, and the backup keeps it.
    const auto result = dir.Run(Script().Key("Esc"), {"zanto.fnt"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(dir.Read("zanto.fnt").size(), 14u);
    EXPECT_EQ(dir.Read("zanto.fnt.bak"), font);
}

TEST(LevelEditSave, TheNextSaveReplacesTheBackup) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    ASSERT_EQ(dir.Run(Edit(1).Key("Esc"), {"level03.dat"}).exit_code, 0);
    const Bytes first = dir.Read("level03.dat");
    ASSERT_EQ(dir.Run(Edit(2).Key("Esc"), {"level03.dat"}).exit_code, 0);
    EXPECT_EQ(dir.Read("level03.dat.bak"), first);
    EXPECT_NE(dir.Read("level03.dat"), first);
}

TEST(LevelEditSave, TheBackupIsTheOldFileOrACopyWithoutHardLinks) {
    struct Case {
        const char* what;
        std::string fail;
        bool same_file;
    };
    const Case cases[] = {
        {"a second name of the old file", "", true},
        {"a copy where the file system has no hard links", "link:1", false},
    };
    for (const Case& c : cases) {
        Workspace dir;
        dir.Write("level03.dat", kLevel);
        chmod((dir / "level03.dat").c_str(), 0640);
        const ino_t old = InodeOf(dir / "level03.dat");
        test::RunOptions options;
        if (!c.fail.empty()) options.env["ZANTO_FAIL"] = c.fail;
        const auto result = dir.Run(Edit(1).Key("Esc"), {"level03.dat"}, options);
        EXPECT_EQ(result.exit_code, 0) << c.what << ": " << result.err;
        EXPECT_EQ(dir.Read("level03.dat.bak"), kLevel) << c.what;
        EXPECT_EQ(InodeOf(dir / "level03.dat.bak") == old, c.same_file) << c.what;
        EXPECT_EQ(fs::status(dir / "level03.dat.bak").permissions(), fs::perms(0640)) << c.what;
        EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{}) << c.what;
    }
}

// ---- The check at start-up ----

TEST(LevelEditSave, RefusesToStartWhenTheSaveCouldNotBeMade) {
    struct Case {
        const char* what;
        std::string name;
        int exit_code;
        std::string named;  // what the message on standard error names
    };
    const std::string long_name = std::string(247, 'l') + ".dat";  // no room for .XXXXXX.$$$
    const Case cases[] = {
        {"a directory where nothing may be created", "ro/level03.dat", 5, "ro: "},
        {"a name too long for the temporary file", long_name, 3, ".: "},
        {"a directory in the place of the backup", "level03.dat", 5, "level03.dat.bak: "},
    };
    for (const Case& c : cases) {
        Workspace dir;
        fs::create_directory(dir / "ro");
        dir.Write(c.name, kLevel);
        chmod((dir / c.name).c_str(), 0666);
        chmod((dir / "ro").c_str(), 0555);
        fs::create_directory(dir / "level03.dat.bak");
        test::RunOptions as_nobody;
        as_nobody.unprivileged = true;  // root may create files anywhere
        const auto result = dir.Run(Edit(1).Key("Esc"), {c.name}, as_nobody);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.out << result.err;
        EXPECT_TRUE(result.out.starts_with("Runtime error " + std::to_string(c.exit_code) + " at "))
            << c.what << ": " << result.out;
        EXPECT_NE(result.err.find("leveledit: cannot save " + c.name + ": " + c.named),
                  std::string::npos)
            << c.what << ": " << result.err;
        EXPECT_EQ(dir.Read(c.name), kLevel) << c.what;
        EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{}) << c.what;
        chmod((dir / "ro").c_str(), 0755);
    }
}

// ---- Stopped from outside ----

// The editor stops itself at refresh kStop, after the edits, while it waits for a key that
// is due much later; the test signals it there and lets it go on.
constexpr int kStop = 100;

struct Stopped {
    const char* what;
    int signal_number;
    bool edited;
};

class LevelEditStopped : public ::testing::TestWithParam<Stopped> {};

TEST_P(LevelEditStopped, KeepsAnEditedSessionBesideTheLevel) {
    const Stopped& c = GetParam();
    Script keys = c.edited ? Edit(1) : Script();
    ASSERT_LT(keys.Next(), kStop);
    const Bytes session = SavedAlone(keys);

    Workspace dir;
    dir.Write("level03.dat", kLevel);
    std::string script = keys.Text() + std::to_string(kStop + 1000) + " down Esc\n";
    test::write_text(dir / "late.keys", script);
    test::RunOptions options = WithEnv("ZANTO_STOP", "refresh:" + std::to_string(kStop));
    options.cwd = dir.path();
    test::Process editor(test::program("leveledit"),
                         {"--headless", "--keys", "late.keys", "level03.dat"}, options);
    ASSERT_TRUE(editor.wait_until_stopped()) << editor.wait().err;
    editor.signal(c.signal_number);
    editor.signal(SIGCONT);
    const auto result = editor.wait();

    EXPECT_EQ(result.exit_code, 128 + c.signal_number) << result.out << result.err;
    EXPECT_EQ(dir.Read("level03.dat"), kLevel);
    if (c.edited) {
        EXPECT_EQ(dir.Read("level03.dat.save"), session);
        EXPECT_NE(result.err.find("leveledit: the unsaved level is kept in level03.dat.save"),
                  std::string::npos)
            << result.err;
    } else {
        EXPECT_FALSE(fs::exists(dir / "level03.dat.save"));
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(test::temporary_files(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, LevelEditStopped,
                         ::testing::Values(Stopped{"SIGTERM", SIGTERM, true},
                                           Stopped{"SIGHUP", SIGHUP, true},
                                           Stopped{"SIGINT", SIGINT, true},
                                           Stopped{"SIGTERM_unedited", SIGTERM, false}),
                         [](const auto& item) { return std::string(item.param.what); });

TEST(LevelEditStopped, ReplacesAnEarlierSessionFile) {
    Workspace dir;
    dir.Write("level03.dat", kLevel);
    dir.Write("level03.dat.save", {1, 2, 3});
    Script keys = Edit(2);
    test::write_text(dir / "late.keys", keys.Text() + std::to_string(kStop + 1000) + " down Esc\n");
    test::RunOptions options = WithEnv("ZANTO_STOP", "refresh:" + std::to_string(kStop));
    options.cwd = dir.path();
    test::Process editor(test::program("leveledit"),
                         {"--headless", "--keys", "late.keys", "level03.dat"}, options);
    ASSERT_TRUE(editor.wait_until_stopped());
    editor.signal(SIGTERM);
    editor.signal(SIGCONT);
    EXPECT_EQ(editor.wait().exit_code, 128 + SIGTERM);
    EXPECT_EQ(dir.Read("level03.dat.save"), SavedAlone(Edit(2)));
}

}  // namespace
