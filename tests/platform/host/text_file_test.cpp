// Reading the key scripts and host.conf whole: regular files and pipes up to a limit, a
// byte-order mark left out, and neither devices nor directories.
#include "platform/host/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// Bytes of every value, in an order that shows a block read twice or left out.
std::string varied_bytes(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 % 251);
    return text;
}

void expect_read(const host::TextFile& file, const std::string& text) {
    EXPECT_FALSE(file.error) << *file.error;
    EXPECT_FALSE(file.missing);
    EXPECT_EQ(file.text.size(), text.size());
    EXPECT_TRUE(file.text == text);
}

void expect_refused(const host::TextFile& file, const std::string& part) {
    ASSERT_TRUE(file.error);
    EXPECT_NE(file.error->find(part), std::string::npos) << *file.error;
    EXPECT_FALSE(file.missing);
    EXPECT_TRUE(file.text.empty());
}

TEST(ReadTextFile, ReadsARegularFileWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"empty", ""},
        {"one line", "F1\n"},
        {"with NUL bytes", std::string("a\0b\0", 4)},
        {"more than one block", varied_bytes(200000)},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        test::write_text(dir / "keys.txt", text);
        expect_read(host::read_text_file((dir / "keys.txt").string(), host::kKeyScriptLimit), text);
    }
}

TEST(ReadTextFile, LeavesOutAByteOrderMarkAtTheStart) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::pair<std::string, std::string> cases[] = {
        {mark + "scale = 2\n", "scale = 2\n"},
        {mark, ""},
        {mark + mark + "x", mark + "x"},       // the second is the text's own
        {"x" + mark, "x" + mark},              // at the end
        {"a" + mark + "b", "a" + mark + "b"},  // in the middle
        {"\xEF\xBB"
         "x",
         "\xEF\xBB"
         "x"},  // part of one
        {"\xEF\xBB\xBE"
         "x",
         "\xEF\xBB\xBE"
         "x"},
    };
    for (const auto& [text, expected] : cases) {
        test::TempDir dir;
        test::write_text(dir / "host.conf", text);
        const auto file = host::read_text_file((dir / "host.conf").string(), host::kConfigLimit);
        EXPECT_FALSE(file.error);
        EXPECT_EQ(file.text, expected) << "from " << testing::PrintToString(text);
    }
}

TEST(ReadTextFile, AMissingFileIsMissing) {
    test::TempDir dir;
    test::write_text(dir / "file", "x");
    const std::pair<const char*, bool> cases[] = {
        {"none.txt", true},
        {"nodir/none.txt", true},
        {"file/none.txt", false},  // not a directory: an error, but nothing missing
    };
    for (auto [path, missing] : cases) {
        const auto file = host::read_text_file((dir / path).string(), host::kKeyScriptLimit);
        ASSERT_TRUE(file.error) << path;
        EXPECT_FALSE(file.error->empty()) << path;
        EXPECT_EQ(file.missing, missing) << path;
        EXPECT_TRUE(file.text.empty()) << path;
    }
}

TEST(ReadTextFile, RefusesADirectory) {
    test::TempDir dir;
    const auto file = host::read_text_file(dir.path().string(), host::kKeyScriptLimit);
    ASSERT_TRUE(file.error);
    EXPECT_EQ(*file.error, "it is a directory");
    EXPECT_FALSE(file.missing);
}

TEST(ReadTextFile, RefusesADevice) {
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        expect_refused(host::read_text_file(device, host::kKeyScriptLimit), "device");
    }
}

