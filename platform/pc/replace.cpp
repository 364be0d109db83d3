// Replacing files all at once on Linux: exclusive temporary names, attributes, backups.
#include "platform/pc/replace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>
#include <utility>
#include <vector>

#include "platform/pc/descriptors.h"

namespace platform {

namespace {

// Symbolic links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;

// Never destroyed: a library's exit() (the display gone) may still save after the
// program's static objects are gone.
std::vector<std::string>& pending() {
    static auto* names = new std::vector<std::string>;
    return *names;
}

void forget(const std::string& path) {
    auto& names = pending();
    names.erase(std::remove(names.begin(), names.end(), path), names.end());
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// path.XXXXXX.$$$ with six random letters and digits.
std::string candidate_name(const std::string& path) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static auto* random = new std::random_device;  // never destroyed, as pending()
    std::string name = path + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[(*random)() % kLetters.size()];
    return name + kTemporarySuffix;
}

// Makes a new name beside path with make(name), which returns 0 or an errno; a name that
// exists already is never touched, another is tried.
template <class Make>
std::variant<std::string, int> make_unique_name(const std::string& path, Make make) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = candidate_name(path);
        const int error = make(name);
        if (error == 0) return name;
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// errno values of a file system that keeps no hard links (or refuses this one).
bool no_hard_link(int error) {
    return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EXDEV || error == ENOSYS;
}

int write_bytes(int fd, std::span<const std::uint8_t> bytes) {
    errno = 0;
    if (platform::write_all(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        return 0;
    return errno != 0 ? errno : EIO;
}

int copy_contents(const std::string& from, int to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    std::array<std::uint8_t, 65536> block;
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        error = write_bytes(to, {block.data(), static_cast<std::size_t>(n)});
        if (error != 0) break;
    }
    ::close(in);
    return error;
}

// The end of a temporary file that will replace target, after error from writing it: the
// attributes of target, the bytes forced out, the descriptor closed. The first error, or 0.
int finish_replacement(int fd, const std::string& target, int error) {
    adopt_attributes(fd, target);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// The old version of target under a temporary name of its own: a second name of the same
// file, or a copy of it.
std::variant<TemporaryFile, int> second_version(const std::string& target, bool hard_links) {
    for (int attempt = 0; hard_links && attempt < kNameAttempts; ++attempt) {
        auto linked = make_unique_name(target, [&](const std::string& name) {
            return ::link(target.c_str(), name.c_str()) == 0 ? 0 : errno;
        });
        if (auto* name = std::get_if<std::string>(&linked)) {
            return TemporaryFile::adopt_name(std::move(*name));
        }
        const int error = std::get<int>(linked);
        // Another program's save replaced target meanwhile: its new file is the old one now.
        if (error == ENOENT) continue;
        if (no_hard_link(error)) break;
        return error;
    }
    auto created = TemporaryFile::create_beside(target);
    auto* copy = std::get_if<TemporaryFile>(&created);
    if (copy == nullptr) return created;
    const int fd = copy->take_descriptor();
    if (int error = finish_replacement(fd, target, copy_contents(target, fd))) return error;
    return created;
}

}  // namespace

std::string follow_links(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::array<char, PATH_MAX> text;
        const ssize_t n = ::readlink(current.c_str(), text.data(), text.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) return current;
        std::string target(text.data(), static_cast<std::size_t>(n));
        if (target.front() != '/' && current.find('/') != std::string::npos) {
            target = directory_of(current) + "/" + target;
        }
        current = std::move(target);
    }
    return current;
}

std::variant<TemporaryFile, int> TemporaryFile::create_beside(const std::string& path) {
    int fd = -1;
    auto made = make_unique_name(path, [&](const std::string& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0 ? 0 : errno;
    });
    if (auto* error = std::get_if<int>(&made)) return *error;
    return TemporaryFile(std::move(std::get<std::string>(made)), fd);
}

TemporaryFile TemporaryFile::adopt_name(std::string path) {
    return TemporaryFile(std::move(path), -1);
}

TemporaryFile::TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {
    pending().push_back(path_);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::exchange(other.fd_, -1)) {}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    forget(path_);
}

int TemporaryFile::take_descriptor() {
    return std::exchange(fd_, -1);
}

void TemporaryFile::installed() {
    forget(path_);
    path_.clear();
}

void adopt_attributes(int fd, const std::string& target) {
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Owner first: a change of owner clears the set-user-ID bits the mode then restores.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int group_only =
                ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

int install(const std::string& temporary, const std::string& target, Backup backup,
            bool hard_links) {
    struct stat old;
    if (backup == Backup::Keep && ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        auto kept = second_version(target, hard_links);
        auto* version = std::get_if<TemporaryFile>(&kept);
        if (version == nullptr) return std::get<int>(kept);
        const std::string backup_name = target + ".bak";
        if (::rename(version->path().c_str(), backup_name.c_str()) != 0) return errno;
        // The version stays pending: when the backup was already a name of the same file,
        // the rename left both names, and the temporary one goes with the version.
    }
    return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int check_replaceable(const std::string& target, Backup backup, std::string& culprit) {
    auto probe = TemporaryFile::create_beside(target);
    if (auto* error = std::get_if<int>(&probe)) {
        culprit = directory_of(target);
        return *error;
    }
    if (backup == Backup::Keep) {
        const std::string backup_name = target + ".bak";
        struct stat info;
        int error = 0;
        if (::lstat(backup_name.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) error = EISDIR;
        } else if (errno != ENOENT) {
            error = errno;
        }
        if (error != 0) {
            culprit = backup_name;
            return error;
        }
    }
    return 0;
}

namespace {

// Whether path names something that is not (and will not be) a regular file.
bool is_special(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

int write_directly(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Without O_NONBLOCK a pipe that nobody reads would hold the open for ever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
                    ? errno
                    : write_bytes(fd, bytes);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

}  // namespace

int write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (is_special(path)) return write_directly(path, bytes);
    const std::string target = follow_links(path);
    auto created = TemporaryFile::create_beside(target);
    auto* temporary = std::get_if<TemporaryFile>(&created);
    if (temporary == nullptr) return std::get<int>(created);
    const int fd = temporary->take_descriptor();
    int error = finish_replacement(fd, target, write_bytes(fd, bytes));
    if (error == 0) error = install(temporary->path(), target, Backup::None);
    if (error == 0) temporary->installed();
    return error;
}

int check_writable(const std::string& path, std::string& culprit) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        culprit = path;
        return EISDIR;
    }
    if (is_special(path)) return 0;
    return check_replaceable(follow_links(path), Backup::None, culprit);
}

void remove_pending_temporaries() {
    for (const std::string& name : pending()) ::unlink(name.c_str());
    pending().clear();
}

}  // namespace platform
