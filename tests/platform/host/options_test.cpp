// Reading the host options off the command line.
#include "platform/host/options.h"

#include <gtest/gtest.h>

#include "names.h"

namespace {

using host::parse_host_options;

TEST(HostOptions, TakesOptionsAnywhereAndLeavesTheRest) {
    // The final true says that the program takes --trace. "level.dat" follows --headless, which
    // takes no value, so it stays with the program. Values may come as the next word or after an
    // equals sign.
    auto parsed =
        parse_host_options({"zanto", "-S", "--headless", "level.dat", "--frames", "50", "--keys",
                            "k.txt", "-T", "--shot", "3:a.png", "--shot=9:b.png", "--record=r.txt",
                            "--trace", "t.txt", "--scale", "3", "--fullscreen"},
                           true);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    const auto& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.frames, 50u);
    EXPECT_EQ(o.keys_file, "k.txt");
    EXPECT_EQ(o.record_file, "r.txt");
    EXPECT_EQ(o.trace_file, "t.txt");
    // Window options are kept as text pairs in the order given, without their dashes; --fullscreen
    // has no value and is stored as "on".
    EXPECT_EQ(o.window_settings, (std::vector<std::pair<std::string, std::string>>{
                                     {"scale", "3"}, {"fullscreen", "on"}}));
    // --shot may be repeated, and each use adds an entry. The count must hold before the entries
    // are indexed.
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_EQ(o.shots[0].refresh, 3u);
    EXPECT_EQ(o.shots[0].file, "a.png");
    EXPECT_EQ(o.shots[1].refresh, 9u);
    EXPECT_EQ(o.shots[1].file, "b.png");
    // The program's name stays first and the remaining words keep their order, so the program can
    // read this as its own argument list.
    EXPECT_EQ(o.program_args, (std::vector<std::string>{"zanto", "-S", "level.dat", "-T"}));
}

TEST(HostOptions, DoubleDashEndsThem) {
    // The first -- is dropped and ends the host's options. Whatever follows passes through
    // untouched, even --keys and a second --, which is why keys_file stays unset.
    auto parsed = parse_host_options({"leveledit", "--headless", "--", "--keys", "--", "x"}, false);
    ASSERT_FALSE(parsed.error);
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_FALSE(parsed.options.keys_file);
    EXPECT_EQ(parsed.options.program_args,
              (std::vector<std::string>{"leveledit", "--keys", "--", "x"}));
}

TEST(HostOptions, SingleDashWordsAndADashAreTheProgramsOwn) {
    auto parsed = parse_host_options({"zanto", "-", "-D", "-x"}, true);
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.options.program_args, (std::vector<std::string>{"zanto", "-", "-D", "-x"}));
    EXPECT_FALSE(parsed.options.frames);
}

TEST(HostOptions, ShotFileMayHoldAColon) {
    // The split is at the first colon only, giving refresh 0 and file "dir:a.png". Refresh 0 is a
    // valid number here.
    auto parsed = parse_host_options({"p", "--shot", "0:dir:a.png"}, false);
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.options.shots.at(0).refresh, 0u);
    EXPECT_EQ(parsed.options.shots.at(0).file, "dir:a.png");
}

struct Refusal {
    std::vector<std::string> argv;
    // Passed on as the second argument of parse_host_options; when false, --trace is refused even
    // with a value.
    bool takes_trace;
    const char* message;
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, SayWhy) {
    auto parsed = parse_host_options(GetParam().argv, GetParam().takes_trace);
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(*parsed.error, GetParam().message);
}

// A word starting with two dashes is not taken as a value, so "--keys --headless" reports a
// missing one. "-5" is taken, and then fails as a number, hence the different message. An empty
// value after the equals sign counts as missing, and an unknown option is reported without its
// "=3". The scale cases 0 and 17 lie just outside the accepted range of 1 to 16.
INSTANTIATE_TEST_SUITE_P(
    All, Refusals,
    testing::Values(
        Refusal{{"k", "--bogus"}, false, "unknown option --bogus"},
        Refusal{{"k", "--Headless"}, false, "unknown option --Headless"},
        Refusal{{"k", "--bogus=3"}, false, "unknown option --bogus"},
        Refusal{{"k", "--keys"}, false, "option --keys needs a value"},
        Refusal{{"k", "--keys="}, false, "option --keys needs a value"},
        Refusal{{"k", "--frames"}, false, "option --frames needs a value"},
        Refusal{{"k", "--keys", "--headless"}, false, "option --keys needs a value"},
        Refusal{{"k", "--trace", "t"}, false, "this program takes no --trace"},
        Refusal{{"k", "--headless=yes"}, false, "option --headless takes no value"},
        Refusal{{"k", "--frames", "x"}, false, "--frames needs a count of refreshes, not \"x\""},
        Refusal{{"k", "--frames", "-5"}, false, "--frames needs a count of refreshes, not \"-5\""},
        Refusal{{"k", "--frames", "99999999999"},
                false,
                "--frames needs a count of refreshes, not \"99999999999\""},
        Refusal{{"k", "--shot", "5"}, false, "--shot needs N:FILE, not \"5\""},
        Refusal{{"k", "--shot", "5:"}, false, "--shot needs N:FILE, not \"5:\""},
        Refusal{{"k", "--shot", ":a.png"}, false, "--shot needs N:FILE, not \":a.png\""},
        Refusal{{"k", "--shot", "x:a.png"}, false, "--shot needs N:FILE, not \"x:a.png\""},
        Refusal{
            {"k", "--scale", "0"}, false, "--scale needs a whole number from 1 to 16, not \"0\""},
        Refusal{{"k", "--scale", "17"},
                false,
                "--scale needs a whole number from 1 to 16, not \"17\""}),
    [](const auto& item) { return names::test_name(item.index, item.param.argv.back()); });

// The flag matches the one given to the parser, so the help offers --trace just where parsing
// accepts it.
TEST(HostOptions, HelpNamesTraceOnlyWhereTaken) {
    EXPECT_NE(host::host_options_help(true).find("--trace FILE"), std::string::npos);
    EXPECT_EQ(host::host_options_help(false).find("--trace"), std::string::npos);
}

}  // namespace
