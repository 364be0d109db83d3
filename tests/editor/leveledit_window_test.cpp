// leveledit in a real SDL window under Xvfb: typed keys reach it, closing the window saves
// the level as Esc does, and a display that goes away keeps the session beside the level.
#include <gtest/gtest.h>

#include <string>

#include "leveledit_fixture.h"

namespace {

using editor_test::Words;
using editor_test::Workspace;

// Starts leveledit FILE in a window, presses keys with xdotool, then closes the window;
// the shell's exit code is the editor's.
test::RunResult RunInWindow(const Workspace& dir, const std::string& keys) {
    const std::string script =
        test::shell_quoted(test::program("leveledit")) +
        " level03.dat & pid=$!\n"
        "window=$(timeout 30 xdotool search --sync --name leveledit | head -1)\n"
        "[ -n \"$window\" ] || { kill $pid; exit 90; }\n"
        "sleep 0.5\n"
        "xdotool mousemove --window $window 10 10\n"
        "for key in " +
        keys +
        "; do xdotool key $key; sleep 0.1; done\n"
        "sleep 0.3\n" +
        test::shell_quoted(CLOSE_WINDOW) +
        " $window\n"
        "wait $pid\n";
    return test::run_on_xvfb(dir.path(), script);
}

const auto kBefore = Words({2, 0, 0, 0, 0, 0, 5, 20, 0, 6, 0, 0, 255});
const std::string kKeys = "Delete Right Right Down m";
const auto kAfter = Words({1, 0, 0, 0, 20, 0, 6, 40, 14, 255});

TEST(LevelEditWindow, ClosingTheWindowSavesAsEscDoes) {
    ZANTO_NEED_WINDOW_TOOLS();
    Workspace dir;
    const auto before = kBefore;
    dir.Write("level03.dat", before);
    const auto result = RunInWindow(dir, kKeys);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(dir.Read("level03.dat"), kAfter);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"level03.dat", "level03.dat.bak", "zanto.dat",
                                                     "zanto.fnt"}));
    EXPECT_EQ(dir.Read("level03.dat.bak"), before);
}

// The X server ends under the editor: the edited level is kept as level03.dat.save, the
// level itself is left as it was, and the editor ends with 1 instead of waiting for ever.
TEST(LevelEditWindow, ADisplayThatGoesAwayKeepsTheSession) {
    ZANTO_NEED_WINDOW_TOOLS();
    Workspace dir;
    dir.Write("level03.dat", kBefore);
    const std::string script =
        "Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>display.txt 2>/dev/null &\n"
        "xvfb=$!\n"
        "for i in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done\n"
        "export DISPLAY=:$(cat display.txt)\n" +
        test::shell_quoted(test::program("leveledit")) +
        " level03.dat & pid=$!\n"
        "window=$(timeout 30 xdotool search --sync --name leveledit | head -1)\n"
        "[ -n \"$window\" ] || { kill $pid $xvfb; exit 90; }\n"
        "sleep 0.5\n"
        "xdotool mousemove --window $window 10 10\n"
        "for key in " +
        kKeys +
        "; do xdotool key $key; sleep 0.1; done\n"
        "sleep 0.3\n"
        "kill $xvfb\n"
        "wait $pid\n";
    test::RunOptions options;
    options.cwd = dir.path();
    options.timeout_s = 60;
    const auto result = test::run("/bin/sh", {"-c", script}, options);
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(dir.Read("level03.dat"), kBefore);
    EXPECT_EQ(dir.Read("level03.dat.save"), kAfter);
    EXPECT_NE(result.err.find("leveledit: the unsaved level is kept in level03.dat.save"),
              std::string::npos)
        << result.err;
}

}  // namespace
