// DOS and run-time library services: files, heap, console, standard output, the command
// line, delays and the program's end.
//
// The run-time's unchecked I/O is kept: a failing unchecked call ends the program at once
// with the DOS error number as exit code and the line "Runtime error N at SSSS:OOOO." on
// standard output, where SSSS:OOOO is fixed per call site (taken from the caller's source
// location). Error numbers: 2 file not found, 3 path not found, 5 access denied, 100 short
// read, 101 write failure, 203 heap exhausted.
//
// Fault injection for tests: ZANTO_FAIL=CALL:N (CALL one of open, read, write, close,
// rename, alloc) makes the N-th such call of the program fail as the PC would report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/pc/replace.h"
#include "platform/pc/site.h"

namespace dos {

using Site = platform::Site;

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kHeapOverflow = 203;

// Ends the program with exit_code (DOS function 4Ch). Runs no destructors of the program's
// objects; the host still completes its trace, record and shot files.
[[noreturn]] void Halt(int exit_code);

// The run-time error stop: the line on standard output, then Halt(code).
[[noreturn]] void RunError(int code, Site where = Site::current());

// The run-time library's exit procedure (Turbo Pascal's ExitProc): when a program has set it,
// Halt and the run-time error stop call it once, before the program ends, so that the
// program can undo work left half done (leveledit removes the temporary file of a save
// whose write failed). Halt clears it before the call, so it runs at most once.
inline void (*ExitProc)() = nullptr;

// The command line as the program sees it, host options removed. ParamStr(0) is the name.
int ParamCount();
std::string ParamStr(int index);

// The heap. GetMem stops with 203 when no block can be had.
void* GetMem(std::size_t bytes, Site where = Site::current());
void FreeMem(void* block);

template <class T, class... Args>
T* New(Site where, Args&&... args) {
    return ::new (GetMem(sizeof(T), where)) T(std::forward<Args>(args)...);
}
template <class T>
void Dispose(T* object) {
    if (object == nullptr) return;
    object->~T();
    FreeMem(object);
}

// A DOS error number or a value.
template <class T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    static Result failure(int error) { return Result(Error{error}); }

    explicit operator bool() const { return std::holds_alternative<T>(state_); }
    T& operator*() { return std::get<T>(state_); }
    T* operator->() { return &std::get<T>(state_); }
    int error() const {
        return std::holds_alternative<Error>(state_) ? std::get<Error>(state_).code : 0;
    }

    // The unchecked use: the value, or the run-time error stop at the caller's site.
    T take(Site where = Site::current()) {
        if (!*this) RunError(error(), where);
        return std::move(std::get<T>(state_));
    }

  private:
    struct Error {
        int code;
    };
    explicit Result(Error e) : state_(e) {}
    std::variant<T, Error> state_;
};

enum class Access {
    ReadOnly,   // data files the program only reads
    ReadWrite,  // files the program also writes (the editor's level file)
};

// An open DOS file in the current directory. Closing is explicit where the program closes
// it; a file still open when the object goes away is closed silently. As on DOS, names
// ignore case: "LEVEL03.DAT" opens level03.dat (here and in Rename and Erase).
class File {
  public:
    // Opens an existing file: errors 2, 3 or 5.
    static Result<File> Open(std::string_view name, Access access, Site where = Site::current());
    // Creates or truncates a file for writing: errors 3 or 5.
    static Result<File> Create(std::string_view name, Site where = Site::current());

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Unchecked operations: a failure is the run-time error stop at the caller's site.
    void Seek(std::uint32_t position, Site where = Site::current());
    void Read(std::span<std::uint8_t> bytes, Site where = Site::current());  // 100 if short
    // Reads up to bytes.size() and returns the count read (BlockRead with a result).
    std::size_t ReadSome(std::span<std::uint8_t> bytes, Site where = Site::current());
    void Write(std::span<const std::uint8_t> bytes, Site where = Site::current());  // 101
    // Forces written bytes to the disk: 101 on failure.
    void Flush(Site where = Site::current());
    void Close(Site where = Site::current());
    std::uint32_t Size(Site where = Site::current());

  private:
    friend class Replacement;
    File(int fd, bool reads_ahead) : fd_(fd), reads_ahead_(reads_ahead) {}
    // Reads until bytes is full or the file ends; returns the count. 100 on a failed read.
    std::size_t read_up_to(std::span<std::uint8_t> bytes, Site where);

    int fd_ = -1;
    // A read-only file is read a block ahead, so that records read a few bytes at a time (a
    // level's hundreds of six-byte records) cost one system call per block instead of one
    // each. A file that is also written is read as asked, so its position stays the one
    // the program expects.
    bool reads_ahead_ = false;
    std::unique_ptr<std::uint8_t[]> ahead_;        // the block, allocated at the first read
    std::size_t ahead_begin_ = 0, ahead_end_ = 0;  // its bytes not yet handed out
};

// A whole new version of a file (the editor's save): written beside the file under a name
// no other program uses at the same time, then put in its place by one rename, so the file
// is always the old version or the whole new one, whoever else saves it at the same moment.
// A name that is a symbolic link is saved through: the file it leads to is replaced (its
// temporary file beside it) and the link stays. A file hard-linked under other names
// becomes a file of its own.
class Replacement {
  public:
    // Creates the temporary file (counted as an open): errors 3 or 5. The temporary file is
    // removed again unless Commit puts it in place, however the program ends.
    static Result<Replacement> Begin(std::string_view name, Site where = Site::current());

    // Unchecked, as File::Write: 101 when the bytes cannot be written.
    void Write(std::span<const std::uint8_t> bytes, Site where = Site::current());
    // Unchecked: forces the bytes out and closes the file (101, counted as a close), gives it
    // the old file's mode, owner and group, keeps the old file as NAME.bak with
    // Backup::Keep (a hard link, or a copy where the file system has no hard links, counted
    // as a link) and renames it over the old file (5 or 3, counted as a rename).
    void Commit(platform::Backup backup, Site where = Site::current());

  private:
    Replacement(platform::TemporaryFile temporary, File file, std::string target)
        : temporary_(std::move(temporary)), file_(std::move(file)), target_(std::move(target)) {}
    platform::TemporaryFile temporary_;
    File file_;
    std::string target_;  // the file replaced: the name, or the file its links lead to
};

// The save's check at start-up: whether Replacement could save name with backup. When it
// could not, a message on standard error names the directory (or the backup in the way),
// and the run-time error stop ends the program with the code the save would end with (3
// or 5), before anything is edited.
void RequireReplaceable(std::string_view name, platform::Backup backup,
                        Site where = Site::current());

// Renames a file, replacing the target, whose permissions the renamed file takes over: 0,
// or the DOS error number (5 when refused).
int Rename(std::string_view from, std::string_view to);
// Removes a file: 0 or the DOS error number.
int Erase(std::string_view name);

// The text screen, through the console's own output (CRT): in a window the controlling
// terminal when there is one, else standard error; headless always standard error.
// Lines end in "\n". Redirecting standard output does not catch it.
void ConsoleWrite(std::string_view text);

// Standard output (unchecked: a write that fails is error 101 at the caller's site).
void StdoutWrite(std::string_view bytes, Site where = Site::current());

// Waits ms milliseconds: ceil(ms * 70.086 / 1000) refreshes.
void Delay(unsigned ms);

}  // namespace dos
