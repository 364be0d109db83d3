// The SDL2 backend under Xvfb: pacing to the frame limit, the window's size, and keys typed
// into it reaching the BIOS buffer, with closing as Esc for good.
#include <gtest/gtest.h>

#include <regex>

#include "e2e.h"

namespace {

using Lines = std::vector<std::string>;

// Starts platform-probe in a window with its reports in err.txt, finds and focuses the
// window ($w), runs the actions, and reports the probe's exit code.
std::string probe_script(const std::string& args, const std::string& actions) {
    return test::shell_quoted(test::program("platform-probe")) + " " + args +
           " 2> err.txt &\n"
           "pid=$!\n"
           "w=$(timeout 30 xdotool search --sync --name '^platform-probe' | head -n 1)\n"
           "[ -n \"$w\" ] || { kill $pid; exit 90; }\n"
           "xdotool windowfocus --sync \"$w\"\n"
           "sleep 0.3\n" +
           actions +
           "wait $pid\n"
           "echo \"probe=$?\"\n";
}

// The reports with their retrace counts taken out ("take 12 97" becomes "take 97").
Lines without_counts(const std::string& err) {
    Lines lines;
    for (const auto& line : test::lines(err)) {
        if (line.rfind("platform-probe: ", 0) == 0) continue;
        lines.push_back(std::regex_replace(line, std::regex(R"(^(\w+) \d+)"), "$1"));
    }
    return lines;
}

TEST(GraphicsWindow, RunsPacedUntilTheFrameLimit) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    auto result = test::run_on_xvfb(
        dir.path(), test::shell_quoted(test::program("platform-probe")) +
                        " --frames 30 --shot 20:a.png mode 19 poke 321 5 dac 5 0 63 0 wait 1000 "
                        "2> err.txt\necho \"probe=$?\"\n");
    EXPECT_EQ(result.out, "probe=124\n") << test::read_text(dir / "err.txt");
    auto image = test::read_png(dir / "a.png");
    EXPECT_EQ(image.at(1, 1), 5);
    EXPECT_EQ(image.palette[5], (std::array<std::uint8_t, 3>{0, 255, 0}));
}

TEST(GraphicsWindow, IsAWholeMultipleOf320By240) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"--scale 1", "320x240"}, {"--scale 2", "640x480"}, {"", "960x720"}};
    for (auto [option, size] : cases) {
        auto result = test::run_on_xvfb(
            dir.path(), probe_script(std::string(option) + " --frames 200 mode 19 wait 1000",
                                     "xdotool getwindowgeometry \"$w\"\n"));
        EXPECT_NE(result.out.find("Geometry: " + std::string(size)), std::string::npos)
            << option << "\n"
            << result.out;
        EXPECT_NE(result.out.find("probe=124"), std::string::npos) << result.out;
    }
}

TEST(GraphicsWindow, TypedKeysReachTheBiosAndPlayBack) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    auto result = test::run_on_xvfb(
        dir.path(), probe_script("--record rec.txt mode 19 take 4 port",
                                 "xdotool key a; sleep 0.2; xdotool key Right; sleep 0.2\n"
                                 "xdotool keydown shift; xdotool key b; xdotool keyup shift\n"));
    ASSERT_NE(result.out.find("probe=0"), std::string::npos) << result.out << result.err;
    auto err = test::read_text(dir / "err.txt");
    EXPECT_EQ(without_counts(err), (Lines{"take 97", "take 0", "take 77", "take 66", "port 48"}))
        << err;

    auto replay = probe::run(dir, {"--keys", "rec.txt", "mode", "19", "take", "4", "port"});
    EXPECT_EQ(replay.exit_code, 0);
    EXPECT_EQ(replay.err, err);
}

TEST(GraphicsWindow, TextModeClosesIt) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    auto result = test::run_on_xvfb(
        dir.path(), probe_script("--frames 280 mode 19 wait 35 mode 3 wait 1000",
                                 "sleep 1.5\n"
                                 "xdotool search --name '^platform-probe' > /dev/null && echo open "
                                 "|| echo closed\n"));
    EXPECT_EQ(result.out, "closed\nprobe=124\n") << result.err;
}

TEST(GraphicsWindow, TextScreenIsTheControllingTerminal) {
    ZANTO_NEED_WINDOW_TOOLS("script");
    test::TempDir dir;
    // script gives the probe a terminal of its own and copies what it shows to tty.txt;
    // the probe's standard output and error go to files of their own.
    auto command = test::shell_quoted(test::program("platform-probe")) +
                   " count stdout out > inner-out.txt 2> inner-err.txt";
    auto result = test::run_on_xvfb(
        dir.path(), "script -qec " + test::shell_quoted(command) + " /dev/null > tty.txt\n");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    auto tty = test::read_text(dir / "tty.txt");
    EXPECT_NE(tty.find("count 0"), std::string::npos) << tty;
    EXPECT_EQ(test::read_text(dir / "inner-err.txt"), "");
    EXPECT_EQ(test::read_text(dir / "inner-out.txt"), "out");
}

TEST(GraphicsWindow, TextScreenIsStandardErrorWithoutATerminal) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    auto result =
        test::run_on_xvfb(dir.path(), test::shell_quoted(test::program("platform-probe")) +
                                          " count > out.txt 2> err.txt\n");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(test::read_text(dir / "err.txt"), "count 0\n");
    EXPECT_EQ(test::read_text(dir / "out.txt"), "");
}

TEST(GraphicsWindow, ClosingIsEscForGood) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    auto result = test::run_on_xvfb(
        dir.path(), probe_script("mode 19 take 1 take 2 waiting waitkey port port",
                                 "xdotool key x; sleep 0.3\n" + test::shell_quoted(CLOSE_WINDOW) +
                                     " \"$w\"\n"));
    ASSERT_NE(result.out.find("probe=0"), std::string::npos) << result.out << result.err;
    EXPECT_EQ(
        without_counts(test::read_text(dir / "err.txt")),
        (Lines{"take 120", "take 27", "take 27", "waiting 1", "waitkey", "port 1", "port 1"}));
}

}  // namespace
