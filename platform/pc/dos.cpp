// DOS and run-time services on Linux: files, heap, console, standard output, the command
// line, delays and the program's end.
#include "platform/pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/pc/ascii.h"
#include "platform/pc/descriptors.h"
#include "platform/pc/dos_internal.h"
#include "platform/pc/faults.h"
#include "platform/pc/machine.h"
#include "platform/pc/services.h"

namespace dos {

namespace detail {

// Carries out DOS-style file, heap, parameter, output and delay calls with Linux system calls.
// File names pass through dos_path, which finds a name typed in another letter case, and failures
// to open, create, rename or erase come back as DOS error codes made from errno. Failures on a
// file already open go to RunError instead, which prints a line and ends the program through Halt.
// A Replacement is begun, written and then committed, so the target keeps its old contents until
// the new ones are complete. Many calls first ask faults::should_fail, which lets a failure be
// injected.
int error_from_errno(int error, bool directory_missing) {
    switch (error) {
        case ENOENT:
            // Linux reports a missing file and a missing directory alike as ENOENT; the caller's
            // flag tells them apart.
            return directory_missing ? kPathNotFound : kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        default:
            return kAccessDenied;  // EACCES, EPERM, EISDIR, EROFS, ETXTBSY and the rest
    }
}

// A name without a slash lies in the current directory, which is taken to exist. Something that is
// there but is not a directory counts as missing too.
bool directory_missing(std::string_view name) {
    auto slash = name.rfind('/');
    if (slash == std::string_view::npos) return false;
    // A slash at position 0 is kept, so "/a.dat" checks "/" and not an empty name; "data/a.dat"
    // checks "data".
    std::string directory(name.substr(0, slash == 0 ? 1 : slash));
    struct stat info;
    return ::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

std::uint16_t site_segment(std::string_view file_name) {
    auto slash = file_name.find_last_of("/\\");
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : file_name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Folds both halves of the hash into 16 bits: 0x12345678 becomes 0x1234 ^ 0x5678 = 0x444C.
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

// The offset is the source line's low 16 bits, so the same call site prints the same address until
// its line or file name changes.
std::string runtime_error_line(int code, const Site& where) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %d at %04X:%04X.", code,
                  static_cast<unsigned>(site_segment(where.file_name())),
                  static_cast<unsigned>(where.line() & 0xFFFF));
    return text;
}

// Only the last part of the name is matched without regard to case; the directories must be
// spelled exactly. When nothing suitable is found the name comes back unchanged, so the caller's
// own system call reports the error, or creates the file under that name.
std::string dos_path(std::string_view name) {
    std::string path(name);
    struct stat info;
    // An exact match wins over other spellings. lstat does not follow links, so a link whose
    // target is gone still counts as present.
    if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return path;
    auto slash = path.rfind('/');
    std::string directory =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string_view base = slash == std::string::npos ? std::string_view(path)
                                                       : std::string_view(path).substr(slash + 1);
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return path;
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (platform::equal_ignoring_case(entry->d_name, base)) {
            // Copied at once, because the next readdir may overwrite the entry.
            found = entry->d_name;
            ++matches;
        }
    }
    ::closedir(listing);
    // Two candidates are ambiguous: with "Save.dat" and "SAVE.DAT" present, "save.dat" picks
    // neither.
    if (matches != 1) return path;
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

}  // namespace detail

namespace {

using pc::machine;

// The run-time library's error for an operation on a file that is not open.
constexpr int kFileNotOpen = 103;

// The DOS error of a call on name that failed with errno.
int failed_call_error(std::string_view name) {
    // Saved first, since the stat inside directory_missing can overwrite errno. For the same
    // reason this must be called straight after the failed call.
    int error = errno;
    return detail::error_from_errno(error, detail::directory_missing(name));
}

// The DOS error of a failure to create a file: a missing name can only be a missing
// directory.
int creation_error(int error) {
    // The false has no effect: the flag matters only for ENOENT, which is handled before it.
    return error == ENOENT ? kPathNotFound : detail::error_from_errno(error, false);
}

}  // namespace

void Halt(int exit_code) {
    // Cleared first, so an exit procedure that itself stops the program runs only once.
    if (void (*proc)() = std::exchange(ExitProc, nullptr)) proc();
    // An exit status has eight bits, so 256 ends as 0 and -1 as 255.
    pc::end_program(exit_code & 0xFF);
}

// The line is written before Halt, so it precedes whatever the exit procedure prints. Callers
// carry on as if the failure were impossible after this call, so it must not return to them.
void RunError(int code, Site where) {
    platform::write_all(STDOUT_FILENO, detail::runtime_error_line(code, where) + "\n");
    Halt(code);
}

// Entry 0 is not counted: three entries give 2, and ParamStr(0) to ParamStr(2) are valid.
int ParamCount() {
    const auto& params = machine().params;
    return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

std::string ParamStr(int index) {
    const auto& params = machine().params;
    if (index < 0 || static_cast<std::size_t>(index) >= params.size()) return {};
    return params[static_cast<std::size_t>(index)];
}

void* GetMem(std::size_t bytes, Site where) {
    if (faults::should_fail(faults::Call::Alloc)) RunError(kHeapOverflow, where);
    // malloc(0) may return null, which would look like a full heap, so an empty request takes one
    // byte.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) RunError(kHeapOverflow, where);
    return block;
}

void FreeMem(void* block) {
    std::free(block);
}

Result<File> File::Open(std::string_view name, Access access, Site) {
    if (faults::should_fail(faults::Call::Open)) return Result<File>::failure(kAccessDenied);
    std::string path = detail::dos_path(name);
    int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    // Without O_NONBLOCK a named pipe would hold the open until some writer came.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK);
    if (fd < 0) return Result<File>::failure(failed_call_error(name));
    // Linux opens a directory for reading, and pipes and sockets; DOS has none of them.
    struct stat info;
    // The kind of file is known only once it is open, hence the check here. The fcntl then takes
    // O_NONBLOCK off again, so later reads and writes wait as usual.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) ||
        S_ISSOCK(info.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return Result<File>::failure(kAccessDenied);
    }
    // Only a read-only file reads ahead. Reading ahead moves the descriptor past what the caller
    // has consumed, so a write after it would land in the wrong place.
    return File(fd, access == Access::ReadOnly);
}

Result<File> File::Create(std::string_view name, Site) {
    if (faults::should_fail(faults::Call::Open)) return Result<File>::failure(kAccessDenied);
    std::string path = detail::dos_path(name);
    // An existing file is emptied at once; use Replacement where the old contents must survive a
    // failure. The mode 0666 is reduced by the process's umask.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Result<File>::failure(creation_error(errno));
    return File(fd, false);
}

Result<Replacement> Replacement::Begin(std::string_view name, Site) {
    if (faults::should_fail(faults::Call::Open)) {
        return Result<Replacement>::failure(kAccessDenied);
    }
    // Links are resolved first, so that the file a link points to is replaced and the link itself
    // stays.
    std::string target = platform::follow_links(detail::dos_path(name));
    auto created = platform::TemporaryFile::create_beside(target);
    if (auto* error = std::get_if<int>(&created)) {
        return Result<Replacement>::failure(creation_error(*error));
    }
    auto& temporary = std::get<platform::TemporaryFile>(created);
    // The descriptor passes to the File, which closes it, while the temporary keeps its path for
    // Commit. It has to be taken before the temporary is moved from.
    File file(temporary.take_descriptor(), false);
    return Replacement(std::move(temporary), std::move(file), std::move(target));
}

void Replacement::Write(std::span<const std::uint8_t> bytes, Site where) {
    file_.Write(bytes, where);
}

// The order matters. The data is forced to disk and the attributes are set while the descriptor is
// open, then Close reports any late write error, and only after that does the new file take the
// target's name. A failure before install leaves the target untouched.
void Replacement::Commit(platform::Backup backup, Site where) {
    file_.Flush(where);
    platform::adopt_attributes(file_.fd_, target_);
    file_.Close(where);
    if (faults::should_fail(faults::Call::Rename)) RunError(kAccessDenied, where);
    // An injected Link fault is not an error here: it only tells install to do without hard links.
    const bool hard_links = !faults::should_fail(faults::Call::Link);
    if (int error = platform::install(temporary_.path(), target_, backup, hard_links)) {
        RunError(detail::error_from_errno(error, detail::directory_missing(target_)), where);
    }
    // Reached only after install has succeeded, when the temporary's path no longer needs looking
    // after.
    temporary_.installed();
}

// Lets a program find out that a save cannot work before it starts one. It returns only when the
// check passes; otherwise it names the path at fault and ends with a run-time error.
void RequireReplaceable(std::string_view name, platform::Backup backup, Site where) {
    const std::string target = platform::follow_links(detail::dos_path(name));
    std::string culprit;
    const int error = platform::check_replaceable(target, backup, culprit);
    if (error == 0) return;
    pc::services().message("cannot save " + std::string(name) + ": " + culprit + ": " +
                           std::strerror(error));
    RunError(creation_error(error), where);
}

// The source is left with descriptor -1 and an empty read-ahead range, so that just one object
// closes the file and the source never reads from the block it gave away.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      reads_ahead_(other.reads_ahead_),
      ahead_(std::move(other.ahead_)),
      ahead_begin_(std::exchange(other.ahead_begin_, 0)),
      ahead_end_(std::exchange(other.ahead_end_, 0)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test, assigning a file to itself would close its own descriptor.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        reads_ahead_ = other.reads_ahead_;
        ahead_ = std::move(other.ahead_);
        ahead_begin_ = std::exchange(other.ahead_begin_, 0);
        ahead_end_ = std::exchange(other.ahead_end_, 0);
    }
    return *this;
}

File::~File() {
    // An error from close is lost here; call Close to have it reported.
    if (fd_ >= 0) ::close(fd_);
}

void File::Seek(std::uint32_t position, Site where) {
    if (fd_ < 0) RunError(kFileNotOpen, where);
    // Bytes read ahead belong to the old position and would otherwise be returned by the next
    // read. The seek is absolute, so the descriptor having run ahead does not matter.
    ahead_begin_ = ahead_end_ = 0;
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) RunError(kDiskReadError, where);
}

