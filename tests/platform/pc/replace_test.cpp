// Replacing files all at once: where links lead, the temporary files beside a target, the
// attributes a replacement takes, the backups, the checks made before a save and the whole
// writes of the host's outputs.
#include "platform/pc/replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link reports itself and not the file it leads to. A failure is recorded without
// ending the test, and the caller then gets the zeroed struct.
struct stat status_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
    return info;
}

// The mask drops the file type and keeps the permissions with the set-user-ID, set-group-ID and
// sticky bits, which the attribute tests compare too.
mode_t mode_of(const fs::path& path) {
    return status_of(path).st_mode & 07777;
}

// A rename carries the inode along and a rewrite in place keeps the old one, so comparing numbers
// tells a replaced file from a rewritten one.
ino_t inode_of(const fs::path& path) {
    return status_of(path).st_ino;
}

// A dangling link counts as there, because lstat does not follow it. Any failure of lstat reads as
// absent.
bool is_there(const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The span points into text and copies nothing, so the text must outlive its use.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The text stored in the link, unresolved, which shows whether the link itself was left alone.
std::string link_text(const fs::path& link) {
    return fs::read_symlink(link).string();
}

// The umask of a test, the program's own restored after it.
class Umask {
  public:
    // umask returns the mask it replaces, so one call both sets the new mask and saves the old
    // one.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    // A copy would restore the mask a second time, perhaps after another mask had been set.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t old_;
};

// A temporary file beside target holding text, closed: what a save has written before it
// installs the new version.
platform::TemporaryFile created_temporary(const fs::path& target) {
    auto created = platform::TemporaryFile::create_beside(target.string());
    // The int alternative is an errno value. It becomes an exception because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    if (auto* error = std::get_if<int>(&created)) {
        throw std::runtime_error("create_beside " + target.string() + ": " + std::strerror(*error));
    }
    // Moves the object out of the variant, so the caller becomes the owner that removes the file.
    return std::get<platform::TemporaryFile>(std::move(created));
}

// The returned object still owns the name: the file goes with it unless installed() is called
// first.
platform::TemporaryFile written_temporary(const fs::path& target, std::string_view text) {
    platform::TemporaryFile temporary = created_temporary(target);
    // The descriptor now belongs to this function, which has to close it.
    const int fd = temporary.take_descriptor();
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(::close(fd), 0);
    return temporary;
}

// A temporary file beside target given target's attributes by adopt_attributes, closed.
platform::TemporaryFile adopted_temporary(const fs::path& target) {
    platform::TemporaryFile temporary = created_temporary(target);
    const int fd = temporary.take_descriptor();
    // Works on the open descriptor, so it has to come before the close.
    platform::adopt_attributes(fd, target.string());
    EXPECT_EQ(::close(fd), 0);
    return temporary;
}

// --- follow_links ---------------------------------------------------------------------

struct LinkCase {
    const char* path;      // in the test's directory
    const char* expected;  // the file it stands for, in the test's directory
};

// Builds one directory of links and asks for the end of each chain. A missing end is an answer
// too: the path where a save would make the file.
TEST(FollowLinks, GivesTheFileAChainLeadsTo) {
    test::TempDir dir;
    fs::create_directory(dir / "sub");
    test::write_text(dir / "real", "real");
    test::write_text(dir / "sub/real2", "real2");
    // A decoy: resolving the second link of "across" from the top directory would end here instead
    // of in sub/real2.
    test::write_text(dir / "real2", "a file of the same name in the first link's directory");
    fs::create_symlink("real", dir / "one");
    fs::create_symlink("one", dir / "two");
    fs::create_symlink("two", dir / "three");
    // Relative links are taken from the directory of the link that holds them.
    fs::create_symlink("sub/up", dir / "into");
    // Taken from sub/, this is the real file at the top. Taken from the directory of "into", it
    // would point outside the test's directory.
    fs::create_symlink("../real", dir / "sub/up");
    fs::create_symlink("sub/side", dir / "across");
    fs::create_symlink("real2", dir / "sub/side");
    fs::create_symlink((dir / "sub/real2").string(), dir / "absolute");
    fs::create_symlink("sub", dir / "folder");
    fs::create_symlink("gone", dir / "dangling");
    fs::create_symlink("dangling", dir / "to_dangling");
    // Neither sub/nodir nor the file in it exists, so the path has to be worked out from the
    // link's text without asking for the directory.
    fs::create_symlink("sub/nodir/gone", dir / "dangling_deep");

    const LinkCase cases[] = {
        {"real", "real"},                    // a regular file is its own path
        {"none", "none"},                    // so is a missing one
        {"one", "real"},                     // one link
        {"three", "real"},                   // a chain of three
        {"into", "real"},                    // ../real from sub/
        {"across", "sub/real2"},             // real2 from sub/, not from the first link's
        {"sub/up", "real"},                  // starting in the subdirectory
        {"absolute", "sub/real2"},           // an absolute link
        {"folder", "sub"},                   // a link to a directory
        {"dangling", "gone"},                // a dangling link: the file it names
        {"to_dangling", "gone"},             // a chain that ends dangling
        {"dangling_deep", "sub/nodir/gone"}  // into a missing directory
    };
    for (const auto& c : cases) {
        // The result may still hold steps such as sub/../real. Normalizing both sides as text
        // makes that equal to real, and it works for missing files as well.
        const std::string found = platform::follow_links((dir / c.path).string());
        EXPECT_EQ(fs::path(found).lexically_normal(), (dir / c.expected).lexically_normal())
            << c.path;
    }
}

