// Reading a key script or host.conf.
#include "platform/host/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A limit that is a whole multiple of 1048576 is named in MiB, so 2097152 gives "2 MiB"; others,
// such as 1500000, are given in bytes so that the shift rounds nothing away.
std::string size_text(std::size_t limit) {
    return limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                  : std::to_string(limit) + " bytes";
}

}  // namespace

// A file of exactly limit bytes is accepted. On failure the text comes back empty and error says
// why; missing is set only when the open finds no such path.
TextFile read_text_file(const std::string& path, std::size_t limit) {
    TextFile file;
    // Without O_NONBLOCK a named pipe would hold the open until some writer came; one that
    // has none reads as empty.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.missing = errno == ENOENT;
        file.error = std::strerror(errno);
        return file;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        file.error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        file.error = "it is a directory";
    } else if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        file.error = "it is a device, not a file";
    } else if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > limit) {
        // Once open, reads must block again, or a pipe whose writer is slow would fail with EAGAIN
        // instead of waiting.
        file.error = "it is larger than " + size_text(limit);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        file.error = std::strerror(errno);
    }
    std::array<char, 65536> block;
    // An error from the checks above skips the loop but still reaches the close.
    while (!file.error) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) file.error = std::strerror(errno);
        if (n <= 0) break;
        // The size test above can't cover pipes or a file that grows while being read, so the
        // total is checked before each append.
        if (file.text.size() + static_cast<std::size_t>(n) > limit) {
            file.error = "it is larger than " + size_text(limit);
            break;
        }
        file.text.append(block.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (file.error) {
        // A read may fail midway, so the part already gathered is dropped.
        file.text.clear();
    } else if (file.text.starts_with(kByteOrderMark)) {
        // The mark's three bytes have already counted towards the limit.
        file.text.erase(0, kByteOrderMark.size());
    }
    return file;
}

}  // namespace host