// Returns fewer bytes than asked only at the end of the file. Small reads are served from a block:
// on a 250-byte file a read of 100 fetches all 250 and leaves 100 to 250 waiting, so the next 100
// need no system call. The callers have already checked that the file is open.
std::size_t File::read_up_to(std::span<std::uint8_t> bytes, Site where) {
    constexpr std::size_t kBlock = 4096;
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (ahead_begin_ < ahead_end_) {
            const std::size_t n = std::min(ahead_end_ - ahead_begin_, bytes.size() - done);
            std::memcpy(bytes.data() + done, ahead_.get() + ahead_begin_, n);
            ahead_begin_ += n;
            done += n;
            continue;
        }
        // What is left of a large read goes straight into the caller's bytes.
        const bool via_block = reads_ahead_ && bytes.size() - done < kBlock;
        // Allocated at the first small read, so a file read only in large pieces never needs it.
        if (via_block && !ahead_) ahead_ = std::make_unique<std::uint8_t[]>(kBlock);
        std::uint8_t* into = via_block ? ahead_.get() : bytes.data() + done;
        const ssize_t n = ::read(fd_, into, via_block ? kBlock : bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RunError(kDiskReadError, where);
        if (n == 0) break;
        // Bytes in the block are not counted in done yet; the next turn of the loop copies and
        // counts them.
        if (via_block) {
            ahead_begin_ = 0;
            ahead_end_ = static_cast<std::size_t>(n);
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    return done;
}

// All or nothing: a file that ends early is a disk read error. Use ReadSome where a short read is
// expected.
void File::Read(std::span<std::uint8_t> bytes, Site where) {
    if (fd_ < 0) RunError(kFileNotOpen, where);
    if (faults::should_fail(faults::Call::Read)) RunError(kDiskReadError, where);
    if (read_up_to(bytes, where) < bytes.size()) RunError(kDiskReadError, where);
}

std::size_t File::ReadSome(std::span<std::uint8_t> bytes, Site where) {
    if (fd_ < 0) RunError(kFileNotOpen, where);
    // An injected fault looks like the end of the file, not like an error.
    if (faults::should_fail(faults::Call::Read)) return 0;
    return read_up_to(bytes, where);
}

void File::Write(std::span<const std::uint8_t> bytes, Site where) {
    if (fd_ < 0) RunError(kFileNotOpen, where);
    if (faults::should_fail(faults::Call::Write)) RunError(kDiskWriteError, where);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::write_all(fd_, text)) RunError(kDiskWriteError, where);
}

void File::Flush(Site where) {
    if (fd_ < 0) RunError(kFileNotOpen, where);
    // Files that cannot be synced (EINVAL: not a disk file) have nothing to force out.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) RunError(kDiskWriteError, where);
}

void File::Close(Site where) {
    if (fd_ < 0) RunError(kFileNotOpen, where);
    int fd = fd_;
    // Cleared before anything can fail, so neither the destructor nor an exit procedure run by
    // RunError closes the number again.
    fd_ = -1;
    // The real close still takes place; the injected failure is reported after it, so no
    // descriptor is left open.
    bool injected = faults::should_fail(faults::Call::Close);
    // The descriptor is gone after close whatever it reports, so it is never closed twice.
    if (::close(fd) != 0 && errno != EINTR) RunError(kDiskWriteError, where);
    if (injected) RunError(kDiskWriteError, where);
}

std::uint32_t File::Size(Site where) {
    if (fd_ < 0) RunError(kFileNotOpen, where);
    struct stat info;
    if (::fstat(fd_, &info) != 0) RunError(kDiskReadError, where);
    return static_cast<std::uint32_t>(info.st_size);
}

int Rename(std::string_view from, std::string_view to) {
    if (faults::should_fail(faults::Call::Rename)) return kAccessDenied;
    // Looking up the new name as well means that renaming to "level.dat" replaces an existing
    // "LEVEL.DAT" and does not add a second file beside it.
    std::string old_path = detail::dos_path(from), new_path = detail::dos_path(to);
    // A file that replaces another keeps the permissions of the one it replaces, so saving a
    // level through a temporary file leaves its owner's choice of access as it was.
    struct stat replaced {};
    if (::stat(new_path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        ::chmod(old_path.c_str(), replaced.st_mode & 07777);
    }
    if (::rename(old_path.c_str(), new_path.c_str()) == 0) return 0;
    // Kept before directory_missing runs, as its stat calls can change errno.
    int error = errno;
    return detail::error_from_errno(
        error, detail::directory_missing(from) || detail::directory_missing(to));
}

int Erase(std::string_view name) {
    std::string path = detail::dos_path(name);
    return ::unlink(path.c_str()) == 0 ? 0 : failed_call_error(name);
}

void ConsoleWrite(std::string_view text) {
    pc::services().console_write(text);
}

void StdoutWrite(std::string_view bytes, Site where) {
    if (faults::should_fail(faults::Call::Write)) RunError(kDiskWriteError, where);
    if (!platform::write_all(STDOUT_FILENO, bytes)) RunError(kDiskWriteError, where);
}

// Waits whole refreshes, rounded up: 100 ms is 7.0086 refreshes and waits 8, 1 ms waits 1, and 0
// returns at once. The product is taken in 64 bits because it passes 32 bits at about 61 seconds.
void Delay(unsigned ms) {
    // ceil(ms * 70.086 / 1000) refreshes, in exact integer arithmetic.
    auto refreshes =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(ms) * 70086 + 999999) / 1000000);
    auto& m = machine();
    // The loop relies on wait_retrace to advance the machine's count, which is why m is a
    // reference and not a copy.
    std::uint32_t target = m.count + refreshes;
    while (m.count < target) pc::services().wait_retrace();
}

}  // namespace dos
