// Virtual time headless: WaitRetrace, Delay, the port's sampling, key waits that jump to
// the next scripted event, and the two ends with 124.
#include <gtest/gtest.h>

#include "e2e.h"
#include "names.h"

namespace {

using Lines = std::vector<std::string>;

struct DelayCase {
    unsigned ms;
    // A started refresh counts as a whole one: 14 ms is 0.98 refreshes and lasts 1, 15 ms is 1.05
    // and lasts 2.
    int refreshes;  // ceil(ms * 70.086 / 1000)
};

// The fixture adds nothing of its own; TEST_P and the instantiation below need a class that
// carries the parameter type.
class Delay : public testing::TestWithParam<DelayCase> {};

TEST_P(Delay, LastsTheCeilingOfItsRefreshes) {
    test::TempDir dir;
    // The delay starts from count 2, so the expected count is a sum: 100 ms is 7.01 refreshes,
    // rounded up to 8, and the report is 10.
    auto result = probe::run(dir, {"wait", "2", "delay", std::to_string(GetParam().ms), "count"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(probe::reports(result), (Lines{"count " + std::to_string(2 + GetParam().refreshes)}))
        << GetParam().ms << " ms";
}

// The 100 and 1000 ms cases would come out one short, 7 and 70, if the rate were taken as a plain
// 70. At 2000 ms the total is 141, not twice 71, because rounding happens once per delay.
INSTANTIATE_TEST_SUITE_P(All, Delay,
                         testing::Values(DelayCase{0, 0}, DelayCase{1, 1}, DelayCase{14, 1},
                                         DelayCase{15, 2}, DelayCase{100, 8}, DelayCase{1000, 71},
                                         DelayCase{2000, 141}, DelayCase{10000, 701}),
                         [](const auto& item) {
                             // The index keeps names unique, and test_name leaves only characters
                             // that GoogleTest accepts: the 100 ms case becomes 4_100ms.
                             return names::test_name(item.index,
                                                     std::to_string(item.param.ms) + "ms");
                         });

TEST(WaitRetrace, MovesToTheNextCount) {
    test::TempDir dir;
    auto result = probe::run(dir, {"count", "wait", "1", "count", "wait", "68", "count"});
    EXPECT_EQ(probe::reports(result), (Lines{"count 0", "count 1", "count 69"}));
}

// The first read at a refresh samples it in place, and a further read moves the count on by one.
// Three reads therefore end at 2, the wait leads to 3, and the next read samples 3 without another
// step.
TEST(ReadScanPort, TakesOneSamplePerRefresh) {
    test::TempDir dir;
    auto result = probe::run(dir, {"port", "port", "port", "wait", "1", "port", "port"});
    EXPECT_EQ(probe::reports(result),
              (Lines{"port 0 156", "port 1 156", "port 2 156", "port 3 156", "port 4 156"}));
}

// Left goes down and up within refresh 2, and the port shows only the release, 75 + 128 = 203. The
// press is never seen there.
TEST(ReadScanPort, SeesOnlyTheLatestByteOfARefresh) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "2 down Left\n+0 up Left\n4 down Right\n");
    auto result = probe::run(dir, {"--keys", "keys.txt", "wait", "2", "port", "wait", "2", "port"});
    EXPECT_EQ(probe::reports(result), (Lines{"port 2 203", "port 4 77"}));
}

// The release at 5000 gives take no key, so the wait goes on to the press at 90000, and the count
// ends there too. 120 is the character x.
TEST(KeyWait, JumpsToTheNextScriptedEvent) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "5000 up X\n90000 down X\n");
    auto result = probe::run(dir, {"--keys", "keys.txt", "take", "1", "count"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(probe::reports(result), (Lines{"take 90000 120", "count 90000"}));
}

// The first take gets a (97) at refresh 5. The second passes the release at 7, which brings no
// key, and ends there because no event is left to jump to.
TEST(KeyWait, Ends124WhenTheScriptHasNoneLeft) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "5 down A\n7 up A\n");
    auto result = probe::run(dir, {"--keys", "keys.txt", "take", "2"});
    EXPECT_EQ(result.exit_code, 124);
    EXPECT_EQ(probe::reports(result), (Lines{"take 5 97"}));
    EXPECT_EQ(
        probe::messages(result),
        (Lines{"platform-probe: the key script has no more keys, and the program waits for one "
               "(refresh 7)"}));
}

TEST(KeyWait, Ends124WithoutAScript) {
    test::TempDir dir;
    auto result = probe::run(dir, {"waitkey"});
    EXPECT_EQ(result.exit_code, 124);
    EXPECT_EQ(probe::messages(result).size(), 1u);
}

TEST(FrameLimit, Ends124WhenTheCountReachesIt) {
    test::TempDir dir;
    // The limit is a count the program never gets to run at: it still reports 9, but the wait that
    // reaches 10 does not return, so the second count is missing.
    auto result = probe::run(dir, {"--frames", "10", "wait", "9", "count", "wait", "1", "count"});
    EXPECT_EQ(result.exit_code, 124);
    EXPECT_EQ(probe::reports(result), (Lines{"count 9"}));
}

TEST(FrameLimit, AppliesToKeyWaitsAndDelays) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "500 down A\n");
    EXPECT_EQ(probe::run(dir, {"--keys", "keys.txt", "--frames", "100", "take", "1"}).exit_code,
              124);
    // 5000 ms would last 351 refreshes, so the limit has to cut in partway through a single call.
    EXPECT_EQ(probe::run(dir, {"--frames", "100", "delay", "5000"}).exit_code, 124);
}

// The count stands at the limit from the start, so not even the first command reports. The release
// due at refresh 1 is not recorded either.
TEST(FrameLimit, ZeroEndsBeforeTheProgramRuns) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "0 down A\n1 up A\n");
    auto result =
        probe::run(dir, {"--frames", "0", "--keys", "keys.txt", "--record", "r.txt", "count"});
    EXPECT_EQ(result.exit_code, 124);
    EXPECT_TRUE(probe::reports(result).empty());
    // The keys of refresh 0 come before the limit, as at every refresh.
    EXPECT_EQ(test::lines(test::read_text(dir / "r.txt")).back(), "0 down A");
}

TEST(FrameLimit, DefaultsToAMillionHeadless) {
    test::TempDir dir;
    auto result = probe::run(dir, {"wait", "999999", "count", "wait", "1", "count"});
    EXPECT_EQ(result.exit_code, 124);
    EXPECT_EQ(probe::reports(result), (Lines{"count 999999"}));
}

// Key and limit fall on the same refresh. If the limit were checked before the keys were
// delivered, the recording would end without this press.
TEST(FrameLimit, KeysDueAtTheLimitAreDeliveredFirst) {
    test::TempDir dir;
    test::write_text(dir / "keys.txt", "10 down A\n");
    auto result = probe::run(
        dir, {"--keys", "keys.txt", "--record", "r.txt", "--frames", "10", "wait", "20"});
    EXPECT_EQ(result.exit_code, 124);
    EXPECT_EQ(test::lines(test::read_text(dir / "r.txt")).back(), "10 down A");
}

}  // namespace
