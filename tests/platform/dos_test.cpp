// DOS error numbers, the run-time error line and the fault-injection counters.
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "names.h"
#include "platform/dos_internal.h"
#include "platform/faults.h"

namespace {

// Checks three parts of the platform layer without running a program: the mapping from errno to
// DOS error numbers, the text of the run-time error line, and the counters that make a chosen call
// fail. The mapping is driven by a table of ErrnoCase rows, each giving an errno, whether the
// directory was missing, and the expected number. The fault counters live outside the tests and
// are shared by them, so each of those tests calls configure before it asks should_fail, and the
// last one clears the setting again.
struct ErrnoCase {
    int error;
    bool directory_missing;
    int dos_error;
};

class ErrnoMapping : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoMapping, GivesTheDosNumber) {
    const auto& c = GetParam();
    EXPECT_EQ(dos::detail::error_from_errno(c.error, c.directory_missing), c.dos_error)
        << "errno " << c.error;
}

// The flag is varied for ENOENT alone: a missing file gives 2, and a missing directory on the way
// to it gives 3. The other rows leave it false.
INSTANTIATE_TEST_SUITE_P(All, ErrnoMapping,
                         testing::Values(ErrnoCase{ENOENT, false, 2}, ErrnoCase{ENOENT, true, 3},
                                         ErrnoCase{ENOTDIR, false, 3},
                                         ErrnoCase{ENAMETOOLONG, false, 3},
                                         ErrnoCase{ELOOP, false, 3}, ErrnoCase{EACCES, false, 5},
                                         ErrnoCase{EPERM, false, 5}, ErrnoCase{EISDIR, false, 5},
                                         ErrnoCase{EROFS, false, 5}, ErrnoCase{EMFILE, false, 4},
                                         ErrnoCase{ENFILE, false, 4}, ErrnoCase{EIO, false, 5}),
                         [](const auto& info) {
                             // ENOENT appears twice, so the row index goes into the name along
                             // with the errno to keep the test names unique.
                             return names::test_name(info.index, std::to_string(info.param.error));
                         });

TEST(DirectoryMissing, LooksAtTheDirectoryPart) {
    // A bare name has no directory part that could be missing. The next two paths have directories
    // that exist, so only their files are absent.
    EXPECT_FALSE(dos::detail::directory_missing("level00.dat"));
    EXPECT_FALSE(dos::detail::directory_missing("/tmp/no-such-file"));
    EXPECT_FALSE(dos::detail::directory_missing("/no-such-file"));
    EXPECT_TRUE(dos::detail::directory_missing("/no/such/dir/file"));
    // Here the directory part exists but is a regular file, and that counts as missing too.
    EXPECT_TRUE(dos::detail::directory_missing("/etc/passwd/file"));
}

TEST(RuntimeErrorLine, HasNumberAndFourHexDigitsEach) {
    auto line = dos::detail::runtime_error_line(101, dos::Site::current());
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.)")))
        << line;
}

TEST(RuntimeErrorLine, OffsetIsTheLineOfTheSite) {
    // Taken once and used twice, so that the expected offset and the printed one come from the
    // same source line.
    auto where = dos::Site::current();
    char offset[8];
    std::snprintf(offset, sizeof offset, "%04X.", static_cast<unsigned>(where.line()));
    auto line = dos::detail::runtime_error_line(2, where);
    EXPECT_EQ(line.substr(line.size() - 5), offset);
}

TEST(RuntimeErrorLine, SegmentDependsOnTheFileNameAlone) {
    using dos::detail::site_segment;
    // Directories are ignored, so the same source file gives the same segment wherever it was
    // built.
    EXPECT_EQ(site_segment("/work/a/game/level.cpp"), site_segment("level.cpp"));
    EXPECT_EQ(site_segment("build/x/level.cpp"), site_segment("other/level.cpp"));
    EXPECT_NE(site_segment("level.cpp"), site_segment("editor.cpp"));
    EXPECT_NE(site_segment("a.cpp"), site_segment("b.cpp"));
}

TEST(Faults, FailOnlyTheNamedCallAtItsCount) {
    // A false result means the setting was accepted; a refusal returns a message.
    ASSERT_FALSE(faults::configure("write:3"));
    std::vector<bool> writes;
    for (int i = 0; i < 5; ++i) writes.push_back(faults::should_fail(faults::Call::Write));
    // The fault strikes once, at the third write, and the calls after it succeed again.
    EXPECT_EQ(writes, (std::vector<bool>{false, false, true, false, false}));
    // Three reads are tried because a counter that ignored the kind of call would fail within them
    // or have been used up already.
    EXPECT_FALSE(faults::should_fail(faults::Call::Read));
    EXPECT_FALSE(faults::should_fail(faults::Call::Read));
    EXPECT_FALSE(faults::should_fail(faults::Call::Read));
}

TEST(Faults, EachCallHasItsName) {
    const std::pair<const char*, faults::Call> calls[] = {
        {"open", faults::Call::Open},     {"read", faults::Call::Read},
        {"write", faults::Call::Write},   {"close", faults::Call::Close},
        {"rename", faults::Call::Rename}, {"alloc", faults::Call::Alloc}};
    for (auto [name, call] : calls) {
        // Each configure replaces the setting before it and starts a new count, so the first call
        // of the new kind fails and the second does not.
        ASSERT_FALSE(faults::configure((std::string(name) + ":1").c_str()));
        EXPECT_TRUE(faults::should_fail(call)) << name;
        EXPECT_FALSE(faults::should_fail(call)) << name;
    }
}

TEST(Faults, UnsetMeansNoFailure) {
    EXPECT_FALSE(faults::configure(nullptr));
    EXPECT_FALSE(faults::configure(""));
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(faults::should_fail(faults::Call::Open));
}

TEST(Faults, MalformedSettingIsRefused) {
    // In turn: no count, an empty count, zero, a word for the count, an unknown call, no call,
    // characters after the count, and capitals.
    for (const char* bad :
         {"open", "open:", "open:0", "open:x", "seek:1", ":1", "open:1x", "OPEN:1"}) {
        auto error = faults::configure(bad);
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->find("ZANTO_FAIL"), std::string::npos);
        // A refused setting arms nothing, not even for the entries that name open correctly.
        EXPECT_FALSE(faults::should_fail(faults::Call::Open));
    }
    // Clears the shared setting so that nothing carries over into a test that runs later in the
    // same process.
    faults::configure(nullptr);
}

}  // namespace
