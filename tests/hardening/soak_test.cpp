// Long runs: the game for 400000 frames while its walkers fall out of the world for ever,
// with flat memory, and the editor under 100000 random keys, saving a sound level at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hardening.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

int word_at(const Bytes& bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The exit code and the peak resident size (ru_maxrss, KB) of one run, output discarded.
struct Measured {
    int exit_code = -1;
    long max_rss_kb = 0;
};

Measured RunMeasured(const fs::path& exe, const std::vector<std::string>& args,
                     const fs::path& cwd) {
    std::vector<std::string> text = {exe.string()};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    Measured m;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return m;
    m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m.max_rss_kb = usage.ru_maxrss;
    return m;
}

test::RunOptions InDirectory(const fs::path& dir) {
    test::RunOptions options;
    options.cwd = dir;
    return options;
}

// Ground under the hero's start, a coin nobody reaches, walkers of the three kinds high up
// with nothing below them, and a riser.
Bytes FallingWalkers() {
    std::vector<hardening::Record> tiles, enemies;
    for (int column = 0; column < 5; ++column) tiles.push_back({column * 20, 70, 25});
    tiles.push_back({1980, 0, 29});
    for (int i = 0; i < 6; ++i) enemies.push_back({200 + i * 100, 0, i % 3});
    enemies.push_back({900, 1386, 3});
    return hardening::level_file(static_cast<int>(tiles.size()), static_cast<int>(enemies.size()),
                                 tiles, enemies);
}

TEST(Soak, GameRuns400000FramesWithWalkersFallingForEverInFlatMemory) {
    hardening::Stage stage("zanto");
    test::write_bytes(stage / "level00.dat", FallingWalkers());

    // Within 25000 frames the walkers' y has passed 32767 and wrapped around.
    const test::RunResult traced = test::run(
        test::program("zanto"),
        {"--headless", "-S", "--frames", "25000", "--trace", (stage / "trace.txt").string()},
        InDirectory(stage.path()));
    ASSERT_EQ(traced.exit_code, 124) << traced.err;
    ASSERT_EQ(hardening::fault_in("zanto", traced), "");
    const std::vector<std::string> lines = test::lines(test::read_text(stage / "trace.txt"));
    ASSERT_FALSE(lines.empty());
    bool wrapped = false, passed_deep = false;
    for (const std::string& line : lines) {
        const std::string enemies = line.substr(line.find("enemies=") + 8);
        std::istringstream in(enemies);
        std::string pair;
        while (std::getline(in, pair, ';')) {
            const int y = std::stoi(pair.substr(pair.find(',') + 1));
            passed_deep = passed_deep || y > 30000;
            wrapped = wrapped || (passed_deep && y < 0);
        }
    }
    EXPECT_TRUE(wrapped) << lines.back();

    const Measured shortRun =
        RunMeasured(test::program("zanto"), {"--headless", "-S", "--frames", "2000"}, stage.path());
    const Measured longRun = RunMeasured(test::program("zanto"),
                                         {"--headless", "-S", "--frames", "400000"}, stage.path());
    EXPECT_EQ(shortRun.exit_code, 124);
    EXPECT_EQ(longRun.exit_code, 124);
    // Flat: 200 times the frames, at most 1 MB more at the peak.
    EXPECT_LE(longRun.max_rss_kb, shortRun.max_rss_kb + 1024)
        << "short " << shortRun.max_rss_kb << " KB, long " << longRun.max_rss_kb << " KB";
}

// 100000 key presses drawn from every key but Esc, each released a refresh later and the
// next 3 refreshes after; now and then one with Shift, Ctrl or Alt held. Pause never comes
// with Ctrl held, so there is no Ctrl-Break, and '[' and ']' never come: Ctrl-[ types Esc,
// and so does Alt-] (0, then its scan code 27, which the editor reads as Esc).
struct Script {
    std::string text;
    std::size_t events = 0;
};

Script RandomKeys(int presses) {
    static const std::vector<std::string> keys = {
        "Tab",    "Enter", "Space", "Backspace", "Left",     "Right", "Up",   "Down", "Delete",
        "Insert", "Home",  "End",   "PageUp",    "PageDown", "Pause", "Ctrl", "Alt",  "Shift",
        "F1",     "F2",    "F3",    "F4",        "F5",       "F6",    "F7",   "F8",   "F9",
        "F10",    "F11",   "F12",   "A",         "D",        "F",     "M",    "P",    "S",
        "X",      "Z",     "0",     "1",         "5",        "9",     "#12",  "#13",  "#39",
        "#51",    "#52",   "#53",   "#43",       "#41"};
    static const std::vector<std::string> modifiers = {"Shift", "Ctrl", "Alt"};
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    std::uniform_int_distribution<int> chance(0, 9);
    std::ostringstream text;
    std::size_t events = 0;
    auto event = [&](int after, const char* what, const std::string& key) {
        text << "+" << after << " " << what << " " << key << "\n";
        ++events;
    };
    for (int i = 0; i < presses; ++i) {
        const std::string& key = keys[pick(random)];
        const bool held = chance(random) == 0 && key != "Pause";
        const std::string& modifier = modifiers[static_cast<std::size_t>(i) % modifiers.size()];
        if (held) event(3, "down", modifier);
        event(3, "down", key);
        event(1, "up", key);
        if (held) event(1, "up", modifier);
    }
    event(5, "down", "Esc");
    return {text.str(), events};
}

// A level file as the editor writes it: header counts that match the records, each record
// inside the map, enemies of kinds 0..3, and the start record last.
void ExpectWellFormed(const Bytes& level) {
    ASSERT_GE(level.size(), 14u);
    const int tiles = word_at(level, 0), enemies = word_at(level, 2);
    ASSERT_GE(tiles, 0);
    ASSERT_GE(enemies, 0);
    ASSERT_EQ(level.size(), 8u + 6u * static_cast<std::size_t>(tiles + enemies + 1));
    for (int i = 0; i < tiles + enemies + 1; ++i) {
        const std::size_t at = 8 + 6 * static_cast<std::size_t>(i);
        const int x = word_at(level, at), y = word_at(level, at + 2), v = word_at(level, at + 4);
        EXPECT_TRUE(x >= 0 && x < 2000 && x % 20 == 0 && y >= 0 && y < 1400 && y % 14 == 0)
            << "record " << i << " at " << x << "," << y;
        if (i < tiles)
            EXPECT_TRUE(v >= 0 && v < 255) << "tile record " << i;
        else if (i < tiles + enemies)
            EXPECT_TRUE(v >= 0 && v <= 3) << "enemy record " << i;
        else
            EXPECT_EQ(v, 255) << "the start record";
    }
}

TEST(Soak, EditorSurvives100000RandomKeysAndSavesAWellFormedLevel) {
    hardening::Stage stage("leveledit");
    const Bytes original = test::read_bytes(stage / "level00.dat");
    test::RunOptions options;
    options.timeout_s = 600;
    const Script keys = RandomKeys(100000);
    const fs::path record = stage / "record.keys";
    const test::RunResult result =
        stage.run({"--record", record.string(), "level00.dat"}, keys.text, options);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    // Every key was delivered: the editor ran until the final Esc.
    std::size_t recorded = 0;
    for (const std::string& line : test::lines(test::read_text(record)))
        if (!line.empty() && line[0] != '#') ++recorded;
    EXPECT_EQ(recorded, keys.events);
    EXPECT_EQ(hardening::fault_in("leveledit", result), "");
    const Bytes saved = test::read_bytes(stage / "level00.dat");
    EXPECT_NE(saved, original) << "the keys changed the level";
    ExpectWellFormed(saved);
    EXPECT_EQ(test::temporary_files(stage.path()), std::vector<std::string>{});

    // The saved level loads again, and saving it changes nothing.
    const test::RunResult again = stage.run({"level00.dat"}, "5 down Esc\n");
    EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
    EXPECT_EQ(test::read_bytes(stage / "level00.dat"), saved);
}

}  // namespace
