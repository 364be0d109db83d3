// The host's own files and streams under hostile or unlucky conditions: standard streams
// the program was started without, --trace, --record and --shot files that cannot be
// written, key scripts and host.conf that are pipes, devices or far too large, memory that
// runs out, and refused text quoted safely.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hardening.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// keyscan's script: A pressed and released, then Esc.
const std::string kKeyscanKeys = "3 down A\n+3 up A\n+3 down Esc\n";
// The game's first frame of play is at refresh 294: a few frames, then Esc.
const std::string kGameKeys = "300 down Right\n+20 up Right\n+5 down Esc\n";

// Gives run options that start the program with one standard descriptor closed and the rest at
// their defaults. On POSIX a newly opened file takes the lowest free descriptor, so a file opened
// with 1 missing could become descriptor 1 and collect whatever is printed.
test::RunOptions Closing(int stream) {
    test::RunOptions options;
    options.closed_streams = {stream};
    return options;
}

// ---- Standard streams the program was started without ----

TEST(ClosedStreams, NoFileOfTheProgramTakesTheirPlace) {
    {
        // keyscan's numbers cannot be written: 101, and none of them goes into the record.
        hardening::Stage stage("keyscan");
        const auto result =
            stage.run({"--record", "rec.keys"}, kKeyscanKeys, Closing(STDOUT_FILENO));
        EXPECT_EQ(result.exit_code, 101) << result.err;
        // A sample that strayed into the record would be a bare number such as "30". It has
        // neither the leading # nor a " down " or " up ", so it fails here.
        for (const std::string& line : test::lines(test::read_text(stage / "rec.keys"))) {
            EXPECT_TRUE(line.starts_with("#") || line.find(" down ") != std::string::npos ||
                        line.find(" up ") != std::string::npos)
                << line;
        }
    }
    {
        // The run-time error line of a truncated level goes nowhere, not into the level.
        hardening::Stage stage("leveledit");
        // The header promises three tiles but one tile record and the start record follow: 20
        // bytes, where the counts call for 8 + 6 * (3 + 0 + 1) = 32. The editor therefore runs out
        // of file while loading.
        const Bytes truncated = hardening::level_file(3, 0, {{0, 70, 25}}, {});
        test::write_bytes(stage / "level00.dat", truncated);
        const auto result = stage.run({"level00.dat"}, "5 down Esc\n", Closing(STDOUT_FILENO));
        EXPECT_EQ(result.exit_code, 100) << result.err;
        // Comparing every byte catches an error line written into the level as well as a save over
        // it.
        EXPECT_EQ(test::read_bytes(stage / "level00.dat"), truncated);
    }
    {
        // The banner on the text screen (standard error headless) goes nowhere, not into
        // the trace.
        hardening::Stage stage("zanto");
        const auto result =
            stage.run({"-S", "--trace", "game.trace"}, kGameKeys, Closing(STDERR_FILENO));
        // No error text is appended to this check, since the closed stream is the one it would
        // have come from.
        EXPECT_EQ(result.exit_code, 0);
        const std::string trace = test::read_text(stage / "game.trace");
        EXPECT_EQ(trace.find("Zanto"), std::string::npos) << trace;
        // Checking the start of each line catches any foreign text in the trace, not just the
        // banner's name.
        for (const std::string& line : test::lines(trace)) {
            EXPECT_TRUE(line.starts_with("retrace=")) << line;
        }
    }
    {
        // Without standard input the program runs as before.
        hardening::Stage stage("keyscan");
        const auto result = stage.run({}, kKeyscanKeys, Closing(STDIN_FILENO));
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_NE(result.out.find("30\r\n"), std::string::npos);
    }
}

// ---- Output files that cannot be written completely ----

