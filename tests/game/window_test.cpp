// zanto in a real SDL window under Xvfb: keys pressed on the X display move the hero, and
// Esc ends the game with exit code 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "levels.h"

namespace {

using namespace game_test;

TEST(GameWindow, HeldArrowWalksAndEscQuits) {
    ZANTO_NEED_WINDOW_TOOLS();
    GameDir game;
    game.level(0, plain_level());
    // Once play has started (the first trace line is written after the intro) the right
    // arrow is held for a second, then Esc is pressed.
    const std::string script =
        "\"$0\" -S --trace trace.txt & pid=$!\n"
        "window=$(timeout 30 xdotool search --sync --name zanto | head -1)\n"
        "[ -n \"$window\" ] || { kill $pid; exit 90; }\n"
        "xdotool mousemove --window $window 10 10\n"
        "for i in $(seq 300); do [ -s trace.txt ] && break; sleep 0.1; done\n"
        "xdotool keydown Right; sleep 1; xdotool keyup Right\n"
        "sleep 0.5\n"
        "xdotool key Escape\n"
        "wait $pid\n";
    test::RunOptions options;
    options.cwd = game.dir().path();
    options.timeout_s = 60;
    const auto result =
        test::run_on_xvfb(script, options, "1280x1024x24", {test::program("zanto").string()});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    const auto passes = game.trace();
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.front().x, 100);
    EXPECT_GT(passes.back().x, 130);  // about 70 frames of walking
    EXPECT_EQ(passes.back().y, 266);
}

}  // namespace
