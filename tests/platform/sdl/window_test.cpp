// The SDL2 backend under Xvfb: pacing to the frame limit, the window's size, keys typed
// into it reaching the BIOS buffer, with closing as Esc for good, and the clock standing
// still while the window is minimised.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <string>
#include <vector>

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

// What the window shows of the probe's pattern at scale 2 (640 x 480), after the frame
// that changed pixel (160, 100) to 200 and DAC entry 3 to yellow.
std::array<std::uint8_t, 3> pattern_at_scale_2(int x, int y) {
    const int source_x = x / 2, source_y = (2 * y + 1) * 200 / (2 * 480);
    const int index = source_x == 160 && source_y == 100 ? 200 : (source_x ^ source_y) & 255;
    const std::array<int, 3> dac =
        index == 3 ? std::array<int, 3>{63, 63, 0}
                   : std::array<int, 3>{index & 63, (index >> 2) & 63, 63 - (index & 63)};
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t c = 0; c < 3; ++c)
        rgb[c] = static_cast<std::uint8_t>(dac[c] << 2 | dac[c] >> 4);
    return rgb;
}

// The pixels of a grabbed window that differ from expected(x, y), the first of them reported.
template <typename Expected>
int wrong_pixels(const test::RgbImage& image, Expected expected, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == expected(x, y)) continue;
            if (wrong++ == 0) ADD_FAILURE() << what << ": first wrong at " << x << ", " << y;
        }
    }
    return wrong;
}

// The window shows the picture, scaled, and the frames after the first redraw what changed;
// made larger, it shows the picture again, in the middle between black borders. Through
// X11's shared memory, and on a server without it (SDL's window surface then).
TEST(GraphicsWindow, ShowsThePictureAndWhatChanged) {
    ZANTO_NEED_WINDOW_TOOLS();
    const std::string grab = test::shell_quoted(GRAB_WINDOW);
    for (const std::string server_options : {"", "-extension MIT-SHM"}) {
        test::TempDir dir;
        test::RunOptions options;
        options.cwd = dir.path();
        const auto result = test::run_on_xvfb(
            probe_script("--scale 2 mode 19 pattern wait 5 poke 32160 200 dac 3 63 63 0 waitkey",
                         grab +
                             " \"$w\" window.ppm; echo \"grab=$?\"\n"
                             "xdotool windowsize --sync \"$w\" 800 600; sleep 0.5\n" +
                             grab +
                             " \"$w\" larger.ppm; echo \"grab=$?\"\n"
                             "xdotool key space\n"),
            options, "1024x768x24", {}, server_options);
        ASSERT_EQ(result.out, "grab=0\ngrab=0\nprobe=0\n") << server_options << "\n" << result.err;
        const test::RgbImage window = test::read_ppm(dir / "window.ppm");
        ASSERT_EQ(window.width, 640) << server_options;
        ASSERT_EQ(window.height, 480) << server_options;
        EXPECT_EQ(wrong_pixels(window, pattern_at_scale_2, server_options), 0);
        const test::RgbImage larger = test::read_ppm(dir / "larger.ppm");
        ASSERT_EQ(larger.width, 800) << server_options;
        ASSERT_EQ(larger.height, 600) << server_options;
        const auto in_the_middle = [](int x, int y) {
            const bool inside = x >= 80 && x < 720 && y >= 60 && y < 540;
            return inside ? pattern_at_scale_2(x - 80, y - 60) : std::array<std::uint8_t, 3>{};
        };
        EXPECT_EQ(wrong_pixels(larger, in_the_middle, server_options + ", larger"), 0);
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

// The probe counting retraces in a window under fullscreen_wm, which minimises and gives
// back windows: after a start, the window is minimised and given back (restore, an xdotool
// command) once for each restore given. The script reports "NAME COUNT" lines: "running"
// before each minimise, "minimised" twice 1 s apart once it has taken effect, "restored"
// 1 s after the window is back.
std::map<std::string, std::vector<long>> minimised_counts(
    const std::string& option, const std::vector<std::string>& restores) {
    test::TempDir dir;
    std::string script =
        test::shell_quoted(FULLSCREEN_WM) +
        " > wm.txt & wm=$!\n"
        "for i in $(seq 100); do grep -q ready wm.txt && break; sleep 0.1; done\n" +
        test::shell_quoted(test::program("platform-probe")) + " --scale 1 " + option +
        " mode 19 counting 1000000 > counts.txt 2> err.txt & pid=$!\n"
        "w=$(timeout 30 xdotool search --sync --name '^platform-probe' | head -n 1)\n"
        "[ -n \"$w\" ] || { kill $pid $wm; exit 90; }\n"
        "count() { echo \"$1 $(tail -n 1 counts.txt)\"; }\n"
        "sleep 1\n";
    for (const std::string& restore : restores) {
        script +=
            "count running\n"
            "xdotool windowminimize --sync \"$w\"\n"
            "sleep 0.5\n"
            "count minimised; sleep 1; count minimised\n"
            "xdotool " +
            restore +
            " \"$w\"\n"
            "sleep 1\n"
            "count restored\n";
    }
    script += "kill $pid $wm\n";
    const auto result = test::run_on_xvfb(dir.path(), script);
    std::map<std::string, std::vector<long>> counts;
    for (const std::string& line : test::lines(result.out)) {
        const auto space = line.find(' ');
        const std::string number = space == std::string::npos ? "" : line.substr(space + 1);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            ADD_FAILURE() << "no count in \"" << line << "\"";
            continue;
        }
        counts[line.substr(0, space)].push_back(std::stol(number));
    }
    EXPECT_EQ(counts["minimised"].size(), 2 * restores.size())
        << result.out << result.err << test::read_text(dir / "err.txt");
    return counts;
}

TEST(GraphicsWindow, ClockStandsStillWhileMinimised) {
    ZANTO_NEED_WINDOW_TOOLS();
    const std::vector<std::string> restores = {"windowmap --sync", "windowactivate"};
    for (const std::string option : {"", "--pause-minimised on"}) {
        auto counts = minimised_counts(option, restores);
        ASSERT_EQ(counts["running"].size(), restores.size()) << option;
        ASSERT_EQ(counts["minimised"].size(), 2 * restores.size()) << option;
        ASSERT_EQ(counts["restored"].size(), restores.size()) << option;
        for (std::size_t i = 0; i < restores.size(); ++i) {
            const long running = counts["running"][i];
            const long first = counts["minimised"][2 * i], second = counts["minimised"][2 * i + 1];
            const long restored = counts["restored"][i];
            EXPECT_GT(running, 20) << option << " " << restores[i];
            // Minimised: the count stands still; back, it goes on from there at once.
            EXPECT_EQ(second, first) << option << " " << restores[i];
            EXPECT_GT(restored - second, 20) << option << " " << restores[i];
            if (i + 1 < restores.size()) {
                EXPECT_GE(counts["running"][i + 1], restored);
            }
        }
    }
}

TEST(GraphicsWindow, ClockRunsWhileMinimisedWithPauseOff) {
    ZANTO_NEED_WINDOW_TOOLS();
    auto counts = minimised_counts("--pause-minimised off", {"windowmap --sync"});
    ASSERT_EQ(counts["minimised"].size(), 2u);
    ASSERT_EQ(counts["restored"].size(), 1u);
    EXPECT_GT(counts["minimised"][1] - counts["minimised"][0], 20);
    EXPECT_GT(counts["restored"][0] - counts["minimised"][1], 20);
}

}  // namespace
