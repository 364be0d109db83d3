// Key names and the key-script format.
#include "platform/host/keyscript.h"

#include <gtest/gtest.h>

#include "names.h"
#include "platform/pc/scan_codes.h"

namespace {

using host::KeyEvent;
using host::parse_key_script;

// The name is also the text printed on a failure and, together with the case's index, the source
// of the test's label.
struct NameCase {
    const char* name;
    int key;
};

class KeyNames : public testing::TestWithParam<NameCase> {};

// Comparing the result with a plain int also fails when the name is refused, so no separate check
// for a missing key is needed.
TEST_P(KeyNames, NameTheMakeCode) {
    EXPECT_EQ(host::key_from_name(GetParam().name), GetParam().key) << GetParam().name;
}

// Letter case is ignored: "Esc", "esc" and "ESC" all give 1. A bare digit names the key that types
// it, while # introduces the key number itself, so "1" gives 2 but "#1" gives 1. The number is
// read as decimal even with a leading zero: "#054" is 54, not octal 44.
INSTANTIATE_TEST_SUITE_P(
    All, KeyNames,
    testing::Values(NameCase{"Esc", 1}, NameCase{"esc", 1}, NameCase{"ESC", 1}, NameCase{"Tab", 15},
                    NameCase{"Enter", 28}, NameCase{"Space", 57}, NameCase{"Backspace", 14},
                    NameCase{"Left", 75}, NameCase{"Right", 77}, NameCase{"Up", 72},
                    NameCase{"Down", 80}, NameCase{"Ctrl", 29}, NameCase{"Alt", 56},
                    NameCase{"Shift", 42}, NameCase{"Delete", 83}, NameCase{"Insert", 82},
                    NameCase{"Home", 71}, NameCase{"End", 79}, NameCase{"PageUp", 73},
                    NameCase{"pagedown", 81}, NameCase{"Pause", scan::kPause}, NameCase{"F1", 59},
                    NameCase{"f7", 65}, NameCase{"F10", 68}, NameCase{"F11", 87},
                    NameCase{"F12", 88}, NameCase{"A", 30}, NameCase{"a", 30}, NameCase{"Q", 16},
                    NameCase{"M", 50}, NameCase{"Z", 44}, NameCase{"1", 2}, NameCase{"9", 10},
                    NameCase{"0", 11}, NameCase{"#30", 30}, NameCase{"#1", 1},
                    NameCase{"#127", 127}, NameCase{"#054", 54}),
    [](const auto& item) { return names::test_name(item.index, item.param.name); });

// These sit just outside what is accepted: F names run from F1 to F12 without a leading zero,
// numbers from #1 to #127. The whole name must match, so "F1a" and "#3x" are refused rather than
// read as F1 and #3.
TEST(KeyNames, RefusesUnknownNames) {
    for (const char* name : {"", "Foo", "F0", "F13", "F01", "#0", "#128", "#", "#x", "AA", "Escape",
                             "-", "Ctrl-A", "F1a", "#3x"}) {
        EXPECT_FALSE(host::key_from_name(name)) << name;
    }
}

TEST(KeyNames, EveryKeyHasANameThatReadsBack) {
    // The loop covers the same range that the # form accepts, so a key without a name of its own
    // must come back as # and its number.
    for (int key = 1; key <= 127; ++key) {
        EXPECT_EQ(host::key_from_name(host::key_name(key)), key) << host::key_name(key);
    }
    EXPECT_EQ(host::key_name(scan::kPause), "Pause");
    EXPECT_EQ(host::key_name(30), "A");
    EXPECT_EQ(host::key_name(88), "F12");
    EXPECT_EQ(host::key_name(11), "0");
    EXPECT_EQ(host::key_name(54), "#54");
}

TEST(KeyScript, ReadsAbsoluteAndRelativeTimes) {
    // A + time counts from the event before it, so "+3" after 5 gives 8 and "+0" after 20 gives 20
    // again. Repeating an absolute time is also allowed, as only going backwards is an error. In
    // "#42" the # belongs to a key name; it starts a comment only at the head of a line.
    auto script = parse_key_script(
        "# a comment\n"
        "\n"
        "5 down A\n"
        "+3 up a\n"
        "  20   DOWN   esc  \r\n"
        "+0 up Esc\n"
        "20 down #42\n",
        "keys.txt");
    ASSERT_FALSE(script.error) << *script.error;
    // This has to stop the test on a mismatch, because the loop below indexes the events by the
    // expected count.
    ASSERT_EQ(script.events.size(), 5u);
    const std::vector<std::tuple<std::uint32_t, bool, int>> expected{
        {5, true, 30}, {8, false, 30}, {20, true, 1}, {20, false, 1}, {20, true, 42}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script.events[i].when, std::get<0>(expected[i])) << i;
        EXPECT_EQ(script.events[i].down, std::get<1>(expected[i])) << i;
        EXPECT_EQ(script.events[i].key, std::get<2>(expected[i])) << i;
    }
}

