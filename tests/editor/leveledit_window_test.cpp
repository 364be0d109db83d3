// leveledit in a real SDL window under Xvfb: typed keys reach it, and closing the window
// saves the level as Esc does.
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

TEST(LevelEditWindow, ClosingTheWindowSavesAsEscDoes) {
    if (!test::have_program("xvfb-run") || !test::have_program("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    Workspace dir;
    const auto before = Words({2, 0, 0, 0, 0, 0, 5, 20, 0, 6, 0, 0, 255});
    dir.Write("level03.dat", before);
    const auto result = RunInWindow(dir, "Delete Right Right Down m");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(dir.Read("level03.dat"), Words({1, 0, 0, 0, 20, 0, 6, 40, 14, 255}));
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"level03.dat", "level03.dat.bak", "zanto.dat",
                                                     "zanto.fnt"}));
    EXPECT_EQ(dir.Read("level03.dat.bak"), before);
}

}  // namespace
