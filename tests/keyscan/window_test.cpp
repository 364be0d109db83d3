// keyscan and a graphical program in real SDL windows under Xvfb, typed into with xdotool.
#include <gtest/gtest.h>

#include "support.h"

namespace {

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// A program's path in single quotes, for the shell.
std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

// Runs the shell script on a fresh X server of its own.
test::RunResult on_xvfb(const test::TempDir& dir, const std::string& script) {
    test::RunOptions options;
    options.cwd = dir.path();
    options.timeout_s = 60;
    return test::run("/usr/bin/xvfb-run",
                     {"-a", "-s", "-screen 0 1024x768x24", "/bin/sh", "-c", script}, options);
}

TEST(KeyscanWindow, TakesTypedKeysAndRecordsThemForPlayback) {
    if (!have("Xvfb") || !have("xvfb-run") || !have("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    test::TempDir dir;
    const std::string script = quoted(test::program("keyscan")) +
                               " --record rec.txt > out.txt 2> err.txt &\n"
                               "pid=$!\n"
                               "for i in $(seq 100); do\n"
                               "  w=$(xdotool search --name '^keyscan' 2>/dev/null | head -n 1)\n"
                               "  [ -n \"$w\" ] && break\n"
                               "  sleep 0.1\n"
                               "done\n"
                               "xdotool windowfocus --sync \"$w\"\n"
                               "sleep 0.3\n"
                               "xdotool keydown a; sleep 0.3; xdotool keyup a; sleep 0.3\n"
                               "xdotool keydown Escape; sleep 0.1; xdotool keyup Escape\n"
                               "wait $pid\n"
                               "echo \"keyscan=$?\"\n";
    auto result = on_xvfb(dir, script);
    ASSERT_EQ(result.out, "keyscan=0\n") << result.err << test::read_text(dir / "err.txt");

    auto out = test::read_text(dir / "out.txt");
    auto lines = test::lines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "156");
    EXPECT_EQ(lines.back(), "1");
    auto press = std::find(lines.begin(), lines.end(), "30");
    ASSERT_NE(press, lines.end()) << out;
    auto release = std::find(press, lines.end(), "158");
    EXPECT_NE(release, lines.end()) << out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1"), 1);

    // What the window received plays back headless to the very same output.
    test::RunOptions options;
    options.cwd = dir.path();
    auto replay = test::run(test::program("keyscan"), {"--headless", "--keys", "rec.txt"}, options);
    EXPECT_EQ(replay.exit_code, 0) << replay.err;
    EXPECT_EQ(replay.out, out);
}

TEST(GraphicsWindow, RunsPacedUntilTheFrameLimit) {
    if (!have("Xvfb") || !have("xvfb-run")) GTEST_SKIP() << "Xvfb is not installed";
    test::TempDir dir;
    const std::string script = quoted(test::program("platform-probe")) +
                               " --frames 30 --shot 20:a.png mode 19 poke 321 5 dac 5 0 63 0 "
                               "wait 1000 2> err.txt\n"
                               "echo \"probe=$?\"\n";
    auto result = on_xvfb(dir, script);
    EXPECT_EQ(result.out, "probe=124\n") << test::read_text(dir / "err.txt");
    auto image = test::read_png(dir / "a.png");
    EXPECT_EQ(image.at(1, 1), 5);
    EXPECT_EQ(image.palette[5], (std::array<std::uint8_t, 3>{0, 255, 0}));
}

}  // namespace