TEST(ReadTextFile, RefusesARegularFileOverTheLimit) {
    struct Case {
        std::size_t limit, size;
        const char* error;  // nullptr when it is read
    };
    const Case cases[] = {
        {std::size_t{1} << 20, (std::size_t{1} << 20) + 1, "it is larger than 1 MiB"},
        {std::size_t{1} << 20, std::size_t{1} << 20, nullptr},
        {std::size_t{64} << 20, (std::size_t{64} << 20) + 1, "it is larger than 64 MiB"},
        {100, 101, "it is larger than 100 bytes"},
        {100, 100, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        test::TempDir dir;
        const fs::path path = dir / "keys.txt";
        test::write_text(path, "");
        fs::resize_file(path, c.size);
        const auto file = host::read_text_file(path.string(), c.limit);
        if (c.error == nullptr) {
            expect_read(file, std::string(c.size, '\0'));
        } else {
            ASSERT_TRUE(file.error);
            EXPECT_EQ(*file.error, c.error);
            EXPECT_FALSE(file.missing);
            EXPECT_TRUE(file.text.empty());
        }
    }
}

// A named pipe with a writer of the test's own, as --keys <(...) gives one. The test holds a
// reader open besides the one read_text_file opens, so that the writer is there before the
// file is read and never writes into a pipe without a reader before that.
class NamedPipe {
  public:
    NamedPipe() : path_(dir_ / "keys") {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
        hold_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(hold_, 0);
        writer_ = ::open(path_.c_str(), O_WRONLY);
        EXPECT_GE(writer_, 0);
    }
    ~NamedPipe() {
        release();
        if (thread_.joinable()) {
            thread_.join();
        } else if (writer_ >= 0) {
            ::close(writer_);
        }
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const fs::path& path() const { return path_; }

    // Writes text, then closes the writer; with endless, writes it again and again until
    // there is no reader left.
    void write(std::string text, bool endless = false) {
        thread_ = std::thread([this, text = std::move(text), endless]() mutable {
            // A write without a reader fails with EPIPE instead of ending the tests.
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            do {
                std::string_view rest = text;
                while (!rest.empty()) {
                    const ssize_t n = ::write(writer_, rest.data(), rest.size());
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) {
                        endless = false;
                        break;
                    }
                    rest.remove_prefix(static_cast<std::size_t>(n));
                }
            } while (endless);
            ::close(writer_);
        });
    }

    // The test's reader goes: an endless writer ends.
    void release() {
        if (hold_ >= 0) ::close(hold_);
        hold_ = -1;
    }

  private:
    test::TempDir dir_;
    fs::path path_;
    int hold_ = -1;
    int writer_ = -1;
    std::thread thread_;
};

TEST(ReadTextFile, ReadsAPipeWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"keys", "F1\nEsc\n"},
        {"more than a pipe holds", varied_bytes(300000)},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "F1\n"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        NamedPipe pipe;
        pipe.write(text);
        const auto file = host::read_text_file(pipe.path().string(), host::kKeyScriptLimit);
        expect_read(file, text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
        EXPECT_TRUE(fs::is_fifo(pipe.path()));
    }
}

TEST(ReadTextFile, APipeWithoutAWriterIsEmpty) {
    test::TempDir dir;
    const fs::path path = dir / "keys";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::promise<host::TextFile> result;
    auto read = result.get_future();
    std::thread reader(
        [&] { result.set_value(host::read_text_file(path.string(), host::kKeyScriptLimit)); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the read waits for a writer";
        // A writer of the test's own, gone at once, ends the wait.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    reader.join();
    expect_read(read.get(), "");
}

TEST(ReadTextFile, RefusesAPipeOverTheLimit) {
    struct Case {
        const char* what;
        std::size_t limit;
        std::string text;
        bool endless;
        const char* error;  // nullptr when it is read
    };
    const Case cases[] = {
        {"one byte over", 1000, std::string(1001, 'k'), false, "it is larger than 1000 bytes"},
        {"just the limit", 1000, std::string(1000, 'k'), false, nullptr},
        {"over in a later block", std::size_t{1} << 20, varied_bytes((std::size_t{1} << 20) + 1),
         false, "it is larger than 1 MiB"},
        {"without end", std::size_t{1} << 20, varied_bytes(100000), true,
         "it is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NamedPipe pipe;
        pipe.write(c.text, c.endless);
        const auto file = host::read_text_file(pipe.path().string(), c.limit);
        if (c.error == nullptr) {
            expect_read(file, c.text);
        } else {
            ASSERT_TRUE(file.error);
            EXPECT_EQ(*file.error, c.error);
            EXPECT_FALSE(file.missing);
            EXPECT_TRUE(file.text.empty());
        }
    }
}

}  // namespace
