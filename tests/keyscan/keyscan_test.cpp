// keyscan headless: the samples of port 0x60 on standard output, until Esc.
#include <gtest/gtest.h>

#include <regex>

#include "support.h"

namespace {

// Puts --headless before the caller's arguments and runs in dir, so that relative names such as
// keys.txt and rec.txt refer to files there. A cwd already set in the options is overwritten.
test::RunResult keyscan(const test::TempDir& dir, std::vector<std::string> args,
                        test::RunOptions options = {}) {
    options.cwd = dir.path();
    args.insert(args.begin(), "--headless");
    return test::run(test::program("keyscan"), args, options);
}

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

TEST(Keyscan, PrintsEachSampleUntilEscIsPressed) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "5 down A\n10 up A\n15 down Esc\n16 up Esc\n");
    auto result = keyscan(dir, {"--keys", "keys.txt"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // One sample per refresh: the Enter release that started it, A's make and break codes,
    // then Esc's make code; Esc's release comes after the end and writes nothing.
    EXPECT_EQ(result.out,
              repeated("156\r\n", 5) + repeated("30\r\n", 5) + repeated("158\r\n", 5) + "1\r\n");
    EXPECT_EQ(result.err, "");
}

// One event per refresh shows each code once. Right gives 77 and then 77 + 128 = 205. Pause sends
// a whole sequence at once, so only its last byte, 197, is sampled; with Ctrl held that byte is
// 198.
TEST(Keyscan, ShowsExtendedKeysAsTheirPlainCounterparts) {
    test::TempDir dir;
    test::write_text(
        dir / "keys.txt",
        "1 down Right\n2 up Right\n3 down Pause\n4 down Ctrl\n5 down Pause\n6 down Esc\n");
    auto result = keyscan(dir, {"--keys", "keys.txt"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(test::lines(result.out),
              (std::vector<std::string>{"156", "77", "205", "197", "29", "198", "1"}));
}

TEST(Keyscan, EndsAtTheFrameLimitWith124) {
    test::TempDir dir;
    auto result = keyscan(dir, {"--frames", "20"});
    EXPECT_EQ(result.exit_code, 124);
    // With no key script the port keeps the Enter release, so 20 refreshes give 20 equal lines.
    EXPECT_EQ(result.out, repeated("156\r\n", 20));
}

TEST(Keyscan, TakesNoArgumentsButIgnoresThem) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "2 down Esc\n");
    auto result = keyscan(dir, {"extra", "--keys", "keys.txt"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "156\r\n156\r\n1\r\n");
}

TEST(Keyscan, RecordPlaysBackToTheSameOutput) {
    test::TempDir dir;
    test::write_text(
        dir / "keys.txt",
        "3 down Shift\n+0 down Z\n+0 up Z\n+4 up Shift\n+1 down #86\n+2 up #86\n+3 down Esc\n");
    auto first = keyscan(dir, {"--keys", "keys.txt", "--record", "rec.txt"});
    ASSERT_EQ(first.exit_code, 0);
    auto second = keyscan(dir, {"--keys", "rec.txt"});
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.out, first.out);
    // The relative times add up to 3, 3, 3, 7, 8, 10 and 13, so samples 0 to 13 make 14 lines. The
    // count guards against two runs that agree only because both stopped early.
    EXPECT_EQ(test::lines(first.out).size(), 14u);
}

TEST(Keyscan, OutputBeyondTheFileSizeLimitIsError101) {
    test::TempDir dir;
    test::RunOptions options;
    options.cwd = dir.path();
    options.file_size_limit = 1000;
    auto command = "exec " + test::shell_quoted(test::program("keyscan")) + " --headless > out.txt";
    auto result = test::run("/bin/sh", {"-c", command}, options);
    EXPECT_EQ(result.exit_code, 101);
    // Each line takes 5 bytes, so exactly 200 lines fit in 1000 bytes and the next write fails. No
    // key ends this run.
    EXPECT_EQ(std::filesystem::file_size(dir / "out.txt"), 1000u);
    EXPECT_EQ(test::read_text(dir / "out.txt").substr(0, 10), "156\r\n156\r\n");
}

TEST(Keyscan, OutputToAClosedPipeIsError101) {
    test::TempDir dir;
    test::RunOptions options;
    options.cwd = dir.path();
    // head leaves after 10 bytes, which breaks the pipe. PIPESTATUS, which needs bash, gives
    // keyscan's own exit code where $? would give that of head.
    auto command = test::shell_quoted(test::program("keyscan")) +
                   " --headless | head -c 10 > /dev/null; echo \"keyscan=${PIPESTATUS[0]}\"";
    auto result = test::run("/bin/bash", {"-c", command}, options);
    EXPECT_EQ(result.out, "keyscan=101\n");
}

TEST(Keyscan, InjectedWriteFailureStopsWithTheRuntimeLine) {
    test::TempDir dir;
    test::RunOptions options;
    // The third write fails, so two samples come out before the error line. Its address may vary,
    // so the pattern accepts any hexadecimal digits.
    options.env["ZANTO_FAIL"] = "write:3";
    auto result = keyscan(dir, {}, options);
    EXPECT_EQ(result.exit_code, 101);
    EXPECT_TRUE(std::regex_match(
        result.out, std::regex("156\r\n156\r\nRuntime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
        << result.out;
}

}  // namespace
