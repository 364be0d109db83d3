// Outside text as the host's messages show it: short, printable and on one line.
#include "platform/pc/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct ShownCase {
    std::string text;
    std::string shown;
};

const ShownCase kShown[] = {
    {"", ""},
    {"plain text", "plain text"},
    {" !\"#~", " !\"#~"},  // the ends of printable ASCII
    {"a\\b", "a\\x5Cb"},   // the backslash, so that every \x in a message is an escape
    {"\\x41", "\\x5Cx41"},
    {"line\n", "line\\x0A"},
    {"\t\r", "\\x09\\x0D"},
    {"a\0b"s, "a\\x00b"},
    {"\0\0"s, "\\x00\\x00"},
    {"\x1F\x7F", "\\x1F\\x7F"},
    {"\x1B[31mred", "\\x1B[31mred"},
    {"\xAB\xCD\xEF", "\\xAB\\xCD\\xEF"},  // upper-case hex digits
    {"\x80\xFF", "\\x80\\xFF"},
    {"\xC3\xA9t\xC3\xA9", "\\xC3\\xA9t\\xC3\\xA9"},  // UTF-8 is bytes like any other
    {std::string(40, 'a'), std::string(40, 'a')},
    {std::string(41, 'a'), std::string(40, 'a') + "..."},
    {std::string(1000, 'a'), std::string(40, 'a') + "..."},
    {std::string(39, 'a') + "\n", std::string(39, 'a') + "\\x0A"},
    {std::string(39, 'a') + "\nb", std::string(39, 'a') + "\\x0A..."},
    {std::string(40, 'a') + "\n", std::string(40, 'a') + "..."},
    {std::string(40, '\x01'),
     [] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += "\\x01";
         return s;
     }()},
    {std::string(50, '\0'),
     [] {
         std::string s;
         for (int i = 0; i < 40; ++i) s += "\\x00";
         return s + "...";
     }()},
};

TEST(Printable, ShowsTheTextSafely) {
    for (const auto& c : kShown) {
        EXPECT_EQ(platform::printable(c.text), c.shown) << testing::PrintToString(c.text);
    }
}

TEST(Printable, QuotedIsInDoubleQuotes) {
    for (const auto& c : kShown) {
        EXPECT_EQ(platform::quoted(c.text), "\"" + c.shown + "\"")
            << testing::PrintToString(c.text);
    }
}

TEST(Printable, AppendsToWhatIsThere) {
    for (const auto& c : kShown) {
        std::string message = "bad key ";
        platform::append_printable(message, c.text);
        EXPECT_EQ(message, "bad key " + c.shown) << testing::PrintToString(c.text);
    }
}

TEST(EqualIgnoringCase, ComparesLettersInEitherCase) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"LEVEL00.DAT", "level00.dat", true},
        {"Ctrl", "cTRL", true},
        {"", "", true},
        {"F1", "F10", false},
        {"F10", "F1", false},
        {"a", "b", false},
        {"[", "{", false},  // 0x5B and 0x7B differ by the case bit but are no letters
        {"@", "`", false},
        {"{", "[", false},
        {"`", "@", false},
    };
    for (auto [a, b, equal] : cases) {
        EXPECT_EQ(platform::equal_ignoring_case(a, b), equal) << a << " / " << b;
    }
}

}  // namespace
