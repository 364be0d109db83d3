// protogame in a real SDL window under Xvfb, driven by real key events: the hero walks
// while Right is held, and Esc ends the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support.h"

namespace {

TEST(ProtoWindow, RightHeldWalksAndEscQuits) {
    ZANTO_NEED_WINDOW_TOOLS();
    test::TempDir dir;
    dir.copy_data("zanto16m.bmp");
    dir.copy_data("level.da1");
    const std::string script =
        test::shell_quoted(test::program("protogame")) +
        " --trace trace.txt & pid=$!\n"
        "window=$(timeout 30 xdotool search --sync --name protogame | head -1)\n"
        "[ -n \"$window\" ] || { kill $pid; exit 90; }\n"
        "sleep 1.5\n"  // the first frame fades in for 64 refreshes
        "xdotool mousemove --window $window 10 10\n"
        "xdotool keydown Right; sleep 0.5; xdotool keyup Right; sleep 0.3\n"
        "xdotool key Escape\n"
        "wait $pid\n";
    const auto result = test::run_on_xvfb(dir.path(), script);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;

    const auto lines = test::lines(test::read_text(dir / "trace.txt"));
    ASSERT_FALSE(lines.empty());
    std::vector<int> xs;
    for (const std::string& line : lines) {
        int retrace = 0, x = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "retrace=%d x=%d", &retrace, &x), 2) << line;
        xs.push_back(x);
    }
    // The level's start is cell (2, 98); half a second of Right walks the hero some way.
    EXPECT_EQ(xs.front(), 40);
    EXPECT_GT(xs.back(), 50);
    EXPECT_EQ(xs.back(), xs[xs.size() - 2]);  // Right was released before Esc
}

}  // namespace
