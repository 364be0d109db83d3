// Fault injection (ZANTO_FAIL=CALL:N) over every file and heap call of every program: each
// failure ends the program with its documented exit code and message, never with a signal
// or a sanitizer report, and a save that fails leaves the old level file as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hardening.h"

namespace {

using hardening::Stage;

// A small level: a floor, one coin out of reach (so the level never ends by itself), one
// walker and the start. Few records keep the sweep over every read short.
std::vector<std::uint8_t> SmallLevel() {
    return hardening::level_file(
        5, 1, {{0, 70, 25}, {20, 70, 25}, {40, 70, 25}, {60, 70, 25}, {1900, 0, 29}}, {{60, 56, 0}},
        {20, 42, 255});
}

// A level source for levelbuild: ground along row 10 with the start above it.
std::string LevelSource() {
    std::string text = "tile # 25\nstart @\nmap\n";
    for (int row = 0; row < 100; ++row) {
        std::string line(100, '.');
        if (row == 9) line[2] = '@';
        if (row == 10) line.replace(0, 10, 10, '#');
        text += line + "\n";
    }
    return text;
}

struct Scenario {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    std::string keys;
};

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        // The game's first frame of play comes at refresh 294, after the intro and the fade.
        {"ZantoPlay", "zanto", {"-S"}, "300 down Right\n+20 up Right\n+5 down Esc\n"},
        // F10 with its switch loads the next level: a second open, reads and close.
        {"ZantoNextLevel",
         "zanto",
         {"-S", "-FEXNUPA4"},
         "300 down F10\n+2 up F10\n+700 down Esc\n"},
        // Enter places a tile, so the save writes a file that differs from the old one.
        {"LevelEditSave", "leveledit", {"level00.dat"}, "5 down Enter\n+3 up Enter\n+5 down Esc\n"},
        {"ProtoPlay", "protogame", {}, "140 down Right\n+20 up Right\n+5 down Esc\n"},
        {"KeyscanOutput", "keyscan", {}, "3 down A\n+3 up A\n+3 down Esc\n"},
        // The level builder replaces level00.dat through the editor's save.
        {"LevelBuild", "levelbuild", {"level.txt", "level00.dat"}, ""},
    };
    return scenarios;
}

const Scenario& Find(const std::string& name) {
    for (const Scenario& s : Scenarios())
        if (s.name == name) return s;
    throw std::runtime_error("no scenario " + name);
}

class FaultStage {
  public:
    explicit FaultStage(const Scenario& scenario) : scenario_(scenario), stage_(scenario.program) {
        if (scenario.program == "levelbuild") test::write_text(stage_ / "level.txt", LevelSource());
        if (scenario.program != "protogame" && scenario.program != "keyscan") {
            test::write_bytes(stage_ / "level00.dat", SmallLevel());
            test::write_bytes(stage_ / "level01.dat", SmallLevel());
        }
    }
    test::RunResult run(const std::optional<std::string>& fail) const {
        test::write_bytes(stage_ / "level00.dat", SmallLevel());
        test::RunOptions options;
        if (fail) options.env["ZANTO_FAIL"] = *fail;
        return stage_.run(scenario_.args, scenario_.keys, options);
    }
    std::vector<std::uint8_t> level() const { return test::read_bytes(stage_ / "level00.dat"); }
    bool temporary_left() const { return !test::temporary_files(stage_.path()).empty(); }
    bool saves() const {
        return scenario_.program == "leveledit" || scenario_.program == "levelbuild";
    }

  private:
    const Scenario& scenario_;
    Stage stage_;
};

// ---- Every call of each kind, one failing at a time. ----

struct Sweep {
    std::string scenario;
    std::string call;
};

void PrintTo(const Sweep& s, std::ostream* os) {
    *os << s.scenario << " " << s.call;
}

class FaultSweep : public ::testing::TestWithParam<Sweep> {};

bool Same(const test::RunResult& a, const test::RunResult& b) {
    return a.exit_code == b.exit_code && a.out == b.out && a.err == b.err;
}

TEST_P(FaultSweep, EveryFailingCallEndsAsDocumented) {
    const Scenario& scenario = Find(GetParam().scenario);
    FaultStage stage(scenario);
    const test::RunResult baseline = stage.run(std::nullopt);
    ASSERT_EQ(hardening::fault_in(scenario.program, baseline), "") << baseline.err;
    ASSERT_EQ(baseline.exit_code, 0) << baseline.out << baseline.err;
    const std::vector<std::uint8_t> saved = stage.level();
    const bool editor = stage.saves();
    if (editor) {
        ASSERT_NE(saved, SmallLevel()) << "the scenario's save changes the level";
    }

    // Past the last call of the kind a run is the baseline again; a few more make sure.
    constexpr int kCap = 400;
    int failing = 0, quiet = 0, n = 1;
    for (; n <= kCap && quiet < 4; ++n) {
        const std::string fail = GetParam().call + ":" + std::to_string(n);
        const test::RunResult result = stage.run(fail);
        quiet = Same(result, baseline) ? quiet + 1 : 0;
        if (!Same(result, baseline)) ++failing;
        EXPECT_EQ(hardening::fault_in(scenario.program, result), "")
            << fail << "\nout: " << result.out << "\nerr: " << result.err;
        if (editor) {
            EXPECT_EQ(stage.level(), result.exit_code == 0 ? saved : SmallLevel())
                << fail << ": the level file is the old one or the complete new one";
            EXPECT_FALSE(stage.temporary_left()) << fail;
        }
    }
    EXPECT_LT(n, kCap) << "the calls of the kind came to an end";
    RecordProperty("failing_calls", failing);
}

