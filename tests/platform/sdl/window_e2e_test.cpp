// zanto in real SDL windows under Xvfb: a key script played to the end, live keys typed
// with xdotool, the host's own keys, closing the window, a game controller and the config
// file; and what --help and headless runs say of the window's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

// A directory with the game's data files, where the game runs.
class GameDir {
  public:
    GameDir() {
        for (const char* name : {"zanto.dat", "zanto.fnt"}) dir_.copy_data(name);
        for (int n = 0; n < 10; ++n) dir_.copy_data("level0" + std::to_string(n) + ".dat");
    }
    const test::TempDir& dir() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    std::string text(const std::string& name) const { return test::read_text(dir_ / name); }

    // Runs zanto headless here.
    test::RunResult headless(const std::vector<std::string>& args,
                             std::map<std::string, std::string> env = {}) const {
        test::RunOptions options;
        options.cwd = dir_.path();
        options.env = std::move(env);
        options.env["XDG_CONFIG_HOME"] = (dir_ / "config").string();
        return test::run(test::program("zanto"), args, options);
    }

    // Runs the shell script on an X server of its own; "$ZANTO" is the game, "$CLOSE" the
    // tool that closes a window as a window manager does, "$WM" a window manager that
    // carries out fullscreen; the function find_window sets $w to the game's window once it
    // is there, and changed_geometry prints the window's size once it differs from "$1".
    test::RunResult on_xvfb(const std::string& script, std::map<std::string, std::string> env = {},
                            const std::string& screen = "1024x768x24") const {
        test::RunOptions options;
        options.cwd = dir_.path();
        options.timeout_s = 90;
        options.env = std::move(env);
        options.env["ZANTO"] = test::program("zanto").string();
        options.env["CLOSE"] = CLOSE_WINDOW;
        options.env["WM"] = FULLSCREEN_WM;
        if (!options.env.contains("XDG_CONFIG_HOME"))
            options.env["XDG_CONFIG_HOME"] = (dir_ / "config").string();
        const std::string prelude =
            "find_window() {\n"
            "  w=$(timeout 30 xdotool search --sync --name '^zanto$' | head -n 1)\n"
            "  [ -n \"$w\" ] || { echo 'no window'; exit 90; }\n"
            "}\n"
            "changed_geometry() {\n"
            "  for i in $(seq 50); do\n"
            "    g=$(xdotool getwindowgeometry \"$w\" | grep Geometry)\n"
            "    [ \"$g\" != \"$1\" ] && break\n"
            "    sleep 0.1\n"
            "  done\n"
            "  echo \"$g\"\n"
            "}\n";
        return test::run_on_xvfb(prelude + script, options, screen);
    }

  private:
    test::TempDir dir_;
};

// The lines of a --record file without its heading.
std::vector<std::string> recorded(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : test::lines(text))
        if (!line.empty() && line[0] != '#') out.push_back(line);
    return out;
}

// The word after "x=" in a trace line.
int hero_x(const std::string& line) {
    const auto at = line.find(" x=");
    return std::stoi(line.substr(at + 3));
}
int hero_y(const std::string& line) {
    const auto at = line.find(" y=");
    return std::stoi(line.substr(at + 3));
}

// Past the intro of level 1 the hero walks right, jumps, walks back, and Esc ends the game.
constexpr const char* kPlayScript =
    "350 down Right\n"
    "+40 up Right\n"
    "+1 down Alt\n"
    "+10 up Alt\n"
    "+30 down Left\n"
    "+30 up Left\n"
    "+20 down Esc\n"
    "+5 up Esc\n";

// kPlayScript in play.keys, played headless into headless.trace: what a window must play
// alike.
test::RunResult play_headless(GameDir& game) {
    test::write_text(game / "play.keys", kPlayScript);
    return game.headless({"--headless", "-S", "--keys", "play.keys", "--trace", "headless.trace",
                          "--frames", "2000"});
}

