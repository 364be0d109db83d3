// replaymake: joins the levels' key scripts from levelcheck into one replay of the whole
// game, by running the real game headless level after level and reading its trace.
//
// Each level's inputs count frames from the level's first frame of play; where that frame
// falls in the game's retrace count is read from the trace of a run through the levels
// before it. Every frame of the replayed levels is checked against the hero's path that
// levelcheck wrote.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files.h"
#include "levelhash.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsage =
    "replaymake ZANTO DATADIR CHECKDIR OUTPUT\n"
    "  Plays the game ZANTO headless in a copy of DATADIR with the scripts CHECKDIR/levelNN.keys\n"
    "  of levelcheck, level after level, and writes the replay of the whole game to OUTPUT,\n"
    "  with each level's figures (CHECKDIR/levelNN.figures) in its header.\n";

constexpr int kLevels = 10;
// Frames that surely cover a level's intro and fades; the run stops there.
constexpr int kIntroFrames = 2000;
// The ending scrolls for 802 refreshes after its fade-in, then waits a second for a key.
constexpr int kEndingFrames = 1500;

[[noreturn]] void Fail(const std::string& message) {
    throw std::runtime_error(message);
}

// The copy of the data directory that the runs play in, removed however replaymake ends.
class WorkDir {
  public:
    explicit WorkDir(const fs::path& data)
        : path_(fs::temp_directory_path() / ("replaymake-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
    ~WorkDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct Event {
    long when;
    std::string text;  // "down Left"
};

struct TraceLine {
    long retrace = 0;
    int level = 0, x = 0, y = 0, coins = 0, total = 0, lives = 0;
};

struct Step {
    int x, y, coins;
};

std::string ReadText(const fs::path& path) {
    auto text = toolfiles::read_file(path);
    if (!text) Fail(path.string() + ": cannot be read");
    return std::move(*text);
}

std::string LevelName(int n) {
    return "level0" + std::to_string(n);
}

// A level's events: "FRAME down|up KEY" lines, '#' comments.
std::vector<Event> ReadLevelScript(const fs::path& path) {
    std::istringstream in(ReadText(path));
    std::vector<Event> events;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        long frame = 0;
        std::string action, key;
        if (!(words >> frame >> action >> key)) Fail(path.string() + ": bad line \"" + line + "\"");
        events.push_back({frame, action + " " + key});
    }
    return events;
}

std::vector<Step> ReadPath(const fs::path& path) {
    std::istringstream in(ReadText(path));
    std::vector<Step> steps;
    Step step{};
    while (in >> step.x >> step.y >> step.coins) steps.push_back(step);
    return steps;
}

std::vector<TraceLine> ReadTrace(const fs::path& path) {
    std::istringstream in(ReadText(path));
    std::vector<TraceLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        TraceLine t;
        if (std::sscanf(line.c_str(), "retrace=%ld level=%d x=%d y=%d coins=%d total=%d lives=%d",
                        &t.retrace, &t.level, &t.x, &t.y, &t.coins, &t.total, &t.lives) == 7)
            lines.push_back(t);
    }
    return lines;
}

std::string ScriptText(const std::vector<Event>& events) {
    std::string text;
    for (const Event& e : events) text += std::to_string(e.when) + " " + e.text + "\n";
    return text;
}

struct Run {
    int exitCode;
    std::vector<TraceLine> trace;
    std::string err;
};

// One headless game from the start with the events, stopped at the frame limit if given.
Run PlayGame(const fs::path& zanto, const fs::path& dir, const std::vector<Event>& events,
             std::optional<long> frames) {
    {
        std::ofstream keys(dir / "run.keys", std::ios::binary | std::ios::trunc);
        keys << ScriptText(events);
    }
    std::vector<std::string> args = {zanto.string(), "--headless", "-S",       "--keys",
                                     "run.keys",     "--trace",    "run.trace"};
    if (frames) {
        args.push_back("--frames");
        args.push_back(std::to_string(*frames));
    }
    const pid_t child = fork();
    if (child < 0) Fail("cannot start " + zanto.string());
    if (child == 0) {
        // The game runs in the copy of the data directory, its output in files there.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int out = open((dir / "run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((dir / "run.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(dir.c_str()) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
        Fail("cannot run " + zanto.string());
    return {WEXITSTATUS(status), ReadTrace(dir / "run.trace"), ReadText(dir / "run.err")};
}

const TraceLine* LineAt(const std::vector<TraceLine>& trace, long retrace) {
    for (const TraceLine& t : trace)
        if (t.retrace == retrace) return &t;
    return nullptr;
}

const TraceLine* FirstLineOf(const std::vector<TraceLine>& trace, int level) {
    for (const TraceLine& t : trace)
        if (t.level == level) return &t;
    return nullptr;
}

// Every frame of level n but the last, as the game traced it, against levelcheck's path.
void CheckLevel(int n, const std::vector<TraceLine>& trace, long base,
                const std::vector<Step>& path) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const TraceLine* t = LineAt(trace, base + static_cast<long>(i) + 1);
        if (t == nullptr || t->level != n || t->x != path[i].x || t->y != path[i].y ||
            t->coins != path[i].coins)
            Fail(LevelName(n) + ": the game leaves the checker's path at frame " +
                 std::to_string(i));
    }
}

