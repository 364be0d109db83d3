// The host end to end: --help, refusals, the program's arguments, --trace, --record and
// the program's end.
#include <gtest/gtest.h>

#include "e2e.h"
#include "names.h"

namespace {

using Lines = std::vector<std::string>;

// --- --help ---

TEST(Help, PrintsUsageAndHostOptionsAndExitsZero) {
    auto result = test::run(test::program("keyscan"), {"--help"});
    EXPECT_EQ(result.exit_code, 0);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the usage line.
    EXPECT_EQ(result.out.rfind("Usage: keyscan [host options]\n", 0), 0u) << result.out;
    for (const char* option : {"--headless", "--keys FILE", "--record FILE", "--shot N:FILE",
                               "--frames N", "--scale N", "--fullscreen", "--help"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
    // keyscan takes no --trace, so its help must not offer it; the next test checks the opposite
    // for a program that does.
    EXPECT_EQ(result.out.find("--trace"), std::string::npos);
    EXPECT_NE(result.out.find("until Esc is pressed"), std::string::npos);
    EXPECT_EQ(result.err, "");
}

TEST(Help, NamesTraceForAProgramThatTakesIt) {
    auto result = test::run(test::program("platform-probe"), {"--help"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.out.find("--trace FILE"), std::string::npos);
}

TEST(Help, WinsOverTheProgramsArguments) {
    test::TempDir dir;
    // --help comes last, after a command that would end with code 7, and still wins: the exit code
    // is 0.
    auto result = probe::run(dir, {"halt", "7", "--help"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out.rfind("Usage: platform-probe", 0), 0u);
}

// --- Refusals: message "<name>: ..." on standard error and exit code 125 ---

struct Refusal {
    // Names the case in the test's name and in failure messages; it takes no part in the check
    // itself.
    const char* what;
    Lines args;
    // Compared with the beginning of the message only, so the rest of its wording may change.
    const char* message_start;
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, Exit125WithAMessage) {
    test::TempDir dir;
    test::write_text(dir / "bad.txt", "1 down A\n2 dwn A\n");
    auto args = GetParam().args;
    // Added at the end, so in the missing value case --headless follows --frames directly and must
    // not be taken as its count.
    args.push_back("--headless");
    test::RunOptions options;
    options.cwd = dir.path();
    auto result = test::run(test::program("keyscan"), args, options);
    EXPECT_EQ(result.exit_code, 125) << GetParam().what;
    EXPECT_EQ(result.out, "") << GetParam().what;
    EXPECT_EQ(result.err.rfind(GetParam().message_start, 0), 0u) << result.err;
    // One line and no more: the program is refused before it prints anything of its own.
    EXPECT_EQ(test::lines(result.err).size(), 1u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    All, Refusals,
    testing::Values(
        Refusal{"unknown option", {"--bogus"}, "keyscan: unknown option --bogus"},
        Refusal{"missing value", {"--frames"}, "keyscan: option --frames needs a value"},
        Refusal{"bad number", {"--frames", "ten"}, "keyscan: --frames needs a count"},
        Refusal{"option not taken", {"--trace", "t.txt"}, "keyscan: this program takes no --trace"},
        Refusal{"bad shot", {"--shot", "x.png"}, "keyscan: --shot needs N:FILE"},
        Refusal{"missing script",
                {"--keys", "none.txt"},
                "keyscan: cannot read the key script none.txt"},
        Refusal{"script is a directory", {"--keys", "."}, "keyscan: cannot read the key script ."},
        Refusal{"bad script",
                {"--keys", "bad.txt"},
                "keyscan: bad.txt:2: unknown word \"dwn\" (expected down or up)"},
        Refusal{"record file in a missing directory",
                {"--record", "no/dir/r.txt"},
                "keyscan: cannot write the record file no/dir/r.txt"}),
    [](const auto& item) { return names::test_name(item.index, item.param.what); });

TEST(Refusals, MalformedFaultSetting) {
    test::TempDir dir;
    test::RunOptions options;
    // Names a call but gives no count, which the fault setting requires.
    options.env["ZANTO_FAIL"] = "write";
    auto result = probe::run(dir, {"count"}, options);
    EXPECT_EQ(result.exit_code, 125);
    EXPECT_EQ(result.err.rfind("platform-probe: ZANTO_FAIL must be CALL:N", 0), 0u) << result.err;
}

TEST(Refusals, BadScriptNamesFileAndLine) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "# keys\n10 down Esc\n5 up Esc\n");
    auto result = probe::run(dir, {"--keys", "keys.txt", "count"});
    EXPECT_EQ(result.exit_code, 125);
    EXPECT_EQ(result.err,
              "platform-probe: keys.txt:3: time 5 runs backwards (the previous event is at 10)\n");
    // The count command was given and left no report, so the program never began its work.
    EXPECT_TRUE(probe::reports(result).empty());
}

TEST(Refusals, WindowOptionsAreAcceptedHeadless) {
    test::TempDir dir;
    // Without a window these options have nothing to act on, yet they are still parsed and
    // removed, and the probe sees just its own command.
    auto result = probe::run(dir, {"--scale", "3", "--fullscreen", "count"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(probe::reports(result), (Lines{"count 0"}));
}

TEST(Refusals, NoDisplayWithoutHeadless) {
    test::TempDir dir;
    test::RunOptions options;
    options.cwd = dir.path();
    // The variables are emptied so that the test fails to find a display even when it runs on a
    // desktop. It calls test::run directly because probe::run would add --headless.
    options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    auto result = test::run(test::program("keyscan"), {}, options);
    EXPECT_EQ(result.exit_code, 125);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("keyscan: no display", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("--headless"), std::string::npos);
}

// --- The program's own arguments ---

TEST(Arguments, HostOptionsAreRemovedWherEverTheyStand) {
    test::TempDir dir;
    auto result =
        probe::run(dir, {"params", "--frames", "9", "-S", "level00.dat", "--shot=1:a.png"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The 9 goes together with --frames, and --shot=1:a.png goes as one piece. Three arguments are
    // left, in their original order.
    EXPECT_EQ(probe::reports(result),
              (Lines{"params 3", "param params", "param -S", "param level00.dat"}));
}

TEST(Arguments, DoubleDashEndsHostOptions) {
    test::TempDir dir;
    auto result = probe::run(dir, {"params", "--", "--frames", "--bogus"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The double dash itself is removed too. What follows it reaches the program even where it
    // looks like a host option or an unknown one.
    EXPECT_EQ(probe::reports(result),
              (Lines{"params 3", "param params", "param --frames", "param --bogus"}));
}

// --- The program's end ---

TEST(End, HaltGivesItsExitCode) {
    test::TempDir dir;
    // 0 and 255 are the two ends of what a process can return. The count command after halt must
    // leave no report.
    for (int code : {0, 1, 7, 255}) {
        auto result = probe::run(dir, {"halt", std::to_string(code), "count"});
        EXPECT_EQ(result.exit_code, code);
        EXPECT_TRUE(probe::reports(result).empty());
    }
}

TEST(End, ExitProcedureRunsOnceHoweverTheProgramStops) {
    test::TempDir dir;
    struct Case {
        Lines args;
        int exit_code;
    };
    // Three ways to stop: halt with a code, running out of commands, and a run-time error from
    // opening a missing file. The exit procedure's 9 replaces the code in each case, so halt 3
    // also ends with 9.
    for (const Case& c : {Case{{"exitproc", "halt", "3"}, 9}, Case{{"exitproc"}, 9},
                          Case{{"exitproc", "openx", "none.dat", "ro"}, 9}}) {
        auto result = probe::run(dir, c.args);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.args.back();
        // A single line also means that no run-time error line was printed in the third case.
        EXPECT_EQ(probe::reports(result), (Lines{"exit procedure"})) << c.args.back();
    }
}

TEST(End, ConsoleGoesToStandardErrorHeadless) {
    test::TempDir dir;
    auto result = probe::run(dir, {"count", "stdout", "hello"});
    // The probe's reports go to standard error, which leaves standard output to what the program
    // writes there itself.
    EXPECT_EQ(result.err, "count 0\n");
    EXPECT_EQ(result.out, "hello");
}

// --- --trace ---

TEST(Trace, IsCompleteWhenTheFrameLimitEndsTheProgram) {
    test::TempDir dir;
    // The limit of 2 falls inside the second wait. The lines traced before it must be in the file,
    // and "three" is never reached.
    auto result = probe::run(dir, {"--trace", "t.txt", "--frames", "2", "trace", "one", "wait", "1",
                                   "trace", "two", "wait", "5", "trace", "three"});
    EXPECT_EQ(result.exit_code, 124);
    EXPECT_EQ(test::read_text(dir / "t.txt"), "one\ntwo\n");
}

TEST(Trace, IsCompleteAfterARuntimeErrorStop) {
    test::TempDir dir;
    auto result = probe::run(
        dir, {"--trace", "t.txt", "trace", "before", "openx", "none.dat", "ro", "trace", "after"});
    // Opening a missing file ends the program with the DOS number for it, 2, as its exit code.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(test::read_text(dir / "t.txt"), "before\n");
}

TEST(Trace, NothingIsWrittenWithoutTheOption) {
    test::TempDir dir;
    auto result = probe::run(dir, {"trace", "x"});
    EXPECT_EQ(result.exit_code, 0);
    // The temporary directory starts empty, so a single entry would mean that a file was written
    // without being asked for.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator{}),
              0);
}

// --- --record played back by --keys ---

TEST(Record, PlaysBackToTheSameRun) {
    test::TempDir dir;
    // A time with a plus counts from the event before it: 3, +0, +2 and +0 stand for 3, 3, 5 and
    // 5.
    test::write_text(dir / "keys.txt",
                     "3 down Shift\n+0 down A\n+2 up A\n+0 up Shift\n8 down Right\n+1 up Right\n"
                     "20 down Pause\n25 down Ctrl\n+0 down Pause\n+1 up Ctrl\n30 down Esc\n");
    Lines args{"port", "take", "1",    "port", "take", "2", "take",
               "1",    "port", "take", "1",    "take", "1"};
    // Puts the host options of each run in front of the same list of probe commands, so the two
    // runs differ only in where their keys come from.
    auto with = [&](Lines extra) {
        extra.insert(extra.end(), args.begin(), args.end());
        return extra;
    };
    auto first = probe::run(dir, with({"--keys", "keys.txt", "--record", "rec.txt"}));
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // Right arrives as two values, 0 and then 77, so it takes two of the take steps. A with Shift
    // held gives 65, the capital letter.
    EXPECT_EQ(probe::reports(first),
              (Lines{"port 0 156", "take 3 65", "port 3 30", "take 8 0", "take 8 77", "take 25 0",
                     "port 25 198", "take 25 0", "take 30 27"}));
    // The record holds absolute times in place of the relative ones, and events at the same time
    // keep their order.
    EXPECT_EQ(test::read_text(dir / "rec.txt"),
              "# keys received by platform-probe, for --keys\n"
              "3 down Shift\n3 down A\n5 up A\n5 up Shift\n8 down Right\n9 up Right\n"
              "20 down Pause\n25 down Ctrl\n25 down Pause\n26 up Ctrl\n30 down Esc\n");
    auto second = probe::run(dir, with({"--keys", "rec.txt"}));
    EXPECT_EQ(second.exit_code, 0);
    // The whole of standard error is compared, so each report has to come at the same time and
    // with the same value as in the first run.
    EXPECT_EQ(second.err, first.err);
}

TEST(Record, KeysOfRefreshZeroComeFirst) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "0 down Tab\n");
    auto result = probe::run(dir, {"--keys", "keys.txt", "--record", "r.txt", "port", "take", "1"});
    // The port already shows the key at time 0, before the first take, so events for refresh 0 are
    // delivered before the program's first command.
    EXPECT_EQ(probe::reports(result), (Lines{"port 0 15", "take 0 9"}));
    EXPECT_EQ(test::read_text(dir / "r.txt"),
              "# keys received by platform-probe, for --keys\n0 down Tab\n");
}

}  // namespace