TEST(GameWindow, KeyScriptPlaysToItsEndAsHeadless) {
    ZANTO_NEED_WINDOW_TOOLS();
    GameDir game;
    const auto headless = play_headless(game);
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    // The window's settings change how it looks, never what the game does.
    const std::vector<std::string> settings[] = {
        {},
        {"--vsync", "on"},
        {"--scale", "3", "--filter", "sharp", "--integer-scale", "off"},
        {"--aspect", "off", "--fullscreen"},
    };
    for (const auto& window_options : settings) {
        std::string options;
        for (const std::string& o : window_options) options += " " + o;
        const auto result =
            game.on_xvfb("\"$ZANTO\" -S --keys play.keys --trace window.trace --frames 2000" +
                         options + "; echo \"zanto=$?\"\n");
        EXPECT_EQ(result.out, "zanto=0\n") << options << "\n" << result.err;
        EXPECT_NE(result.err.find("Zanto v3.50"), std::string::npos) << options << result.err;
        EXPECT_EQ(game.text("window.trace"), game.text("headless.trace")) << options;
    }
    const auto passes = test::lines(game.text("headless.trace"));
    ASSERT_GT(passes.size(), 100u);
    EXPECT_GT(hero_x(passes[100]), hero_x(passes.front()));
}

TEST(GameWindow, PlaysOnADisplayOf16BitColour) {
    ZANTO_NEED_WINDOW_TOOLS();
    GameDir game;
    const auto headless = play_headless(game);
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    // The window's pixels are converted for a display that is not 32-bit.
    const auto result = game.on_xvfb(
        "\"$ZANTO\" -S --keys play.keys --trace window.trace --frames 2000 --scale 2 "
        "--integer-scale off; echo \"zanto=$?\"\n",
        {}, "800x600x16");
    EXPECT_EQ(result.out, "zanto=0\n") << result.err;
    EXPECT_EQ(game.text("window.trace"), game.text("headless.trace"));
}

TEST(GameWindow, LiveEscEndsTheGameWithTheBanner) {
    ZANTO_NEED_WINDOW_TOOLS();
    GameDir game;
    // Esc is held until the game has ended: the intro, which runs to its end, cannot hide it.
    const auto result = game.on_xvfb(
        "\"$ZANTO\" -S --record rec.txt & pid=$!\n"
        "find_window\n"
        "xdotool windowfocus --sync \"$w\"\n"
        "xdotool keydown Escape\n"
        "wait $pid; echo \"zanto=$?\"\n"
        "xdotool keyup Escape\n");
    EXPECT_EQ(result.out, "zanto=0\n") << result.err;
    EXPECT_NE(result.err.find("Zanto v3.50\n"), std::string::npos) << result.err;
    const auto events = recorded(game.text("rec.txt"));
    ASSERT_FALSE(events.empty());
    for (const std::string& event : events) EXPECT_NE(event.find(" down Esc"), std::string::npos);
}

TEST(GameWindow, HostKeysNeverReachTheGame) {
    ZANTO_NEED_WINDOW_TOOLS();
    GameDir game;
    // F11 twice (fullscreen and back) and PrintScreen between A and B: the game sees A and B.
    const auto result = game.on_xvfb(
        "\"$ZANTO\" -S --scale 1 --record rec.txt 2> err.txt & pid=$!\n"
        "find_window\n"
        "xdotool windowfocus --sync \"$w\"\n"
        "sleep 0.3\n"
        "for key in a F11 F11 Print b; do\n"
        "  xdotool keydown $key; sleep 0.1; xdotool keyup $key; sleep 0.3\n"
        "done\n"
        "xdotool keydown Escape\n"
        "wait $pid; echo \"zanto=$?\"\n"
        "xdotool keyup Escape\n");
    EXPECT_EQ(result.out, "zanto=0\n") << result.err << game.text("err.txt");
    std::vector<std::string> keys;
    for (const std::string& event : recorded(game.text("rec.txt"))) {
        const std::string key = event.substr(event.find(' ') + 1);
        if (key != "down Esc") keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"down A", "up A", "down B", "up B"}));

    // PrintScreen wrote the picture shown, and said where.
    const std::string err = game.text("err.txt");
    const std::string said = "zanto: screenshot written to " + (game / "zanto-0001.png").string();
    EXPECT_NE(err.find(said + "\n"), std::string::npos) << err;
    const auto shot = test::read_png(game / "zanto-0001.png");
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 200);
    const auto distinct = std::set<std::uint8_t>(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(distinct.size(), 4u);  // the level, not a black screen
}