struct Unwritable {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    std::string name;
    std::string program;
    std::vector<std::string> args;
    // May be empty when something else ends the run, as the frame limit does in one row.
    std::string keys;
    int exit_code;
    // The text expected after "<program>: " on standard error.
    std::string message;
    std::string missing = "";  // a data file taken away
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Unwritable& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableOutput : public ::testing::TestWithParam<Unwritable> {};

// /dev/full opens normally and fails each write with "no space left", so the error appears only
// once data is written out, not when the file is opened. The exit code comes from the row, because
// a program that already failed by itself keeps its own code, 255 in the last row.
TEST_P(UnwritableOutput, EndsWith101AndNamesTheFile) {
    const Unwritable& c = GetParam();
    hardening::Stage stage(c.program);
    // This has to come after the stage has copied the data files in and before the run.
    if (!c.missing.empty()) fs::remove(stage / c.missing);
    const auto result = stage.run(c.args, c.keys);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
    // The message is looked for within standard error because other text may stand beside it. It
    // is required even where the exit code reports a different failure.
    EXPECT_NE(result.err.find(c.program + ": " + c.message), std::string::npos) << result.err;
    EXPECT_EQ(hardening::report_in(result), "");
}

// Shot 300 falls inside play: kGameKeys presses Right at 300, releases it at 320 and presses Esc
// at 325. In the last row Esc would come only at 300 + 2 + 700 = 1002, which leaves the missing
// level time to end the game first.
const Unwritable kUnwritable[] = {
    {"Trace",
     "zanto",
     {"-S", "--trace", "/dev/full"},
     kGameKeys,
     101,
     "cannot write the trace file /dev/full completely"},
    {"Record",
     "keyscan",
     {"--record", "/dev/full"},
     kKeyscanKeys,
     101,
     "cannot write the record file /dev/full completely"},
    {"Shot",
     "zanto",
     {"-S", "--shot", "300:/dev/full"},
     kGameKeys,
     101,
     "cannot write shot 300 (/dev/full)"},
    // The frame limit's 124 becomes 101 too.
    {"TraceAtTheFrameLimit",
     "zanto",
     {"-S", "--frames", "400", "--trace", "/dev/full"},
     "",
     101,
     "cannot write the trace file /dev/full completely"},
    // The program's own error stands: F10 (with its switch) finds no second level.
    {"TraceOfAGameWithoutItsNextLevel",
     "zanto",
     {"-S", "-FEXNUPA4", "--trace", "/dev/full"},
     "300 down F10\n+2 up F10\n+700 down Esc\n",
     255,
     "cannot write the trace file /dev/full completely",
     "level01.dat"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutput, ::testing::ValuesIn(kUnwritable),
                         [](const auto& item) { return item.param.name; });

TEST(Shots, AFailedShotNeverRemovesWhatWasAtItsPath) {
    if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    hardening::Stage stage("zanto");
    // The node lives in the temporary directory, so a program that did delete its target would
    // remove this copy and not the system's device.
    const fs::path node = stage / "full";
    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);  // as /dev/full
    const auto result = stage.run({"-S", "--shot", "300:full"}, kGameKeys);
    EXPECT_EQ(result.exit_code, 101) << result.err;
    // This is false for a missing path and for a regular file, so it catches the node being
    // deleted as well as being replaced by a rename.
    EXPECT_TRUE(fs::is_character_file(node)) << "the device node is still there";
}

TEST(Shots, AShotReplacesARegularFileAllAtOnce) {
    hardening::Stage stage("zanto");
    test::write_text(stage / "shot.png", "an older picture");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022 and from the
    // 0600 of mkstemp, so a replacement that lost the old mode would show.
    fs::permissions(stage / "shot.png", fs::perms(0640));
    const auto result = stage.run({"-S", "--shot", "300:shot.png"}, kGameKeys);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const test::IndexedImage image = test::read_png(stage / "shot.png");
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(fs::status(stage / "shot.png").permissions(), fs::perms(0640));
    // A new picture prepared beside the old one must not leave its temporary file behind.
    EXPECT_EQ(test::temporary_files(stage.path()), std::vector<std::string>{});
}

TEST(Shots, AShotThatCannotBeWrittenIsRefusedAtStart) {
    hardening::Stage stage("zanto");
    const auto result = stage.run({"-S", "--shot", "300:no/such/dir/shot.png"}, kGameKeys);
    // 125 tells a refusal before play from the 101 of a write that failed later. The expected text
    // stops after the directory's name and colon, so the wording of the reason is left open.
    EXPECT_EQ(result.exit_code, 125) << result.err;
    EXPECT_NE(result.err.find("zanto: cannot write the shot no/such/dir/shot.png: no/such/dir: "),
              std::string::npos)
        << result.err;
}

// ---- Key scripts and host.conf ----

test::RunResult Keyscan(const std::vector<std::string>& args, test::RunOptions options = {}) {
    // The working directory is new for each call and replaces any cwd in the options, so callers
    // have to pass absolute paths.
    test::TempDir dir;
    options.cwd = dir.path();
    return test::run(test::program("keyscan"), args, options);
}

TEST(KeyScriptFiles, AreReadFromPipes) {
    test::RunOptions from_stdin;
    from_stdin.stdin_text = kKeyscanKeys;
    const auto piped = Keyscan({"--headless", "--keys", "/dev/stdin"}, from_stdin);
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    // 30 is the make code of A and 158 its break code, 30 + 128. They are adjacent where the last
    // sample of the held key meets the first after its release.
    EXPECT_NE(piped.out.find("30\r\n158\r\n"), std::string::npos) << piped.out;

    // The <(...) form needs bash, not plain sh; it hands the program a path to a pipe. The doubled
    // backslashes leave \n for the shell's printf to turn into line ends.
    const auto substituted =
        test::run("/bin/bash", {"-c", test::shell_quoted(test::program("keyscan")) +
                                          " --headless --keys <(printf '" + "3 down A\\n" +
                                          "+3 up A\\n+3 down Esc\\n')"});
    EXPECT_EQ(substituted.exit_code, 0) << substituted.err;
    EXPECT_NE(substituted.out.find("30\r\n158\r\n"), std::string::npos) << substituted.out;
}

TEST(KeyScriptFiles, DevicesDirectoriesAndHugeFilesAreRefused) {
    test::TempDir dir;
    fs::create_directory(dir / "a directory");
    {
        // Larger than 64 MiB without taking the room: a file with a hole.
        std::FILE* file = std::fopen((dir / "huge.keys").c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The size is 67108864 + 1 bytes, the smallest that is over the limit.
        ASSERT_EQ(ftruncate(fileno(file), (64 << 20) + 1), 0);
        std::fclose(file);
    }
    // /dev/zero never reaches an end, so it has to be refused for its kind and not after reading
    // it.
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "it is a device"},
        {(dir / "a directory").string(), "it is a directory"},
        {(dir / "huge.keys").string(), "it is larger than 64 MiB"},
    };
    for (const auto& [path, reason] : cases) {
        const auto result = Keyscan({"--headless", "--keys", path});
        EXPECT_EQ(result.exit_code, 125) << path;
        EXPECT_NE(result.err.find("keyscan: cannot read the key script " + path + ": " + reason),
                  std::string::npos)
            << result.err;
    }
}