// A loop has no last file, so the test asks that the call returns and that its answer is one of
// the loop's own links. Which one is left open.
TEST(FollowLinks, EndsInALoop) {
    test::TempDir dir;
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    fs::create_symlink("self", dir / "self");
    // Leads into the loop without being part of it, so its own name is not an accepted answer.
    fs::create_symlink("loop1", dir / "into_loop");

    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"loop1", {"loop1", "loop2"}},
        {"into_loop", {"loop1", "loop2"}},
        {"self", {"self"}},
    };
    for (const auto& [name, members] : cases) {
        const fs::path found =
            fs::path(platform::follow_links((dir / name).string())).lexically_normal();
        // Compared as whole paths, so a member's name in another directory would not pass.
        EXPECT_TRUE(std::any_of(members.begin(), members.end(),
                                [&](const std::string& m) { return found == dir / m; }))
            << name << " gave " << found;
    }
}

// --- TemporaryFile --------------------------------------------------------------------

TEST(TemporaryFile, IsCreatedBesideThePathForItsOwnerAlone) {
    test::TempDir dir;
    const Umask open_umask(0);  // the mode is the creation's own, not the umask's
    const fs::path target = dir / "level03.dat";
    auto created = platform::TemporaryFile::create_beside(target.string());
    // The message is evaluated on failure alone, when the variant does hold the int that std::get
    // asks for.
    ASSERT_TRUE(std::holds_alternative<platform::TemporaryFile>(created))
        << std::strerror(std::get<int>(created));
    auto& temporary = std::get<platform::TemporaryFile>(created);

    // The target's name, a dot, six letters or digits and then .$$$: 11 characters more than the
    // target's own name, which the length cases of CheckReplaceable count on.
    const std::regex name(R"(level03\.dat\.[A-Za-z0-9]{6}\.\$\$\$)");
    EXPECT_EQ(fs::path(temporary.path()).parent_path(), dir.path());
    EXPECT_TRUE(std::regex_match(fs::path(temporary.path()).filename().string(), name))
        << temporary.path();
    EXPECT_TRUE(S_ISREG(status_of(temporary.path()).st_mode));
    // With a umask of 0 nothing is masked out, so a file created with wider permissions would show
    // them here.
    EXPECT_EQ(mode_of(temporary.path()), 0600u);
    // Making the temporary does not create or reserve the target.
    EXPECT_FALSE(is_there(target));

    const int fd = temporary.take_descriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(temporary.take_descriptor(), -1);  // taken once
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    EXPECT_EQ(::close(fd), 0);
    // The path still leads to the file written through the descriptor after that is closed.
    EXPECT_EQ(test::read_text(temporary.path()), "abc");
}

TEST(TemporaryFile, EachHasANameOfItsOwn) {
    test::TempDir dir;
    // Holds all the owners until the count below. An owner that went earlier would take its file
    // along, and its name could be given out again.
    std::vector<platform::TemporaryFile> temporaries;
    for (int i = 0; i < 20; ++i) {
        auto created = platform::TemporaryFile::create_beside((dir / "level.dat").string());
        ASSERT_TRUE(std::holds_alternative<platform::TemporaryFile>(created));
        // The moved-from object in the variant is destroyed at the end of each round and must
        // leave the file to the one in the vector.
        temporaries.push_back(std::get<platform::TemporaryFile>(std::move(created)));
    }
    EXPECT_EQ(test::temporary_files(dir.path()).size(), temporaries.size());
}

// The two errors tell a directory that is missing from a path component that exists but is a
// regular file.
TEST(TemporaryFile, CannotBeCreatedWhereThereIsNoDirectory) {
    test::TempDir dir;
    test::write_text(dir / "file", "");
    const std::pair<const char*, int> cases[] = {{"nodir/level.dat", ENOENT},
                                                 {"file/level.dat", ENOTDIR}};
    for (auto [path, error] : cases) {
        auto created = platform::TemporaryFile::create_beside((dir / path).string());
        // Failure is the int alternative of the result, not an exception, so a caller has to look
        // at which one it holds.
        ASSERT_TRUE(std::holds_alternative<int>(created)) << path;
        EXPECT_EQ(std::get<int>(created), error) << path;
    }
}

