// DOS error numbers, the run-time error line and the fault-injection counters.
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "names.h"
#include "platform/pc/dos_internal.h"
#include "platform/pc/faults.h"

namespace {

// The flag says whether the directory part of the path is absent. It separates the two meanings of
// ENOENT: 2 for a missing file and 3 for a missing directory.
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

// Several causes share one number: 3 for a path that cannot be followed, 4 for too many open
// files, 5 for a refusal and also for an input/output error.
INSTANTIATE_TEST_SUITE_P(All, ErrnoMapping,
                         testing::Values(ErrnoCase{ENOENT, false, 2}, ErrnoCase{ENOENT, true, 3},
                                         ErrnoCase{ENOTDIR, false, 3},
                                         ErrnoCase{ENAMETOOLONG, false, 3},
                                         ErrnoCase{ELOOP, false, 3}, ErrnoCase{EACCES, false, 5},
                                         ErrnoCase{EPERM, false, 5}, ErrnoCase{EISDIR, false, 5},
                                         ErrnoCase{EROFS, false, 5}, ErrnoCase{EMFILE, false, 4},
                                         ErrnoCase{ENFILE, false, 4}, ErrnoCase{EIO, false, 5}),
                         [](const auto& item) {
                             // ENOENT stands in the table twice, so the number alone would give
                             // the same test name twice; the index keeps them apart.
                             return names::test_name(item.index, std::to_string(item.param.error));
                         });

TEST(DirectoryMissing, LooksAtTheDirectoryPart) {
    // A bare name has no directory part, so nothing can be missing, whether or not the file
    // exists.
    EXPECT_FALSE(dos::detail::directory_missing("level00.dat"));
    EXPECT_FALSE(dos::detail::directory_missing("/tmp/no-such-file"));
    // Here the directory part is the root itself, which must not be mistaken for an empty and thus
    // missing directory.
    EXPECT_FALSE(dos::detail::directory_missing("/no-such-file"));
    EXPECT_TRUE(dos::detail::directory_missing("/no/such/dir/file"));
    // The directory part exists but is an ordinary file, and that counts as missing too.
    EXPECT_TRUE(dos::detail::directory_missing("/etc/passwd/file"));
}

// The line comes without a newline here, while the end-to-end tests expect one on standard output.
TEST(RuntimeErrorLine, HasNumberAndFourHexDigitsEach) {
    auto line = dos::detail::runtime_error_line(101, dos::Site::current());
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.)")))
        << line;
}

TEST(RuntimeErrorLine, OffsetIsTheLineOfTheSite) {
    // The site is taken once and used for both the expected text and the line, because a second
    // call to current() would give another source line.
    auto where = dos::Site::current();
    char offset[8];
    std::snprintf(offset, sizeof offset, "%04X.", static_cast<unsigned>(where.line()));
    auto line = dos::detail::runtime_error_line(2, where);
    EXPECT_EQ(line.substr(line.size() - 5), offset);
}

// Building the program in another directory must not change the reported location, so only the
// last part of the path counts. Names that differ in a single letter must still give different
// segments.
TEST(RuntimeErrorLine, SegmentDependsOnTheFileNameAlone) {
    using dos::detail::site_segment;
    EXPECT_EQ(site_segment("/work/a/game/level.cpp"), site_segment("level.cpp"));
    EXPECT_EQ(site_segment("build/x/level.cpp"), site_segment("other/level.cpp"));
    EXPECT_NE(site_segment("level.cpp"), site_segment("editor.cpp"));
    EXPECT_NE(site_segment("a.cpp"), site_segment("b.cpp"));
}

TEST(Faults, FailOnlyTheNamedCallAtItsCount) {
    struct Case {
        const char* setting;
        faults::Call call;
        // Its length is also the number of calls made. The entries after the true one check that
        // the fault strikes once and later calls succeed again.
        std::vector<bool> fails;  // of its first calls
        faults::Call other;       // never fails
    };
    const Case cases[] = {
        {"write:3", faults::Call::Write, {false, false, true, false, false}, faults::Call::Read},
        {"link:2", faults::Call::Link, {false, true, false, false}, faults::Call::Rename},
        {"link:4", faults::Call::Link, {false, false, false, true, false}, faults::Call::Open},
    };
    for (const auto& c : cases) {
        // configure returns an error text, or nothing when the setting is accepted. It also
        // restarts the counts: after link:2 has made four calls, link:4 must fail at its own
        // fourth call and not count on from there.
        ASSERT_FALSE(faults::configure(c.setting)) << c.setting;
        std::vector<bool> fails;
        for (std::size_t i = 0; i < c.fails.size(); ++i) {
            fails.push_back(faults::should_fail(c.call));
        }
        EXPECT_EQ(fails, c.fails) << c.setting;
        // Another kind has its own count. Three reads under write:3 would bring a failure at the
        // third if the kinds were counted together.
        EXPECT_FALSE(faults::should_fail(c.other)) << c.setting;
        EXPECT_FALSE(faults::should_fail(c.other)) << c.setting;
        EXPECT_FALSE(faults::should_fail(c.other)) << c.setting;
    }
}