TEST(KeyScript, FirstRelativeTimeCountsFromZero) {
    // With no earlier event the base is 0. The text also lacks a final newline, and its last line
    // must still count.
    auto script = parse_key_script("+7 down Space", "k");
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].when, 7u);
}

TEST(KeyScript, EmptyScriptHasNoEvents) {
    auto script = parse_key_script("", "k");
    EXPECT_FALSE(script.error);
    EXPECT_TRUE(script.events.empty());
}

struct BadScript {
    const char* text;
    const char* message;  // the whole error
};

class BadScripts : public testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, NameFileAndLine) {
    auto script = parse_key_script(GetParam().text, "dir/keys.txt");
    ASSERT_TRUE(script.error) << GetParam().text;
    EXPECT_EQ(*script.error, GetParam().message);
    EXPECT_TRUE(script.events.empty());
}

// 4294967295 is the largest 32-bit time, so it is accepted and the "+1" after it is refused
// instead of wrapping to 0. 99999999999 does not fit at all and is a bad time.
INSTANTIATE_TEST_SUITE_P(
    All, BadScripts,
    testing::Values(
        BadScript{"5 down Foo\n", "dir/keys.txt:1: unknown key \"Foo\""},
        BadScript{"# c\n5 down A\n3 up A\n",
                  "dir/keys.txt:3: time 3 runs backwards (the previous event is at 5)"},
        BadScript{"1 press A\n", "dir/keys.txt:1: unknown word \"press\" (expected down or up)"},
        BadScript{"\n\nx down A\n", "dir/keys.txt:3: bad time \"x\""},
        BadScript{"-1 down A\n", "dir/keys.txt:1: bad time \"-1\""},
        BadScript{"+ down A\n", "dir/keys.txt:1: bad time \"+\""},
        BadScript{"99999999999 down A\n", "dir/keys.txt:1: bad time \"99999999999\""},
        BadScript{"4294967295 down A\n+1 up A\n", "dir/keys.txt:2: time \"+1\" is too large"},
        BadScript{"1 down A # note\n", "dir/keys.txt:1: expected \"<when> <down|up> <key>\""},
        BadScript{"1 down\n", "dir/keys.txt:1: expected \"<when> <down|up> <key>\""},
        BadScript{"1 down F13\n", "dir/keys.txt:1: unknown key \"F13\""}),
    [](const auto& item) { return names::test_name(item.index, item.param.text); });

TEST(KeyScript, FormatReadsBack) {
    std::vector<KeyEvent> events{
        {0, true, 30}, {4, false, 30}, {4, true, scan::kPause}, {900, true, 54}};
    std::string text;
    // format_key_event gives a line without its newline and with an absolute time, so the lines
    // need only be joined in order.
    for (const auto& e : events) text += host::format_key_event(e) + "\n";
    EXPECT_EQ(text, "0 down A\n4 up A\n4 down Pause\n900 down #54\n");
    auto script = parse_key_script(text, "r");
    ASSERT_EQ(script.events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(script.events[i].when, events[i].when);
        EXPECT_EQ(script.events[i].down, events[i].down);
        EXPECT_EQ(script.events[i].key, events[i].key);
    }
}

}  // namespace
