// The keyboard services end to end with scripted keys: the BIOS keys, the pending second
// code, the interrupt flag, Ctrl-Break and the type-ahead buffer.
#include <gtest/gtest.h>

#include "e2e.h"
#include "names.h"

namespace {

using Lines = std::vector<std::string>;

// One row of the table. The script goes into keys.txt, args follow the --keys option on the
// probe's command line, and the last two fields are what the run must give.
struct KeysCase {
    const char* what;
    // Each line is a refresh, down or up, and a key. A leading + counts from the line before: in
    // the Ctrl-F7 row the lines fall on refreshes 1 to 8, so F7, F6 and F9 go down at 2, 5 and 8,
    // which are the numbers in that row's reports.
    const char* script;
    // Commands in the order they run, some followed by a count or a refresh: "take", "3", "port"
    // takes three codes and then reads the port.
    Lines args;
    int exit_code;
    // A report is the command, the refresh it finished in and, for most commands, a value: "take 3
    // 66" is the code 66, a capital B, taken in refresh 3.
    Lines reports;
};

class ScriptedKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(ScriptedKeys, GiveTheProgramWhatThePcGives) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::write_text(dir / "keys.txt", c.script);
    Lines args{"--keys", "keys.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result = probe::run(dir, args);
    // Not fatal, so the reports are still compared after a wrong exit code. The probe's error text
    // goes into the message.
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what << "\n" << result.err;
    EXPECT_EQ(probe::reports(result), c.reports) << c.what;
}

// In the buffer row 17 letters go down in refresh 1 and the probe waits until 2. The first 15, Q
// to G, are kept, H and J are lost, and the sixteenth take has to wait for Esc at 30. A port value
// with 128 added is a release: 158 is A's code 30 let go. With interrupts disabled the flush finds
// an empty buffer, since A has not been delivered yet, so A survives it and comes after sti; with
// interrupts enabled the same flush drops what was typed.
INSTANTIATE_TEST_SUITE_P(
    All, ScriptedKeys,
    testing::Values(
        KeysCase{"letters with Shift and Ctrl",
                 "1 down A\n2 down Shift\n3 down B\n4 up Shift\n"
                 "5 down Ctrl\n6 down C\n",
                 {"take", "3"},
                 0,
                 {"take 1 97", "take 3 66", "take 6 3"}},
        KeysCase{"an arrow gives 0 and then its scan code at once, even after a flush",
                 "10 down Right\n",
                 {"take", "1", "flush", "waiting", "take", "1"},
                 0,
                 {"take 10 0", "waiting 10 1", "take 10 77"}},
        KeysCase{"Ctrl-F7, Alt-F6, Ctrl-F9",
                 "1 down Ctrl\n+1 down F7\n+1 up Ctrl\n+1 down Alt\n+1 down F6\n+1 up Alt\n"
                 "+1 down Ctrl\n+1 down F9\n",
                 {"take", "6"},
                 0,
                 {"take 2 0", "take 2 100", "take 5 0", "take 5 109", "take 8 0", "take 8 102"}},
        KeysCase{"a second down is a typematic repeat",
                 "1 down Space\n2 down Space\n3 down Space\n",
                 {"take", "3", "port"},
                 0,
                 {"take 1 32", "take 2 32", "take 3 32", "port 3 57"}},
        KeysCase{"WaitKeyPress consumes an arrow whole",
                 "4 down Left\n9 down Enter\n",
                 {"waitkey", "take", "1"},
                 0,
                 {"waitkey 4", "take 9 13"}},
        KeysCase{"WaitKeyPress leaves TakeKey's pending code",
                 "4 down Left\n9 down Enter\n",
                 {"take", "1", "waitkey", "take", "1"},
                 0,
                 {"take 4 0", "waitkey 9", "take 9 75"}},
        KeysCase{"keys wait while interrupts are disabled, the port does not",
                 "2 down A\n3 up A\n",
                 {"cli", "wait", "5", "port", "flush", "sti", "take", "1"},
                 0,
                 {"port 5 158", "take 5 97"}},
        KeysCase{"a BIOS key test enables interrupts while it runs",
                 "2 down A\n",
                 {"cli", "wait", "5", "waiting", "take", "1"},
                 0,
                 {"waiting 5 1", "take 5 97"}},
        KeysCase{"a flush with interrupts enabled drops typed keys",
                 "2 down A\n3 down B\n9 down C\n",
                 {"wait", "5", "flush", "take", "1"},
                 0,
                 {"take 9 99"}},
        KeysCase{"the buffer keeps 15 keys",
                 "1 down Q\n1 down W\n1 down E\n1 down R\n1 down T\n"
                 "1 down Y\n1 down U\n1 down I\n1 down O\n1 down P\n"
                 "1 down A\n1 down S\n1 down D\n1 down F\n1 down G\n"
                 "1 down H\n1 down J\n30 down Esc\n",
                 {"wait", "2", "take", "16"},
                 0,
                 {"take 2 113", "take 2 119", "take 2 101", "take 2 114", "take 2 116",
                  "take 2 121", "take 2 117", "take 2 105", "take 2 111", "take 2 112", "take 2 97",
                  "take 2 115", "take 2 100", "take 2 102", "take 2 103", "take 30 27"}},
        KeysCase{"Ctrl-Break ends TakeKey with 255 when checkBreak is set",
                 "5 down Ctrl\n6 down Pause\n",
                 {"break", "take", "1"},
                 255,
                 {}},
        KeysCase{"Ctrl-Break seen before the wait ends the next TakeKey",
                 "1 down Ctrl\n2 down Pause\n3 up Ctrl\n",
                 {"break", "wait", "5", "count", "take", "1"},
                 255,
                 {"count 5"}},
        KeysCase{"Ctrl-Break without checkBreak is the key 0, 0",
                 "5 down Ctrl\n6 down Pause\n",
                 {"take", "2", "port"},
                 0,
                 {"take 6 0", "take 6 0", "port 6 198"}},
        KeysCase{"Pause alone gives no key",
                 "5 down Pause\n6 up Pause\n8 down Z\n",
                 {"take", "1", "port"},
                 0,
                 {"take 8 122", "port 8 44"}},
        KeysCase{"KeyWaiting sees a key the refresh it arrives",
                 "3 down A\n",
                 {"waiting", "wait", "3", "waiting"},
                 0,
                 {"waiting 0 0", "waiting 3 1"}},
        KeysCase{"#NN names any make code",
                 "1 down #30\n2 down #57\n",
                 {"take", "2"},
                 0,
                 {"take 1 97", "take 2 32"}}),
    [](const auto& item) { return names::test_name(item.index, item.param.what); });

// No keys are scripted, so each test finds nothing. The first answers in refresh 0; the second
// would be in that same refresh and so answers in 1, and the third in 2. Without the wait, a
// program polling in a loop would spin inside one refresh.
TEST(KeyWaiting, ASecondEmptyTestInOneRefreshWaitsForTheNext) {
    test::TempDir dir;
    auto result = probe::run(dir, {"waiting", "waiting", "waiting", "count"});
    EXPECT_EQ(result.exit_code, 0);
    // The count is still 2 after the last test: the wait comes before a repeated test's answer,
    // not after it.
    EXPECT_EQ(probe::reports(result),
              (Lines{"waiting 0 0", "waiting 1 0", "waiting 2 0", "count 2"}));
}

}  // namespace
