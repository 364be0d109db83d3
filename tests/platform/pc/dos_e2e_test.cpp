// DOS files end to end: open errors, the run-time error stop, fault injection per call,
// read-only data files for an unprivileged user, and a write beyond the file-size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <tuple>

#include "e2e.h"
#include "names.h"

namespace {

using Lines = std::vector<std::string>;

// The pattern includes the closing newline and is used with regex_match, which must cover the
// whole string. Standard output may therefore hold this one line and nothing else. The first group
// is the error number.
const std::regex kRuntimeLine(R"(Runtime error (\d+) at [0-9A-F]{4}:[0-9A-F]{4}\.\n)");

// The args are a small script for the probe program, a row of commands each followed by its
// operands. The reports are the lines it must give back, in order; a command such as close leaves
// none.
struct OpenCase {
    const char* what;
    Lines args;
    Lines reports;
};

class OpenErrors : public testing::TestWithParam<OpenCase> {};

// Each case starts from a fresh directory with a four-byte data.dat and an empty sub, so a case
// may rename or erase freely. The exit code is 0 even for a failed open, because the command open
// reports the error number and goes on, whereas openx in the later tests stops the program.
TEST_P(OpenErrors, AreTheDosNumbers) {
    test::TempDir dir;
    test::write_text(dir / "data.dat", "abcd");
    std::filesystem::create_directory(dir / "sub");
    auto result = probe::run(dir, GetParam().args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(probe::reports(result), GetParam().reports) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    All, OpenErrors,
    testing::Values(
        OpenCase{
            "an existing file", {"open", "data.dat", "ro", "read", "4"}, {"open 0", "read abcd"}},
        OpenCase{"for writing too", {"open", "data.dat", "rw", "size"}, {"open 0", "size 4"}},
        OpenCase{"a missing file", {"open", "none.dat", "ro"}, {"open 2"}},
        OpenCase{"a missing directory", {"open", "nodir/a.dat", "rw"}, {"open 3"}},
        OpenCase{"a file used as a directory", {"open", "data.dat/a.dat", "ro"}, {"open 3"}},
        OpenCase{"a directory for reading", {"open", "sub", "ro"}, {"open 5"}},
        OpenCase{"a directory for writing", {"open", "sub", "rw"}, {"open 5"}},
        OpenCase{"rename onto a missing directory", {"rename", "data.dat", "no/x"}, {"rename 3"}},
        OpenCase{"rename a missing file", {"rename", "none.dat", "x"}, {"rename 2"}},
        OpenCase{"rename replaces",
                 {"rename", "data.dat", "new.dat", "open", "new.dat", "ro"},
                 {"rename 0", "open 0"}},
        OpenCase{"erase", {"erase", "data.dat", "erase", "data.dat"}, {"erase 0", "erase 2"}},
        OpenCase{"a name in another case",
                 {"open", "DATA.DAT", "ro", "read", "4"},
                 {"open 0", "read abcd"}},
        OpenCase{"a directory in another case", {"open", "SUB/../Data.Dat", "ro"}, {"open 3"}},
        OpenCase{"create in another case rewrites the file",
                 {"create", "Data.DAT", "write", "xy", "close", "open", "data.dat", "ro", "size"},
                 {"open 0", "size 2"}},
        OpenCase{"rename and erase in another case",
                 {"rename", "DATA.dat", "NEW.DAT", "open", "NEW.DAT", "ro", "erase", "new.dat"},
                 {"rename 0", "open 0", "erase 0"}}),
    [](const auto& item) { return names::test_name(item.index, item.param.what); });

TEST(Files, ANamedPipeIsRefusedWithoutWaiting) {
    test::TempDir dir;
    // Opening a pipe for reading normally blocks until somebody opens the other end, and nobody
    // does here. A plain blocking open would hang the test rather than fail it, so the refusal
    // with 5 has to come without waiting.
    ASSERT_EQ(mkfifo((dir / "pipe.dat").c_str(), 0666), 0);
    auto result = probe::run(dir, {"open", "pipe.dat", "ro", "open", "pipe.dat", "rw"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(probe::reports(result), (Lines{"open 5", "open 5"}));
}

TEST(Files, TwoNamesDifferingInCaseAreNotGuessedBetween) {
    test::TempDir dir;
    test::write_text(dir / "a.dat", "1");
    test::write_text(dir / "A.DAT", "2");
    // a.Dat matches neither file exactly and both when case is ignored, so the answer is 2, file
    // not found. A.DAT is an exact match and opens despite its neighbour; the content 2 shows that
    // it is the right one. The test needs a file system that tells the two names apart.
    auto result = probe::run(dir, {"open", "a.Dat", "ro", "open", "A.DAT", "ro", "read", "1"});
    EXPECT_EQ(probe::reports(result), (Lines{"open 2", "open 0", "read 2"}));
}

TEST(RuntimeError, UncheckedOpenStopsWithTheLineOnStandardOutput) {
    test::TempDir dir;
    // The second count must never run: openx ends the program, so only count 0 is reported. The
    // exit code is the number of the error.
    auto first = probe::run(dir, {"count", "openx", "none.dat", "ro", "count"});
    EXPECT_EQ(first.exit_code, 2);
    std::smatch match;
    // The reports do not travel on standard output. The whole of it has to match the error line
    // although count 0 was reported in the same run.
    ASSERT_TRUE(std::regex_match(first.out, match, kRuntimeLine)) << first.out;
    EXPECT_EQ(match[1], "2");
    EXPECT_EQ(probe::reports(first), (Lines{"count 0"}));
    // One call site, one location, run after run.
    auto second = probe::run(dir, {"wait", "3", "openx", "none.dat", "rw"});
    EXPECT_EQ(second.exit_code, 2);
    EXPECT_EQ(second.out, first.out);
    auto third = probe::run(dir, {"openx", "no/none.dat", "rw"});
    EXPECT_EQ(third.exit_code, 3);
    // The error numbers differ, 2 in the first run and 3 in this one, so only the part from " at "
    // onwards can be compared.
    EXPECT_EQ(third.out.substr(third.out.find(" at ")), first.out.substr(first.out.find(" at ")));
}

TEST(RuntimeError, DifferentSitesHaveDifferentLocations) {
    test::TempDir dir;
    auto open = probe::run(dir, {"openx", "none.dat", "ro"});
    // The file has just been created and is empty, so the read stops with 100 at its own place in
    // the program. The two locations must differ for the line to tell which call failed.
    auto read = probe::run(dir, {"create", "e.dat", "read", "1"});
    EXPECT_EQ(read.exit_code, 100);
    ASSERT_TRUE(std::regex_match(read.out, kRuntimeLine)) << read.out;
    EXPECT_NE(open.out.substr(open.out.find(" at ")), read.out.substr(read.out.find(" at ")));
}

TEST(RuntimeError, ShortReadIs100) {
    test::TempDir dir;
    test::write_text(dir / "data.dat", "abc");
    // The first read leaves one byte of three. The second asks for two and stops the program; the
    // single byte it could have had is not reported.
    auto result = probe::run(dir, {"openx", "data.dat", "ro", "read", "2", "read", "2"});
    EXPECT_EQ(result.exit_code, 100);
    EXPECT_EQ(probe::reports(result), (Lines{"read ab"}));
    EXPECT_TRUE(std::regex_match(result.out, kRuntimeLine));
}

TEST(RuntimeError, ReadSomeReturnsTheCountAtTheEnd) {
    test::TempDir dir;
    test::write_text(dir / "data.dat", "abc");
    // Unlike read, readsome takes a short result as normal: it gives 3, then 0 at the end of the
    // file, and the program ends with exit code 0.
    auto result = probe::run(dir, {"openx", "data.dat", "ro", "readsome", "10", "readsome", "10"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(probe::reports(result), (Lines{"readsome 3", "readsome 0"}));
}

TEST(RuntimeError, AClosedFileIsNotClosedTwice) {
    test::TempDir dir;
    // The second close meets a file that is no longer open and stops with 103, so closing is no
    // silent no-op.
    auto result = probe::run(dir, {"create", "a.dat", "close", "close"});
    EXPECT_EQ(result.exit_code, 103);
    EXPECT_TRUE(std::regex_match(result.out, kRuntimeLine));
}

TEST(Files, CreateWriteCloseGivesTheBytes) {
    test::TempDir dir;
    auto result = probe::run(dir, {"create", "out.dat", "write", "hello", "write", "!", "close"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(test::read_text(dir / "out.dat"), "hello!");
}

// Reads in pieces of every size, across the blocks a read-only file is read ahead in,
// after seeks and up to the end, give the file's bytes in order, opened either way.
struct PiecesCase {
    // This goes into the test name as it stands, without names::test_name, so it must be made of
    // letters, digits or underscores and be unique in the list.
    const char* what;
    Lines steps;  // read N, readsome N or seek N, in turn
};

class ReadPieces : public testing::TestWithParam<std::tuple<PiecesCase, const char*>> {};

// The test keeps its own model of the file position beside the script it builds. It walks the
// steps in pairs, adds them to args and works out from content what each read must report.
TEST_P(ReadPieces, GiveTheFileInOrder) {
    const auto& [c, access] = GetParam();
    std::string content;
    // Since 7 and 26 have no common factor, each run of 26 bytes holds every letter once, and i /
    // 26 shifts the next run by one letter. Byte 0 is 'a', byte 1 is 'h' and byte 26 is 'b', so
    // data taken from a wrong offset nearby does not look right by chance. The pattern repeats
    // only after 676 bytes.
    for (int i = 0; i < 10000; ++i) content += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    test::TempDir dir;
    test::write_text(dir / "data.dat", content);

    Lines args = {"openx", "data.dat", access}, expected;
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.steps.size(); i += 2) {
        const std::string& step = c.steps[i];
        const std::size_t n = std::stoul(c.steps[i + 1]);
        args.insert(args.end(), {step, c.steps[i + 1]});
        // A seek sets the position outright and leaves no report.
        if (step == "seek") {
            at = n;
            continue;
        }
        // substr throws if its start lies beyond the end, hence the min; at the end itself it
        // gives an empty string, and it cuts n to what is left. After seek 9995, readsome 10 gets
        // 5 bytes and the next one 0.
        const std::string piece = content.substr(std::min(at, content.size()), n);
        at += piece.size();
        // read reports the bytes, readsome only their number. A read step must not reach past the
        // end: the program would stop with 100 while this model expects a shortened piece.
        expected.push_back(step == "read" ? "read " + piece
                                          : "readsome " + std::to_string(piece.size()));
    }
    auto result = probe::run(dir, args);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(probe::reports(result), expected);
}

// Each list of steps runs once read-only and once for writing too, fourteen tests in all. The
// lengths are chosen around offset 4096: from 4090 the first six bytes end exactly there and the
// next six start there, and the records reach 8 + 6 + 6 + 4000 = 4020 before the last 200 cross
// it.
INSTANTIATE_TEST_SUITE_P(
    All, ReadPieces,
    testing::Combine(
        testing::Values(
            PiecesCase{"SixBytesAcrossABlock", {"seek", "4090", "read", "6", "read", "6"}},
            PiecesCase{"RecordsFromTheStart",
                       {"read", "8", "read", "6", "read", "6", "read", "4000", "read", "200"}},
            PiecesCase{"SeekBackAfterReading", {"read", "10", "seek", "3", "read", "4"}},
            PiecesCase{"SeekForwardPastWhatWasRead",
                       {"read", "2", "seek", "5000", "read", "6", "seek", "1", "read", "1"}},
            PiecesCase{"LargeThenSmall", {"read", "5000", "read", "6", "read", "4990"}},
            PiecesCase{"SomeUpToTheEnd",
                       {"read", "6", "seek", "9995", "readsome", "10", "readsome", "10"}},
            PiecesCase{"SomeLargerThanTheFile", {"read", "1", "readsome", "20000"}}),
        testing::Values("ro", "rw")),
    [](const auto& item) {
        // The access mode is part of the name because each list of steps occurs twice, as in
        // LargeThenSmall_ro and LargeThenSmall_rw.
        return std::string(std::get<0>(item.param).what) + "_" + std::get<1>(item.param);
    });

TEST(RuntimeError, ShortReadAfterReadingAheadIs100) {
    test::TempDir dir;
    test::write_text(dir / "data.dat", "abcdefgh");
    // Of eight bytes, two are left for the second read. Bytes read ahead must not hide the
    // shortage: the program stops there with 100 and never reaches the last read.
    auto result =
        probe::run(dir, {"openx", "data.dat", "ro", "read", "6", "read", "6", "read", "1"});
    EXPECT_EQ(result.exit_code, 100);
    EXPECT_EQ(probe::reports(result), (Lines{"read abcdef"}));
    EXPECT_TRUE(std::regex_match(result.out, kRuntimeLine)) << result.out;
}

// --- Fault injection: ZANTO_FAIL=CALL:N fails the N-th call of its kind ---

struct FaultCase {
    const char* setting;
    Lines args;
    // Zero means that the program runs to its end. Any other value is both the exit code and the
    // number in the error line.
    int exit_code;
    Lines reports;
};

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, FailTheNamedCall) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::write_text(dir / "data.dat", "abcdef");
    test::RunOptions options;
    options.env["ZANTO_FAIL"] = c.setting;
    auto result = probe::run(dir, c.args, options);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.setting << "\n" << result.err;
    EXPECT_EQ(probe::reports(result), c.reports) << c.setting;
    // A stop must print exactly the error line with the same number as the exit code; a run that
    // ends normally must leave standard output empty.
    if (c.exit_code != 0) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(result.out, match, kRuntimeLine)) << result.out;
        EXPECT_EQ(match[1], std::to_string(c.exit_code));
    } else {
        EXPECT_EQ(result.out, "");
    }
}

// Calls are counted per kind. Creating a file counts as an open, and a write to standard output as
// a write. A failed readsome gives 0 and does not move the position: the next one still finds 4 of
// the 6 bytes. With alloc:3 and only two allocations the fault is never reached and the run is
// normal. Settings such as open:1 occur more than once, so the index goes into the test name too.
INSTANTIATE_TEST_SUITE_P(
    All, Faults,
    testing::Values(
        FaultCase{"open:1",
                  {"open", "data.dat", "ro", "open", "data.dat", "ro"},
                  0,
                  {"open 5", "open 0"}},
        FaultCase{"open:2",
                  {"open", "data.dat", "ro", "open", "data.dat", "ro"},
                  0,
                  {"open 0", "open 5"}},
        FaultCase{"open:1", {"create", "new.dat"}, 5, {}},
        FaultCase{
            "read:2", {"openx", "data.dat", "ro", "read", "2", "read", "2"}, 100, {"read ab"}},
        FaultCase{"read:1",
                  {"openx", "data.dat", "ro", "readsome", "4", "readsome", "4"},
                  0,
                  {"readsome 0", "readsome 4"}},
        FaultCase{"write:1", {"create", "o.dat", "write", "x"}, 101, {}},
        FaultCase{"write:2", {"create", "o.dat", "write", "x", "write", "y"}, 101, {}},
        FaultCase{"write:1", {"stdout", "x"}, 101, {}},
        FaultCase{"close:1", {"create", "o.dat", "close"}, 101, {}},
        FaultCase{"close:2", {"create", "o.dat", "close", "create", "p.dat", "close"}, 101, {}},
        FaultCase{"rename:1",
                  {"rename", "data.dat", "x.dat", "rename", "data.dat", "x.dat"},
                  0,
                  {"rename 5", "rename 0"}},
        FaultCase{"alloc:1", {"alloc", "16"}, 203, {}},
        FaultCase{"alloc:2", {"alloc", "16", "alloc", "16"}, 203, {"alloc ok"}},
        FaultCase{"alloc:3", {"alloc", "16", "alloc", "16"}, 0, {"alloc ok", "alloc ok"}}),
    [](const auto& item) { return names::test_name(item.index, item.param.setting); });

TEST(Faults, InjectedWriteLeavesTheEarlierBytes) {
    test::TempDir dir;
    test::RunOptions options;
    options.env["ZANTO_FAIL"] = "write:2";
    // The script never closes the file. The first three bytes must have reached it by the time the
    // second write fails and the program stops.
    auto result = probe::run(dir, {"create", "o.dat", "write", "abc", "write", "def"}, options);
    EXPECT_EQ(result.exit_code, 101);
    EXPECT_EQ(test::read_text(dir / "o.dat"), "abc");
}

TEST(Heap, ExhaustedHeapIs203) {
    test::TempDir dir;
    test::RunOptions options;
    // Under AddressSanitizer a refused allocation must come back empty, as malloc's does.
    options.env["ASAN_OPTIONS"] = "allocator_may_return_null=1";
    // The size is 2 to the power of 64 minus 1, the largest a 64-bit size can hold, so the request
    // is refused on a machine with any amount of memory.
    auto result = probe::run(dir, {"alloc", "18446744073709551615"}, options);
    EXPECT_EQ(result.exit_code, 203);
    EXPECT_TRUE(std::regex_match(result.out, kRuntimeLine)) << result.out;
}

// --- Data files the program only reads ---

TEST(ReadOnly, DataFileOpensForAnUnprivilegedUser) {
    test::TempDir dir;
    test::write_text(dir / "data.dat", "wxyz");
    // Nobody, the owner included, has write permission from here on.
    std::filesystem::permissions(dir / "data.dat", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
    test::RunOptions options;
    // Permission bits do not hold back root. If the tests run as root, opening for writing would
    // succeed without this and the last check would fail.
    options.unprivileged = true;
    auto reading = probe::run(dir, {"open", "data.dat", "ro", "read", "4"}, options);
    EXPECT_EQ(reading.exit_code, 0) << reading.err;
    EXPECT_EQ(probe::reports(reading), (Lines{"open 0", "read wxyz"}));
    // The same file opened for writing too must give 5. A program that opened its read-only data
    // this way would fail for such a user.
    auto writing = probe::run(dir, {"open", "data.dat", "rw"}, options);
    EXPECT_EQ(probe::reports(writing), (Lines{"open 5"}));
}

// --- Standard output that cannot take more ---

TEST(FileSizeLimit, WriteBeyondItIsError101) {
    test::TempDir dir;
    test::RunOptions options;
    options.cwd = dir.path();
    // The limit is in bytes. A write past it raises SIGXFSZ, which ends a process by default, so
    // the exit code 101 can only come about if the program does not let that signal kill it.
    options.file_size_limit = 100;
    auto probe_path = test::program("platform-probe").string();
    // The shell is there for the redirection into a real file, since the limit does not apply to a
    // pipe. exec replaces the shell with the probe, so the limit and the exit code are the probe's
    // own. The two texts have 10 and 100 characters, 110 together, so the second write fits only
    // in part.
    auto result =
        test::run("/bin/sh",
                  {"-c", "exec '" + probe_path +
                             "' --headless stdout 0123456789 stdout "
                             "0123456789012345678901234567890123456789012345678901234567890123"
                             "456789012345678901234567890123456789 > out.txt"},
                  options);
    EXPECT_EQ(result.exit_code, 101);
    // What fitted stays in the file, which is filled right up to the limit.
    EXPECT_EQ(std::filesystem::file_size(dir / "out.txt"), 100u);
}

}  // namespace