// host.conf is read when a window opens: without a display the host reads it, then says
// there is no display.
struct ConfigCase {
    std::string name;
    // It must exit with 0, or the test stops before keyscan is started.
    std::string make;  // a shell command run in the config folder zanto/
    std::string message;
};

void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigFile : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFile, IsReadOrRefusedWithoutHanging) {
    const ConfigCase& c = GetParam();
    test::TempDir home;
    fs::create_directories(home / "zanto");
    test::RunOptions in_config;
    in_config.cwd = home / "zanto";
    ASSERT_EQ(test::run("/bin/sh", {"-c", c.make}, in_config).exit_code, 0) << c.make;
    test::RunOptions options;
    // XDG_CONFIG_HOME makes zanto/host.conf the file just made, and the empty display variables
    // keep a real desktop from being used.
    options.env = {{"XDG_CONFIG_HOME", home.path().string()},
                   {"DISPLAY", ""},
                   {"WAYLAND_DISPLAY", ""},
                   {"SDL_VIDEODRIVER", ""}};
    // Opening a FIFO for reading normally blocks until a writer appears, so the time limit turns a
    // hang into a failure.
    options.timeout_s = 20;
    const auto result = Keyscan({}, options);
    // Each row ends with 125, so only the message tells a refused file from one that was passed
    // over or accepted and followed by the missing display.
    EXPECT_EQ(result.exit_code, 125) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(hardening::report_in(result), "");
}