TEST(TemporaryFile, IsRemovedWithTheObject) {
    test::TempDir dir;
    // Copied out, since the object that knows the path is gone by the time the path is checked.
    std::string name;
    {
        auto created = platform::TemporaryFile::create_beside((dir / "level.dat").string());
        ASSERT_TRUE(std::holds_alternative<platform::TemporaryFile>(created));
        name = std::get<platform::TemporaryFile>(created).path();
        // Shows that the file existed, so that its absence below is the destructor's work.
        ASSERT_TRUE(is_there(name));
    }
    EXPECT_FALSE(is_there(name));
    EXPECT_TRUE(test::temporary_files(dir.path()).empty());
}

TEST(TemporaryFile, AMovedFileIsRemovedByItsNewOwnerOnly) {
    test::TempDir dir;
    auto created = platform::TemporaryFile::create_beside((dir / "level.dat").string());
    ASSERT_TRUE(std::holds_alternative<platform::TemporaryFile>(created));
    const std::string name = std::get<platform::TemporaryFile>(created).path();
    {
        // The move passes on the duty to remove the file. The variant keeps an object whose
        // destructor must do nothing to it.
        platform::TemporaryFile owner(std::get<platform::TemporaryFile>(std::move(created)));
        EXPECT_EQ(owner.path(), name);
        created.emplace<int>(0);  // the moved-from object goes
        EXPECT_TRUE(is_there(name));
    }
    // The new owner's destructor has run and the file is gone, so the duty did move and was not
    // dropped.
    EXPECT_FALSE(is_there(name));
}

// Nothing is renamed here: installed() alone makes the object give up its file, which therefore
// still has its temporary name.
TEST(TemporaryFile, AnInstalledFileStays) {
    test::TempDir dir;
    std::string name;
    {
        platform::TemporaryFile temporary = written_temporary(dir / "level.dat", "kept");
        name = temporary.path();
        temporary.installed();
    }
    EXPECT_EQ(test::read_text(name), "kept");
    // Run after the object is gone: the name must also be off the list of pending files, or this
    // call would delete an installed file.
    platform::remove_pending_temporaries();
    EXPECT_EQ(test::read_text(name), "kept");
}

// adopt_name takes over a name that already exists instead of creating one.
TEST(TemporaryFile, AnAdoptedNameIsRemovedWithTheObject) {
    test::TempDir dir;
    test::write_text(dir / "level.dat", "old");
    const fs::path second = dir / "level.dat.second.$$$";
    // A hard link, so both names are one file. Removing the adopted name must unlink that name and
    // leave the contents reachable through level.dat.
    ASSERT_EQ(::link((dir / "level.dat").c_str(), second.c_str()), 0);
    { const auto adopted = platform::TemporaryFile::adopt_name(second.string()); }
    EXPECT_FALSE(is_there(second));
    EXPECT_EQ(test::read_text(dir / "level.dat"), "old");
}

// The three objects stay alive during the call, as they would when a program ends without running
// destructors. Two files are still pending and one has been installed.
TEST(TemporaryFile, PendingFilesAreRemovedAtTheEnd) {
    test::TempDir dir;
    platform::TemporaryFile first = written_temporary(dir / "a.dat", "a");
    platform::TemporaryFile second = written_temporary(dir / "b.dat", "b");
    platform::TemporaryFile done = written_temporary(dir / "c.dat", "c");
    done.installed();
    // The installed one counts as well, since it was not renamed and its name still has the form
    // of a temporary.
    ASSERT_EQ(test::temporary_files(dir.path()).size(), 3u);

    // Removes by list and not by pattern: c's file looks like a temporary but stays. The
    // destructors of the other two run later, with their files already gone.
    platform::remove_pending_temporaries();
    EXPECT_FALSE(is_there(first.path()));
    EXPECT_FALSE(is_there(second.path()));
    EXPECT_EQ(test::temporary_files(dir.path()).size(), 1u);
    EXPECT_EQ(test::read_text(dir / test::temporary_files(dir.path()).front()), "c");
}

// --- adopt_attributes -----------------------------------------------------------------

TEST(AdoptAttributes, TakesTheModeOfTheTarget) {
    // Modes wider and narrower than the 0600 a temporary starts with, among them a read-only one
    // and one with the sticky bit.
    for (const mode_t mode : {0600u, 0640u, 0644u, 0604u, 0755u, 0444u, 0700u, 01755u}) {
        test::TempDir dir;
        const fs::path target = dir / "level.dat";
        test::write_text(target, "old");
        // Set after the text is written, since a mode such as 0444 could refuse the write. Unlike
        // the mode of a creation, chmod is not cut by the umask.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const platform::TemporaryFile temporary = adopted_temporary(target);
        EXPECT_EQ(mode_of(temporary.path()), mode) << std::oct << mode;
        EXPECT_EQ(mode_of(target), mode) << "the target itself is untouched";
    }
}

TEST(AdoptAttributes, TakesTheModeOfTheFileALinkLeadsTo) {
    test::TempDir dir;
    test::write_text(dir / "real.dat", "old");
    ASSERT_EQ(::chmod((dir / "real.dat").c_str(), 0604), 0);
    fs::create_symlink("real.dat", dir / "level.dat");
    // The temporary is beside the link, but its mode has to come from real.dat. A link's own
    // permission bits say nothing about the file.
    const platform::TemporaryFile temporary = adopted_temporary(dir / "level.dat");
    EXPECT_EQ(mode_of(temporary.path()), 0604u);
}