TEST(GameWindow, F11SwitchesFullscreenOnAndOff) {
    ZANTO_NEED_WINDOW_TOOLS();
    const std::pair<const char*, const char*> cases[] = {
        {"--scale 1", "  Geometry: 320x240\n  Geometry: 1024x768\n  Geometry: 320x240\nzanto=0\n"},
        {"--scale 2 --fullscreen",
         "  Geometry: 1024x768\n  Geometry: 640x480\n  Geometry: 1024x768\nzanto=0\n"},
    };
    for (auto [options, expected] : cases) {
        GameDir game;
        const auto result = game.on_xvfb(
            "\"$WM\" > wm.txt & wm=$!\n"
            "for i in $(seq 100); do grep -q ready wm.txt && break; sleep 0.1; done\n"
            "\"$ZANTO\" -S " +
            std::string(options) +
            " --record rec.txt & pid=$!\n"
            "find_window\n"
            "xdotool windowfocus --sync \"$w\"\n"
            "g=$(changed_geometry none); echo \"$g\"\n"
            "xdotool key F11; g=$(changed_geometry \"$g\"); echo \"$g\"\n"
            "xdotool key F11; g=$(changed_geometry \"$g\"); echo \"$g\"\n"
            "xdotool keydown Escape\n"
            "wait $pid; echo \"zanto=$?\"\n"
            "xdotool keyup Escape\n"
            "kill $wm\n");
        EXPECT_EQ(result.out, expected) << options << "\n" << result.err;
        for (const std::string& event : recorded(game.text("rec.txt")))
            EXPECT_NE(event.find(" down Esc"), std::string::npos) << options << ": " << event;
    }
}

// Closing the window ends the game as Esc does, whether it is shown or minimised (the clock
// stands still while it is minimised, and closing it still ends the game).
TEST(GameWindow, ClosingTheWindowEndsTheGameAsEsc) {
    ZANTO_NEED_WINDOW_TOOLS();
    const std::pair<const char*, const char*> cases[] = {
        {"shown", ""},
        {"minimised",
         "\"$WM\" > wm.txt & wm=$!\n"
         "for i in $(seq 100); do grep -q ready wm.txt && break; sleep 0.1; done\n"},
    };
    for (auto [what, manager] : cases) {
        const bool minimised = *manager != '\0';
        GameDir game;
        const auto result = game.on_xvfb(std::string(manager) +
                                         "\"$ZANTO\" -S --record rec.txt & pid=$!\n"
                                         "find_window\n"
                                         "sleep 0.5\n" +
                                         (minimised ? "xdotool windowminimize --sync \"$w\"\n"
                                                      "sleep 0.5\n"
                                                    : "") +
                                         "\"$CLOSE\" \"$w\"\n"
                                         "wait $pid; echo \"zanto=$?\"\n" +
                                         (minimised ? "kill $wm\n" : ""));
        EXPECT_EQ(result.out, "zanto=0\n") << what << ": " << result.err;
        EXPECT_NE(result.err.find("Zanto v3.50\n"), std::string::npos)
            << what << ": " << result.err;
        const auto events = recorded(game.text("rec.txt"));
        ASSERT_EQ(events.size(), 1u) << what;
        EXPECT_NE(events[0].find(" down Esc"), std::string::npos) << what;
    }
}

TEST(GameWindow, ControllerMovesTheHero) {
    ZANTO_NEED_WINDOW_TOOLS();
    struct Case {
        const char* inputs;  // the virtual controller's, after the intro of level 1
        const char* keys;    // what the game receives
        int dx;              // the hero's move: right > 0, left < 0
        bool jumps;
    };
    const Case cases[] = {
        {"300 dpright down; 380 dpright up", "down Right|up Right", 1, false},
        {"300 leftx 32767; 380 leftx 0", "down Right|up Right", 1, false},
        {"300 leftx -30000; 340 leftx -12000; 380 leftx -2000", "down Left|up Left", -1, false},
        {"300 b down; 305 dpright down; 310 x down; 330 b up; 380 x up; 380 dpright up",
         "down Ctrl|down Right|up Ctrl|up Right", 1, false},
        {"300 a down; 310 a up", "down Alt|up Alt", 0, true},
        {"300 start down; 302 start up; 310 back down; 312 back up",
         "down Enter|up Enter|down Esc|up Esc", 0, false},
        // Plugged in while the game runs, and pulled out with the d-pad held.
        {"290 plug; 300 dpright down; 380 dpright up", "down Right|up Right", 1, false},
        {"300 dpleft down; 340 unplug", "down Left|up Left", -1, false},
    };
    for (const Case& c : cases) {
        GameDir game;
        const auto result = game.on_xvfb(
            "\"$ZANTO\" -S --trace trace.txt --record rec.txt --frames 400; echo \"zanto=$?\"\n",
            {{"ZANTO_TEST_CONTROLLER", c.inputs}});
        const bool esc = std::string(c.keys).find("Esc") != std::string::npos;
        EXPECT_EQ(result.out, esc ? "zanto=0\n" : "zanto=124\n") << c.inputs << result.err;
        std::string keys;
        for (const std::string& event : recorded(game.text("rec.txt"))) {
            if (!keys.empty()) keys += '|';
            keys.append(event, event.find(' ') + 1);
        }
        EXPECT_EQ(keys, c.keys) << c.inputs;
        const auto passes = test::lines(game.text("trace.txt"));
        ASSERT_FALSE(passes.empty()) << c.inputs;
        const int dx = hero_x(passes.back()) - hero_x(passes.front());
        EXPECT_EQ(dx > 0 ? 1 : dx < 0 ? -1 : 0, c.dx) << c.inputs << ": moved " << dx;
        int highest = hero_y(passes.front());
        for (const std::string& pass : passes) highest = std::min(highest, hero_y(pass));
        EXPECT_EQ(highest < hero_y(passes.front()), c.jumps) << c.inputs;
    }
}