// 1048577 bytes is one more than 1 MiB. The octal bytes 357 273 277 are the UTF-8 byte order mark
// EF BB BF; reaching "no display" shows that the line after it was accepted.
const ConfigCase kConfigCases[] = {
    {"Device", "ln -s /dev/zero host.conf", "keyscan: cannot read the config file "},
    {"Directory", "mkdir host.conf", "it is a directory"},
    {"Huge", "head -c 1048577 /dev/zero | tr '\\0' '#' > host.conf", "it is larger than 1 MiB"},
    {"PipeWithoutWriter", "mkfifo host.conf", "keyscan: no display"},
    {"ByteOrderMark", "printf '\\357\\273\\277scale = 3\\n' > host.conf", "keyscan: no display"},
    {"Mistake", "printf 'scale = 30\\n' > host.conf", "host.conf:1: scale needs"},
};

INSTANTIATE_TEST_SUITE_P(Files, ConfigFile, ::testing::ValuesIn(kConfigCases),
                         [](const auto& item) { return item.param.name; });

// ---- Memory that runs out ----

TEST(OutOfMemory, EndsWith203NotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    test::TempDir dir;
    // 60 MB of comment lines: a script the host reads whole, in an address space of 48 MB.
    {
        std::FILE* file = std::fopen((dir / "big.keys").c_str(), "w");
        ASSERT_NE(file, nullptr);
        const std::string line(99, '#');
        // Each line is 99 characters and a line end, so the file has 60000000 bytes. That is below
        // the 67108864 at which a script is refused for its size, yet above the 50331648 bytes of
        // address space, so memory is what gives out.
        for (int i = 0; i < 600000; ++i) std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
    test::RunOptions options;
    options.address_space_limit = 48L << 20;
    const auto result = Keyscan({"--headless", "--keys", (dir / "big.keys").string()}, options);
    EXPECT_EQ(result.exit_code, 203) << result.out << result.err;
    EXPECT_TRUE(result.out.starts_with("Runtime error 203 at ")) << result.out;
    EXPECT_EQ(hardening::report_in(result), "");
#endif
}

// ---- What the messages quote ----

TEST(Messages, QuoteAShortPrintablePartOfWhatTheyRefuse) {
    struct Case {
        const char* what;
        std::string script;
        std::string message;
    };
    // The second script passes its length, 11, because a string built from the literal alone would
    // end at the NUL. In the first, 40 of the 10485760 letters are quoted before the dots.
    const Case cases[] = {
        {"a key name of 10 MB", "1 down " + std::string(10 << 20, 'K') + "\n",
         "keyscan: s.keys:1: unknown key \"" + std::string(40, 'K') + "...\"\n"},
        {"a NUL byte in a key name", std::string("1 down A\0B\n", 11),
         "keyscan: s.keys:1: unknown key \"A\\x00B\"\n"},
        {"a control character in a time", "1\x1b[2J down A\n",
         "keyscan: s.keys:1: bad time \"1\\x1B[2J\"\n"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::write_text(dir / "s.keys", c.script);
        test::RunOptions options;
        options.cwd = dir.path();
        const auto result =
            test::run(test::program("keyscan"), {"--headless", "--keys", "s.keys"}, options);
        EXPECT_EQ(result.exit_code, 125) << c.what;
        // Equality, not a search, proves that standard error holds this one line and no raw
        // control bytes. The relative script name keeps the temporary path out of it.
        EXPECT_EQ(result.err, c.message) << c.what;
    }
}

TEST(Messages, AByteOrderMarkStartsAKeyScriptUnseen) {
    test::TempDir dir;
    // If the mark were taken as text, it would be part of the first line's time, "3", and the
    // script would be refused.
    test::write_text(dir / "s.keys", "\xEF\xBB\xBF" + kKeyscanKeys);
    test::RunOptions options;
    options.cwd = dir.path();
    const auto result =
        test::run(test::program("keyscan"), {"--headless", "--keys", "s.keys"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("30\r\n158\r\n"), std::string::npos);
}

}  // namespace