// The expected mode is 0666 without the bits of the umask: a mask of 027 leaves 0640, as an
// ordinary creation would.
TEST(AdoptAttributes, WithoutATargetTakesTheModeOfANewFile) {
    const std::pair<mode_t, mode_t> cases[] = {
        {022, 0644}, {077, 0600}, {027, 0640}, {0, 0666}, {002, 0664}};
    for (auto [mask, mode] : cases) {
        test::TempDir dir;
        const fs::path target = dir / "new.dat";
        // Declared outside the block so that the file outlives the Umask, whose end must not
        // matter for the mode already given.
        std::optional<platform::TemporaryFile> temporary;
        {
            const Umask umask(mask);
            temporary.emplace(adopted_temporary(target));
            // umask can be read only by setting it, so this sets the same mask again and checks
            // the one it returns. A call that changed the mask to read it and did not put it back
            // would show here.
            EXPECT_EQ(::umask(mask), mask) << "the umask stays as it was";
        }
        EXPECT_EQ(mode_of(temporary->path()), mode) << "umask " << std::oct << mask;
        EXPECT_FALSE(is_there(target));
    }
}

TEST(AdoptAttributes, TakesTheOwnerAndGroupOfTheTarget) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away takes root";
    test::TempDir dir;
    const fs::path target = dir / "level.dat";
    test::write_text(target, "old");
    // Two different numbers, so that an owner and group given in the wrong order would be noticed.
    ASSERT_EQ(::chown(target.c_str(), 4242, 4343), 0);
    // A change of owner clears the set-user-ID bit: the mode must come after it.
    ASSERT_EQ(::chmod(target.c_str(), 04750), 0);
    const platform::TemporaryFile temporary = adopted_temporary(target);
    const struct stat info = status_of(temporary.path());
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
    // Holds only if the mode was set after the owner; in the other order the file would end with
    // 0750.
    EXPECT_EQ(info.st_mode & 07777, 04750u);
}

// --- install --------------------------------------------------------------------------

TEST(Install, RenamesTheTemporaryOverTheTarget) {
    test::TempDir dir;
    const fs::path target = dir / "level.dat";
    test::write_text(target, "old");
    platform::TemporaryFile temporary = written_temporary(target, "new");
    // Read before the install, because the temporary's name is gone after it.
    const ino_t new_inode = inode_of(temporary.path());

    // Returns 0 or an errno value and works on names alone, so it does not tell the TemporaryFile
    // object anything.
    ASSERT_EQ(platform::install(temporary.path(), target.string(), platform::Backup::None), 0);
    // The caller reports the success to the owner, which must from now on not remove that name.
    temporary.installed();
    EXPECT_EQ(test::read_text(target), "new");
    // The same inode shows that the temporary itself became the target and that its contents were
    // not copied over.
    EXPECT_EQ(inode_of(target), new_inode);
    EXPECT_FALSE(is_there(dir / "level.dat.bak"));
    EXPECT_TRUE(test::temporary_files(dir.path()).empty());
}

TEST(Install, WithABackupAndNoTargetMakesNoBackup) {
    test::TempDir dir;
    const fs::path target = dir / "level.dat";
    platform::TemporaryFile temporary = written_temporary(target, "new");
    // A backup is asked for but there is no old version. That is a success, not ENOENT.
    ASSERT_EQ(platform::install(temporary.path(), target.string(), platform::Backup::Keep), 0);
    temporary.installed();
    EXPECT_EQ(test::read_text(target), "new");
    EXPECT_FALSE(is_there(dir / "level.dat.bak"));
    EXPECT_TRUE(test::temporary_files(dir.path()).empty());
}

// What was at TARGET.bak before the save.
enum class OldBackup { None, Regular, LinkToOther, DanglingLink, SameFileAsTarget };

// Names the row in the failure trace. The return after the switch is reached only by a value that
// is none of the enumerators.
const char* describe(OldBackup old) {
    switch (old) {
        case OldBackup::None:
            return "no backup";
        case OldBackup::Regular:
            return "an older backup";
        case OldBackup::LinkToOther:
            return "a link to another file";
        case OldBackup::DanglingLink:
            return "a dangling link";
        case OldBackup::SameFileAsTarget:
            return "a second name of the target";
    }
    // Keeps the function returning something on every path. With no default in the switch, a
    // compiler can warn when a new enumerator lacks its case.
    return "?";
}

