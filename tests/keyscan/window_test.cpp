// keyscan in its real SDL window under Xvfb, typed into with xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support.h"

namespace {

// Starts keyscan --record rec.txt in a window with its output in out.txt, finds and focuses
// the window ($w), runs the actions, and reports keyscan's exit code.
std::string keyscan_script(const std::string& actions) {
    return test::shell_quoted(test::program("keyscan")) +
           " --record rec.txt > out.txt 2> err.txt &\n"
           "pid=$!\n"
           "w=$(timeout 30 xdotool search --sync --name '^keyscan' | head -n 1)\n"
           "[ -n \"$w\" ] || { kill $pid; exit 90; }\n"
           "xdotool windowfocus --sync \"$w\"\n"
           "sleep 0.3\n" +
           actions +
           "wait $pid\n"
           "echo \"keyscan=$?\"\n";
}

TEST(KeyscanWindow, TakesTypedKeysAndRecordsThemForPlayback) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    auto result = test::run_on_xvfb(dir.path(), keyscan_script("xdotool keydown a; sleep 0.3\n"
                                                               "xdotool keyup a; sleep 0.3\n"
                                                               "xdotool key Escape\n"));
    ASSERT_EQ(result.out, "keyscan=0\n") << result.err << test::read_text(dir / "err.txt");

    auto out = test::read_text(dir / "out.txt");
    auto lines = test::lines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "156");
    EXPECT_EQ(lines.back(), "1");
    auto press = std::find(lines.begin(), lines.end(), "30");
    ASSERT_NE(press, lines.end()) << out;
    EXPECT_NE(std::find(press, lines.end(), "158"), lines.end()) << out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1"), 1);

    // What the window received plays back headless to the very same output.
    test::RunOptions options;
    options.cwd = dir.path();
    auto replay = test::run(test::program("keyscan"), {"--headless", "--keys", "rec.txt"}, options);
    EXPECT_EQ(replay.exit_code, 0) << replay.err;
    EXPECT_EQ(replay.out, out);
}

TEST(KeyscanWindow, ClosingTheWindowPressesEsc) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    auto result = test::run_on_xvfb(
        dir.path(), keyscan_script("sleep 0.3\n" + test::shell_quoted(CLOSE_WINDOW) + " \"$w\"\n"));
    ASSERT_EQ(result.out, "keyscan=0\n") << result.err << test::read_text(dir / "err.txt");
    auto lines = test::lines(test::read_text(dir / "out.txt"));
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines.front(), "156");
    EXPECT_EQ(lines.back(), "1");
    auto record = test::lines(test::read_text(dir / "rec.txt"));
    EXPECT_TRUE(std::regex_match(record.back(), std::regex(R"(\d+ down Esc)"))) << record.back();
}

}  // namespace