TEST(Faults, EachCallHasItsName) {
    const std::pair<const char*, faults::Call> calls[] = {
        {"open", faults::Call::Open},     {"read", faults::Call::Read},
        {"write", faults::Call::Write},   {"close", faults::Call::Close},
        {"rename", faults::Call::Rename}, {"alloc", faults::Call::Alloc},
        {"link", faults::Call::Link}};
    for (auto [name, call] : calls) {
        // An accepted name proves little by itself. The next check shows that it is tied to the
        // right call, and the one after that the fault is spent after one use.
        ASSERT_FALSE(faults::configure((std::string(name) + ":1").c_str()));
        EXPECT_TRUE(faults::should_fail(call)) << name;
        EXPECT_FALSE(faults::should_fail(call)) << name;
    }
}

TEST(Faults, UnsetMeansNoFailure) {
    EXPECT_FALSE(faults::configure(nullptr));
    // A variable that is set but empty counts as unset and is no malformed setting.
    EXPECT_FALSE(faults::configure(""));
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(faults::should_fail(faults::Call::Open));
}

TEST(Faults, MalformedSettingIsRefused) {
    // refresh is a count to stop at (ZANTO_STOP), no call to fail.
    for (const char* bad : {"open", "open:", "open:0", "open:x", "seek:1", ":1", "open:1x",
                            "OPEN:1", "link:0", "refresh:1"}) {
        auto error = faults::configure(bad);
        ASSERT_TRUE(error) << bad;
        // The message has to name the variable, so that the user knows which setting to correct.
        EXPECT_NE(error->find("ZANTO_FAIL"), std::string::npos);
        // A refused setting must arm nothing: open:1x, for instance, must not be read as open:1.
        EXPECT_FALSE(faults::should_fail(faults::Call::Open));
    }
    // The setting is shared by the whole process, so it is cleared for the tests that follow.
    faults::configure(nullptr);
}

// The stops are only read here: a stop reached would stop the tests themselves.
class FaultStops : public testing::Test {
  protected:
    // The stop outlives the test that set it, and a later test that makes the named call would be
    // ended by it. TearDown runs even after a failed ASSERT, so the stop is cleared in that case
    // too.
    void TearDown() override { EXPECT_FALSE(faults::configure_stop(nullptr)); }
};

TEST_F(FaultStops, SettingsAreAccepted) {
    // The kinds known to the fault setting are accepted here as well, and so is refresh, which the
    // fault setting refuses.
    for (const char* setting : {"open:1", "read:3", "write:7", "close:2", "rename:1", "alloc:9",
                                "link:2", "refresh:5", "refresh:1", "refresh:123456"}) {
        EXPECT_FALSE(faults::configure_stop(setting)) << setting;
    }
    EXPECT_FALSE(faults::configure_stop(nullptr));
    EXPECT_FALSE(faults::configure_stop(""));
}

TEST_F(FaultStops, MalformedSettingIsRefused) {
    for (const char* bad : {"refresh", "refresh:", "refresh:0", "refresh:x", "seek:1", "open:x",
                            "open:0", ":5", "link:2x", "REFRESH:5", "retrace:5"}) {
        const auto error = faults::configure_stop(bad);
        ASSERT_TRUE(error) << bad;
        // Both settings have the same form, so the message must name this variable and not the
        // other one.
        EXPECT_NE(error->find("ZANTO_STOP"), std::string::npos) << *error;
        EXPECT_EQ(error->find("ZANTO_FAIL"), std::string::npos) << *error;
        // Inputs such as open:x do not contain the word, so the message itself has to mention
        // refresh.
        EXPECT_NE(error->find("refresh"), std::string::npos) << *error;
        std::string shown = "\"";  // the setting itself, in quotes
        shown.append(bad).push_back('"');
        EXPECT_NE(error->find(shown), std::string::npos) << *error;
    }
}

}  // namespace