TEST(Install, KeepsTheOldVersionAsTheBackup) {
    // Each state of the old backup is tried both ways, ten runs in all. With hard links the backup
    // is the old file under a new name; without them it is a copy.
    for (const bool hard_links : {true, false}) {
        for (const OldBackup old : {OldBackup::None, OldBackup::Regular, OldBackup::LinkToOther,
                                    OldBackup::DanglingLink, OldBackup::SameFileAsTarget}) {
            SCOPED_TRACE(std::string(describe(old)) + (hard_links ? ", hard links" : ", copies"));
            test::TempDir dir;
            const fs::path target = dir / "level.dat";
            const fs::path backup = dir / "level.dat.bak";
            test::write_text(target, "old version");
            // Differs from the 0600 of a temporary, so a copied backup that did not take the
            // target's mode would fail below.
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
            const ino_t old_inode = inode_of(target);
            // The file that the LinkToOther backup leads to. Writing through that link would
            // change it.
            test::write_text(dir / "other", "another file");
            switch (old) {
                case OldBackup::None:
                    break;
                case OldBackup::Regular:
                    test::write_text(backup, "oldest version");
                    break;
                case OldBackup::LinkToOther:
                    fs::create_symlink("other", backup);
                    break;
                case OldBackup::DanglingLink:
                    // Writing the backup through this link would create "gone", which is checked
                    // to be absent at the end.
                    fs::create_symlink("gone", backup);
                    break;
                case OldBackup::SameFileAsTarget:
                    // Target and backup are one inode, so truncating the backup to write a copy
                    // would empty the target. A rename between two names of one file also does
                    // nothing and leaves both, so a second name made for the backup could be left
                    // behind.
                    ASSERT_EQ(::link(target.c_str(), backup.c_str()), 0);
                    break;
            }
            platform::TemporaryFile temporary = written_temporary(target, "new version");
            const ino_t new_inode = inode_of(temporary.path());

            ASSERT_EQ(platform::install(temporary.path(), target.string(), platform::Backup::Keep,
                                        hard_links),
                      0);
            temporary.installed();

            EXPECT_EQ(test::read_text(target), "new version");
            EXPECT_EQ(inode_of(target), new_inode);
            // From lstat, so a link still at the backup's name would show as a link and fail the
            // next check.
            const struct stat kept = status_of(backup);
            EXPECT_TRUE(S_ISREG(kept.st_mode)) << "the backup is a file of its own";
            EXPECT_EQ(test::read_text(backup), "old version");
            EXPECT_EQ(kept.st_mode & 07777, 0640u);
            if (hard_links) {
                EXPECT_EQ(kept.st_ino, old_inode) << "the old file itself";
            } else {
                EXPECT_NE(kept.st_ino, old_inode) << "a copy";
            }
            EXPECT_EQ(test::read_text(dir / "other"), "another file");
            EXPECT_FALSE(is_there(dir / "gone"));
            // Covers the new version's temporary and any second one used in making the backup.
            EXPECT_TRUE(test::temporary_files(dir.path()).empty());
        }
    }
}

// Every row ends in an error, after which the target must still hold its old text. No row calls
// installed(), because nothing was installed.
TEST(Install, AFailureLeavesTheTarget) {
    struct Case {
        const char* what;
        bool temporary;      // whether there is one to install
        bool backup_folder;  // a directory named TARGET.bak in the way
        platform::Backup backup;
        bool hard_links;
        int error;
    };
    using platform::Backup;
    // Without a temporary the rename has nothing to move, and asking for a backup must give the
    // same ENOENT. A directory in the backup's place is refused whether the backup would be a link
    // or a copy.
    const Case cases[] = {
        {"no temporary", false, false, Backup::None, true, ENOENT},
        {"no temporary, with a backup", false, false, Backup::Keep, true, ENOENT},
        {"a directory as backup", true, true, Backup::Keep, true, EISDIR},
        {"a directory as backup of a copy", true, true, Backup::Keep, false, EISDIR},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path target = dir / "level.dat";
        test::write_text(target, "old");
        if (c.backup_folder) {
            fs::create_directory(dir / "level.dat.bak");
            // Makes the directory non-empty, so the check at the end can tell that its contents
            // were left alone.
            test::write_text(dir / "level.dat.bak/inside", "inside");
        }
        // Has the form of a temporary's name but is never created. Rows with a real temporary
        // replace it below.
        std::string name = (dir / "level.dat.gone00.$$$").string();
        // Lives until the end of the round, so its destructor does not remove the file before the
        // directory is listed.
        std::optional<platform::TemporaryFile> temporary;
        if (c.temporary) {
            temporary.emplace(written_temporary(target, "new"));
            name = temporary->path();
        }
        EXPECT_EQ(platform::install(name, target.string(), c.backup, c.hard_links), c.error)
            << c.what;
        EXPECT_EQ(test::read_text(target), "old") << c.what;
        // The temporary stays for its owner to remove, and nothing else is left.
        EXPECT_EQ(test::temporary_files(dir.path()),
                  c.temporary ? std::vector{fs::path(name).filename().string()}
                              : std::vector<std::string>{})
            << c.what;
        if (c.backup_folder) {
            EXPECT_EQ(test::read_text(dir / "level.dat.bak/inside"), "inside") << c.what;
        }
    }
}

