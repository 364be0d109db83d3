// Replacing a file all at once: the new version is written beside the old one under a name
// of its own and renamed over it, so that neither a failure nor a second writer leaves a
// file that is half one thing and half another.
//
// Used by the editor's save (through dos::Replacement), by the file it keeps of a session
// stopped from outside, and by the host's --shot pictures. Every function reports a failure
// as the errno of the call that failed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace platform {

// The suffix of every temporary file, after the replaced file's name and a random part:
// "level03.dat.q7Xk2m.$$$". What a program that was killed outright leaves behind is
// easy to find and to remove by hand.
inline constexpr const char kTemporarySuffix[] = ".$$$";

// The file a path stands for: the final target of a chain of symbolic links (relative
// links taken from the link's own directory), else the path itself. A missing file is its
// own path, a dangling link the file it names.
std::string follow_links(const std::string& path);

// A temporary file beside another, created exclusively: never an existing file, never
// through a symbolic link. It is removed when the object goes, and when the program ends
// before that (the host's end calls remove_pending_temporaries), unless it was installed.
class TemporaryFile {
  public:
    // Creates PATH.XXXXXX.$$$ beside path, open for writing, readable by its owner alone
    // until it is installed.
    static std::variant<TemporaryFile, int> create_beside(const std::string& path);
    // Takes a name made some other way (a hard link) as a temporary file of its own.
    static TemporaryFile adopt_name(std::string path);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::string& path() const { return path_; }
    // The descriptor, open until taken; the caller closes what it takes.
    int take_descriptor();
    // The file has become another's name: nothing is left to remove.
    void installed();

  private:
    TemporaryFile(std::string path, int fd);
    std::string path_;
    int fd_ = -1;
};

// Gives the file open on fd the access mode, owner and group of the file at target when
// there is one (owner and group as far as the system allows), else the mode a new file gets
// under the umask. Call it before closing the temporary file that will replace target.
void adopt_attributes(int fd, const std::string& target);

enum class Backup {
    None,
    Keep,  // the file replaced stays as TARGET.bak (one per file, replaced by the next save)
};

// Renames temporary over target. With Backup::Keep an existing target is first kept as
// target + ".bak": a hard link where the file system has them (hard_links), else a copy,
// each made under a name of its own and renamed into place, so an old backup is replaced
// all at once too. 0, or the errno of the step that failed; the temporary stays for its
// owner to remove.
int install(const std::string& temporary, const std::string& target, Backup backup,
            bool hard_links = true);

// Whether a replacement of target could be made in its directory: a temporary file is
// created there and removed, and with Backup::Keep the backup's name is checked too. 0 or
// the errno, with the directory or file at fault in culprit.
int check_replaceable(const std::string& target, Backup backup, std::string& culprit);

// Writes bytes as the whole of the file at path, as a shell's redirection would but all at
// once: a missing file or a regular one (the file its links lead to) is replaced through a
// temporary file beside it, taking the old one's attributes; anything else (a device, a
// pipe) is written directly. Nothing the writer did not create is ever removed. 0 or the
// errno.
int write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether write_whole_file could write path: a directory cannot be, a device or pipe is
// taken as it is, anything else is checked as check_replaceable does. 0 or the errno, with
// the directory at fault in culprit.
int check_writable(const std::string& path, std::string& culprit);

// Removes every temporary file still pending (the program is ending).
void remove_pending_temporaries();

}  // namespace platform