TEST(GameWindow, ConfigFileMapsKeysAndSetsTheScale) {
    ZANTO_NEED_WINDOW_TOOLS();
    GameDir game;
    std::filesystem::create_directories(game / "config/zanto");
    test::write_text(game / "config/zanto/host.conf", "# mine\nscale = 1\nkey Z = Alt\n");
    const auto result = game.on_xvfb(
        "\"$ZANTO\" -S --record rec.txt & pid=$!\n"
        "find_window\n"
        "xdotool getwindowgeometry \"$w\" | grep Geometry\n"
        "xdotool windowfocus --sync \"$w\"\n"
        "sleep 0.3\n"
        "xdotool keydown z; sleep 0.2; xdotool keyup z; sleep 0.3\n"
        "xdotool keydown Escape\n"
        "wait $pid; echo \"zanto=$?\"\n"
        "xdotool keyup Escape\n");
    EXPECT_EQ(result.out, "  Geometry: 320x240\nzanto=0\n") << result.err;
    const auto events = recorded(game.text("rec.txt"));
    ASSERT_GE(events.size(), 3u);
    EXPECT_NE(events[0].find(" down Alt"), std::string::npos) << events[0];
    EXPECT_NE(events[1].find(" up Alt"), std::string::npos) << events[1];
}

TEST(GameWindow, AWrongConfigFileRefusesToStartAWindow) {
    ZANTO_NEED_WINDOW_TOOLS();
    GameDir game;
    std::filesystem::create_directories(game / "config/zanto");
    test::write_text(game / "config/zanto/host.conf", "scale = 2\nkey Z = Jump\n");
    const auto result = game.on_xvfb("\"$ZANTO\" -S; echo \"zanto=$?\"\n");
    EXPECT_EQ(result.out, "zanto=125\n");
    EXPECT_NE(result.err.find("zanto: " + (game / "config/zanto/host.conf").string() +
                              ":2: unknown key \"Jump\"\n"),
              std::string::npos)
        << result.err;
}

TEST(HeadlessRun, NeverReadsTheConfigFile) {
    GameDir game;
    std::filesystem::create_directories(game / "config/zanto");
    test::write_text(game / "config/zanto/host.conf", "this is no setting\n");
    test::write_text(game / "esc.keys", "350 down Esc\n");
    const auto result = game.headless({"--headless", "-S", "--keys", "esc.keys", "--vsync", "on"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("host.conf"), std::string::npos) << result.err;
}

TEST(HeadlessRun, HelpNamesTheWindowOptionsKeysAndConfigFile) {
    GameDir game;
    const auto result = game.headless({"--help"});
    EXPECT_EQ(result.exit_code, 0);
    for (const char* text :
         {"--vsync on|off", "--aspect on|off", "--integer-scale on|off",
          "--filter nearest|sharp|crt", "--pause-minimised on|off", "--windowed", "F11 fullscreen",
          "PrintScreen a PNG screenshot",
          "$XDG_CONFIG_HOME/zanto/host.conf (~/.config/zanto/host.conf when unset)"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
    }
}

TEST(HeadlessRun, RefusesABadWindowOption) {
    GameDir game;
    const auto result = game.headless({"--headless", "--vsync", "maybe"});
    EXPECT_EQ(result.exit_code, 125);
    EXPECT_EQ(result.err, "zanto: --vsync is on or off, not \"maybe\" (see --help)\n");
}

}  // namespace