// --- check_replaceable ----------------------------------------------------------------

struct ReplaceableCase {
    const char* what;
    // Called with the fresh, empty directory of its row to put the obstacle in place.
    std::function<void(const fs::path&)> setup;
    std::string target;  // in the test's directory
    platform::Backup backup;
    // An errno value, or 0 when a save could go ahead. The culprit is compared only when it is not
    // 0.
    int error;
    std::string culprit;  // in the test's directory; "." for the directory itself
};

// The check runs before a save and has to find the error together with the path to blame, without
// leaving anything behind.
TEST(CheckReplaceable, FindsWhatIsInTheWay) {
    const auto nothing = [](const fs::path&) {};
    // This helper and the two after it return a setup to be run later. The inner lambda captures
    // by value, because the helper's parameters are gone by then.
    const auto file = [](const char* name) {
        return [=](const fs::path& dir) { test::write_text(dir / name, "x"); };
    };
    const auto folder = [](const char* name) {
        return [=](const fs::path& dir) { fs::create_directory(dir / name); };
    };
    const auto link = [](const char* name, const char* to) {
        return [=](const fs::path& dir) { fs::create_symlink(to, dir / name); };
    };
    using platform::Backup;
    // A temporary adds 11 characters to the name. With a NAME_MAX of 255, a name of 245 gives 256,
    // one too many, and a name of 244 gives exactly 255.
    const std::string longest(NAME_MAX, 'n');
    const std::string fits_alone(NAME_MAX - 10, 'n');  // its temporary's name is too long
    const std::string fits(NAME_MAX - 11, 'n');
    // The same directory at level.dat.bak is an error with Backup::Keep and no concern with
    // Backup::None. When a name is too long the directory is blamed, since its limit is the one
    // exceeded.
    const ReplaceableCase cases[] = {
        {"a new file", nothing, "level.dat", Backup::None, 0, ""},
        {"an existing file", file("level.dat"), "level.dat", Backup::Keep, 0, ""},
        {"an older backup", file("level.dat.bak"), "level.dat", Backup::Keep, 0, ""},
        {"a backup that is a link", link("level.dat.bak", "gone"), "level.dat", Backup::Keep, 0,
         ""},
        {"a directory as backup", folder("level.dat.bak"), "level.dat", Backup::Keep, EISDIR,
         "level.dat.bak"},
        {"a directory as unused backup", folder("level.dat.bak"), "level.dat", Backup::None, 0, ""},
        {"a missing directory", nothing, "nodir/level.dat", Backup::None, ENOENT, "nodir"},
        {"a missing directory with backup", nothing, "nodir/level.dat", Backup::Keep, ENOENT,
         "nodir"},
        {"a file as directory", file("file"), "file/level.dat", Backup::None, ENOTDIR, "file"},
        {"a name too long", nothing, longest, Backup::None, ENAMETOOLONG, "."},
        {"a temporary name too long", nothing, fits_alone, Backup::None, ENAMETOOLONG, "."},
        {"the longest name", nothing, fits, Backup::Keep, 0, ""},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        c.setup(dir.path());
        // Noted before the call, because some rows have a target and others must still have none
        // afterwards.
        const bool target_existed = is_there(dir / c.target);
        std::string culprit;
        EXPECT_EQ(platform::check_replaceable((dir / c.target).string(), c.backup, culprit),
                  c.error)
            << c.what;
        if (c.error != 0) {
            // Paths compare by their text, so "." is turned into the directory itself: joined to
            // it, the dot would make a different path.
            EXPECT_EQ(fs::path(culprit), (c.culprit == "." ? dir.path() : dir / c.culprit))
                << c.what;
        }
        EXPECT_TRUE(test::temporary_files(dir.path()).empty()) << c.what;
        EXPECT_EQ(is_there(dir / c.target), target_existed)
            << c.what << ": the check makes no file";
    }
}

// --- write_whole_file -----------------------------------------------------------------

TEST(WriteWholeFile, ReplacesARegularFileAndKeepsItsMode) {
    for (const mode_t mode : {0640u, 0755u, 0600u}) {
        // The empty text makes sure that writing no bytes still replaces the old contents with an
        // empty file.
        for (const std::string& text : {std::string("new contents"), std::string()}) {
            test::TempDir dir;
            const fs::path path = dir / "shot.png";
            test::write_text(path, "old contents");
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            const ino_t old_inode = inode_of(path);
            // Opened before the write, this descriptor stays on the old file even after its name
            // leads to the new one.
            const int old = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(old, 0);

            EXPECT_EQ(platform::write_whole_file(path.string(), bytes_of(text)), 0);
            EXPECT_EQ(test::read_text(path), text);
            EXPECT_EQ(mode_of(path), mode);
            // The open descriptor keeps the old inode in use, so its number cannot have been given
            // to the new file.
            EXPECT_NE(inode_of(path), old_inode) << "a new file, not the old one rewritten";
            // Filled with zeros, so the 12 bytes read are a terminated string for the comparison.
            char read_back[32] = {};
            // "old contents" is 12 bytes long. A file truncated and rewritten in place would give
            // the new text here, or nothing.
            EXPECT_EQ(::read(old, read_back, sizeof read_back), 12);
            EXPECT_STREQ(read_back, "old contents") << "who read the old file still has it";
            ::close(old);
            EXPECT_TRUE(test::temporary_files(dir.path()).empty());
        }
    }
}