std::vector<Sweep> Sweeps() {
    std::vector<Sweep> sweeps;
    for (const Scenario& s : Scenarios())
        for (const char* call : {"open", "read", "write", "close", "rename", "alloc", "link"})
            sweeps.push_back({s.name, call});
    return sweeps;
}

INSTANTIATE_TEST_SUITE_P(AllCalls, FaultSweep, ::testing::ValuesIn(Sweeps()), [](const auto& item) {
    return item.param.scenario + "_" + item.param.call;
});

// ---- The documented result of each call site. ----

struct Site {
    std::string scenario;
    std::string fail;
    int exit_code;
    std::string text;  // on standard output (run-time error line) or the text screen
};

void PrintTo(const Site& s, std::ostream* os) {
    *os << s.scenario << " " << s.fail;
}

class FaultSite : public ::testing::TestWithParam<Site> {};

TEST_P(FaultSite, EndsWithItsExitCodeAndMessage) {
    const Site& site = GetParam();
    const Scenario& scenario = Find(site.scenario);
    FaultStage stage(scenario);
    const test::RunResult result = stage.run(site.fail);
    EXPECT_EQ(result.exit_code, site.exit_code) << result.out << result.err;
    EXPECT_NE((result.out + result.err).find(site.text), std::string::npos)
        << "out: " << result.out << "\nerr: " << result.err;
    EXPECT_EQ(hardening::fault_in(scenario.program, result), "");
    if (stage.saves() && result.exit_code != 0) {
        EXPECT_EQ(stage.level(), SmallLevel());
        EXPECT_FALSE(stage.temporary_left());
    }
}

// The order of the calls is the programs' own: the sheet, the font, then the level.
const Site kSites[] = {
    {"ZantoPlay", "open:1", 255, "I/O error accessing data file"},
    {"ZantoPlay", "open:2", 255, "I/O error accessing font file"},
    {"ZantoPlay", "open:3", 255, "I/O error accessing level file"},
    {"ZantoPlay", "read:1", 100, "Runtime error 100 at "},
    {"ZantoPlay", "read:3", 100, "Runtime error 100 at "},
    {"ZantoPlay", "read:4", 100, "Runtime error 100 at "},
    {"ZantoPlay", "close:1", 101, "Runtime error 101 at "},
    {"ZantoPlay", "close:3", 101, "Runtime error 101 at "},
    {"ZantoPlay", "alloc:1", 203, "Runtime error 203 at "},
    {"ZantoNextLevel", "open:4", 255, "I/O error accessing level file"},
    {"LevelEditSave", "open:1", 5, "Runtime error 5 at "},
    {"LevelEditSave", "open:2", 255, "I/O error accessing font file"},
    {"LevelEditSave", "open:3", 5, "Runtime error 5 at "},
    {"LevelEditSave", "open:4", 5, "Runtime error 5 at "},
    {"LevelEditSave", "read:4", 100, "Runtime error 100 at "},
    {"LevelEditSave", "write:1", 101, "Runtime error 101 at "},
    {"LevelEditSave", "close:4", 101, "Runtime error 101 at "},
    {"LevelEditSave", "rename:1", 5, "Runtime error 5 at "},
    {"LevelEditSave", "alloc:1", 203, "Runtime error 203 at "},
    {"ProtoPlay", "open:1", 1, ""},
    {"ProtoPlay", "open:2", 1, ""},
    {"ProtoPlay", "read:1", 100, "Runtime error 100 at "},
    {"ProtoPlay", "read:3", 100, "Runtime error 100 at "},
    {"ProtoPlay", "close:2", 101, "Runtime error 101 at "},
    {"ProtoPlay", "alloc:1", 203, "Runtime error 203 at "},
    {"KeyscanOutput", "write:1", 101, "Runtime error 101 at "},
    {"KeyscanOutput", "write:3", 101, "Runtime error 101 at "},
    {"LevelBuild", "open:1", 5, "Runtime error 5 at "},
    {"LevelBuild", "write:1", 101, "Runtime error 101 at "},
    {"LevelBuild", "close:1", 101, "Runtime error 101 at "},
    {"LevelBuild", "rename:1", 5, "Runtime error 5 at "},
};

INSTANTIATE_TEST_SUITE_P(Documented, FaultSite, ::testing::ValuesIn(kSites), [](const auto& item) {
    std::string name = item.param.scenario + "_" + item.param.fail;
    for (char& c : name)
        if (c == ':') c = '_';
    return name;
});

}  // namespace