void MakeReplay(const fs::path& zanto, const fs::path& data, const fs::path& checks,
                const fs::path& output) {
    const WorkDir work(data);
    const fs::path& dir = work.path();

    std::vector<Event> script;
    Run run = PlayGame(zanto, dir, script, kIntroFrames);
    if (run.trace.empty()) Fail("the game traced no frame of play");
    // The first trace line is written after the first frame of play, whose port was read
    // one retrace earlier.
    long base = run.trace.front().retrace - 1;
    std::vector<std::string> summary;
    for (int n = 0; n < kLevels; ++n) {
        const auto events = ReadLevelScript(checks / (LevelName(n) + ".keys"));
        const auto path = ReadPath(checks / (LevelName(n) + ".path"));
        if (path.empty()) Fail(LevelName(n) + ": empty path");
        for (const Event& e : events) script.push_back({base + e.when, e.text});
        std::string figures = ReadText(checks / (LevelName(n) + ".figures"));
        while (!figures.empty() && figures.back() == '\n') figures.pop_back();
        summary.push_back(LevelName(n) + ".dat from retrace " + std::to_string(base) + ", " +
                          std::to_string(path.size()) + " frames; " + figures);
        const long end = base + static_cast<long>(path.size());
        if (n + 1 == kLevels) {
            script.push_back({end + kEndingFrames, "down Enter"});
            script.push_back({end + kEndingFrames + 3, "up Enter"});
            run = PlayGame(zanto, dir, script, std::nullopt);
            CheckLevel(n, run.trace, base, path);
            break;
        }
        run = PlayGame(zanto, dir, script, end + kIntroFrames);
        CheckLevel(n, run.trace, base, path);
        // The frame of the last coin loads the next level, intro and fades included; the line
        // it writes after them is the next level's first, and the next frame reads the port
        // at its retrace.
        const TraceLine* next = FirstLineOf(run.trace, n + 1);
        if (next == nullptr || next->retrace < end)
            Fail(LevelName(n) + ": the level does not end with its last coin");
        base = next->retrace;
        std::printf("%s done, %s starts at retrace %ld\n", LevelName(n).c_str(),
                    LevelName(n + 1).c_str(), base);
    }
    if (run.exitCode != 0 || run.err.find("Zanto v3.50") == std::string::npos)
        Fail("the game does not end with its banner and exit code 0 (exit code " +
             std::to_string(run.exitCode) + ")");

    std::string text =
        "# The whole game from the first level to the ending, for zanto -S in build/data,\n"
        "# collecting every coin of each level in one life. Made by levelcheck and replaymake:\n"
        "#     cmake --build build --target replay\n"
        "# Do not edit: regenerate it whenever a level changes.\n";
    text += std::string(levelhash::kHashComment) + levelhash::LevelFilesHash(data) + "\n";
    for (const std::string& line : summary) text += "# " + line + "\n";
    text += ScriptText(script);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) Fail(output.string() + ": cannot be written");
    std::printf("%s: %zu events\n", output.string().c_str(), script.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    if (argc != 5) {
        std::fputs(kUsage.data(), stderr);
        return 2;
    }
    try {
        MakeReplay(fs::absolute(argv[1]), fs::absolute(argv[2]), fs::absolute(argv[3]),
                   fs::absolute(argv[4]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replaymake: %s\n", e.what());
        return 1;
    }
    return 0;
}