TEST(WriteWholeFile, CreatesAMissingFile) {
    test::TempDir dir;
    const fs::path path = dir / "shot.png";
    // A missing file gets 0666 without the mask's bits, here 0640, and not the 0600 its temporary
    // was created with.
    const Umask umask(027);
    EXPECT_EQ(platform::write_whole_file(path.string(), bytes_of("picture")), 0);
    EXPECT_EQ(test::read_text(path), "picture");
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_TRUE(test::temporary_files(dir.path()).empty());
}

TEST(WriteWholeFile, ReplacesTheFileALinkLeadsTo) {
    test::TempDir dir;
    fs::create_directory(dir / "shots");
    // Longer than the new text, so bytes left over from the old contents would show.
    test::write_text(dir / "shots/real.png", "old and longer");
    ASSERT_EQ(::chmod((dir / "shots/real.png").c_str(), 0604), 0);
    const ino_t old_inode = inode_of(dir / "shots/real.png");
    fs::create_symlink("shots/real.png", dir / "shot.png");
    // The file is missing but its directory exists, so the write can create it where the link
    // points.
    fs::create_symlink("shots/made.png", dir / "dangling.png");

    EXPECT_EQ(platform::write_whole_file((dir / "shot.png").string(), bytes_of("new")), 0);
    // Renaming over the path as given would have put a regular file in place of the link.
    EXPECT_TRUE(S_ISLNK(status_of(dir / "shot.png").st_mode));
    EXPECT_EQ(link_text(dir / "shot.png"), "shots/real.png");
    EXPECT_EQ(test::read_text(dir / "shots/real.png"), "new");
    EXPECT_EQ(mode_of(dir / "shots/real.png"), 0604u);
    EXPECT_NE(inode_of(dir / "shots/real.png"), old_inode) << "replaced, not rewritten";

    EXPECT_EQ(platform::write_whole_file((dir / "dangling.png").string(), bytes_of("made")), 0);
    EXPECT_TRUE(S_ISLNK(status_of(dir / "dangling.png").st_mode));
    EXPECT_EQ(test::read_text(dir / "shots/made.png"), "made");

    EXPECT_TRUE(test::temporary_files(dir.path()).empty());
    // Both directories are checked: the temporary belongs beside the real file, and one made
    // beside the link would be just as wrong to leave.
    EXPECT_TRUE(test::temporary_files(dir / "shots").empty());
}

TEST(WriteWholeFile, WritesIntoAPipeThatIsRead) {
    test::TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is there before the write, and a writer of the test's own keeps the pipe's
    // end away until the write is done. More than a pipe holds: the write has to wait.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // Opened without blocking, as a plain open for reading would wait for a writer that this
    // thread has yet to open.
    ASSERT_GE(reader, 0);
    // Returns at once because the reader is already open.
    const int hold = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(hold, 0);
    // Clears O_NONBLOCK. Otherwise a read of the empty pipe would fail with EAGAIN, which the loop
    // below takes for the end.
    ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
    std::string received;
    // Reads in a second thread, since the writer blocks once the pipe is full and a single thread
    // could not then empty it.
    std::thread drain([&] {
        char block[4096];
        for (;;) {
            const ssize_t n = ::read(reader, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            // 0 means that the last writer has closed its end.
            if (n <= 0) break;
            received.append(block, static_cast<std::size_t>(n));
        }
    });
    std::string text(300000, '\0');
    // The pattern repeats every 251 bytes, which does not divide the block size of 4096, so a
    // lost, repeated or swapped block changes the result.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 % 251);

    const int error = platform::write_whole_file(fifo.string(), bytes_of(text));
    ::close(hold);
    // The test's own writer has to be closed first, or the reader would not see an end and the
    // join would wait forever. After the join this thread can read what was received.
    drain.join();
    ::close(reader);
    EXPECT_EQ(error, 0) << std::strerror(error);
    EXPECT_EQ(received.size(), text.size());
    // Compares to a bool, so a failure does not print both long strings.
    EXPECT_TRUE(received == text);
    // A pipe is written into, not replaced: a rename would have left a regular file here.
    EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
    EXPECT_TRUE(test::temporary_files(dir.path()).empty());
}

// A write that must fail, with the error it gives and the kind of thing that must still be at the
// path.
struct WriteFailureCase {
    const char* what;
    std::function<void(const fs::path&)> setup;
    std::string path;  // absolute, or in the test's directory
    int error;
    mode_t type;  // S_IFMT of what is at path after, 0 for nothing
};

TEST(WriteWholeFile, AFailureLeavesWhatWasThere) {
    const auto nothing = [](const fs::path&) {};
    // A pipe without a reader must fail with ENXIO, where a plain open for writing would wait for
    // one. /dev/full opens normally and refuses the write itself, so that row tests an error after
    // the open.
    const WriteFailureCase cases[] = {
        {"a pipe without a reader",
         [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0); }, "pipe",
         ENXIO, S_IFIFO},
        {"a full device", nothing, "/dev/full", ENOSPC, S_IFCHR},
        {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "folder"); }, "folder",
         EISDIR, S_IFDIR},
        {"a missing directory", nothing, "nodir/shot.png", ENOENT, 0},
        {"a link into a missing directory",
         [](const fs::path& dir) { fs::create_symlink("nodir/shot.png", dir / "shot.png"); },
         "shot.png", ENOENT, S_IFLNK},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        c.setup(dir.path());
        // A path from the root names a device of the system; the others are put in the row's
        // directory.
        const fs::path path = c.path.starts_with('/') ? fs::path(c.path) : dir / c.path;
        if (c.path.starts_with('/') && !is_there(path)) {
            // Counts as a failure rather than a skip, and the remaining rows still run.
            ADD_FAILURE() << "this system has no " << path;
            continue;
        }
        EXPECT_EQ(platform::write_whole_file(path.string(), bytes_of("bytes")), c.error) << c.what;
        struct stat info;
        if (c.type == 0) {
            // The failed write must not have made the file or its missing directory.
            EXPECT_NE(::lstat(path.c_str(), &info), 0) << c.what;
        } else {
            ASSERT_EQ(::lstat(path.c_str(), &info), 0) << c.what << ": it was removed";
            // lstat gives the type of the path itself, so the row with a link expects the link and
            // not what it points to.
            EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.what;
        }
        EXPECT_TRUE(test::temporary_files(dir.path()).empty()) << c.what;
    }
}

// --- check_writable -------------------------------------------------------------------

TEST(CheckWritable, TakesDevicesAndPipesAsTheyAreAndChecksTheRest) {
    // The expected answer of the check made before a host output is written. As in
    // ReplaceableCase, the culprit matters only with an error.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> setup;
        std::string path;  // absolute, or in the test's directory
        int error;
        std::string culprit;  // in the test's directory, "." for itself
    };
    const auto nothing = [](const fs::path&) {};
    // A pipe without a reader passes here, although write_whole_file gives ENXIO for it: a reader
    // may still come before the write. For a link into a missing directory the culprit is the
    // directory the link leads to, not the link's own.
    const Case cases[] = {
        {"a missing file", nothing, "shot.png", 0, ""},
        {"a regular file", [](const fs::path& dir) { test::write_text(dir / "shot.png", "x"); },
         "shot.png", 0, ""},
        {"a link to a file",
         [](const fs::path& dir) {
             test::write_text(dir / "real.png", "x");
             fs::create_symlink("real.png", dir / "shot.png");
         },
         "shot.png", 0, ""},
        {"a pipe without a reader",
         [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0); }, "pipe",
         0, ""},
        {"the null device", nothing, "/dev/null", 0, ""},
        {"a pipe with no room for a temporary's name beside it",
         [](const fs::path& dir) {
             // With a NAME_MAX of 255 this name has 250 characters and a temporary's would need
             // 261. It must pass all the same, since a pipe is written directly and needs no
             // temporary.
             const fs::path pipe = dir / std::string(NAME_MAX - 5, 'p');
             ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         },
         std::string(NAME_MAX - 5, 'p'), 0, ""},
        {"a missing directory", nothing, "nodir/shot.png", ENOENT, "nodir"},
        {"a link into a missing directory",
         [](const fs::path& dir) { fs::create_symlink("nodir/shot.png", dir / "shot.png"); },
         "shot.png", ENOENT, "nodir"},
        {"a name too long", nothing, std::string(NAME_MAX, 'n'), ENAMETOOLONG, "."},
        {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "pictures"); },
         "pictures", EISDIR, "pictures"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        c.setup(dir.path());
        const fs::path path = c.path.starts_with('/') ? fs::path(c.path) : dir / c.path;
        // Taken through lstat, so a dangling link counts as existing before and after.
        const bool path_existed = is_there(path);
        std::string culprit;
        // The path is given as it stands, links included: following them is part of the check.
        EXPECT_EQ(platform::check_writable(path.string(), culprit), c.error) << c.what;
        if (c.error != 0) {
            EXPECT_EQ(fs::path(culprit), (c.culprit == "." ? dir.path() : dir / c.culprit))
                << c.what;
        }
        EXPECT_TRUE(test::temporary_files(dir.path()).empty()) << c.what;
        EXPECT_EQ(is_there(path), path_existed) << c.what << ": the check makes no file";
        // True only in the row with a link to a file. Its text must be unchanged, so the check may
        // not truncate what it opens.
        if (is_there(dir / "real.png")) {
            EXPECT_EQ(test::read_text(dir / "real.png"), "x") << c.what;
        }
    }
}

}  // namespace
