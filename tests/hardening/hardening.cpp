// The hardening tests' shared stage, crafted level files and the check of how a run ended.
#include "hardening.h"

#include <map>

namespace hardening {

// One table serves two readers: the Stage constructor copies the files in `data`, and fault_in
// accepts only the codes in `exit_codes`. A code added here therefore loosens the check for every
// test of that program.
const ProgramInfo& info(const std::string& program) {
    // 124: the host's frame limit or the end of a key script; 125: the host refused.
    static const std::map<std::string, ProgramInfo> programs = {
        {"zanto",
         {"zanto",
          {"zanto.dat", "zanto.fnt", "level00.dat", "level01.dat"},
          {0, 2, 3, 5, 100, 101, 124, 125, 203, 255}}},
        {"leveledit",
         {"leveledit",
          {"zanto.dat", "zanto.fnt", "level00.dat"},
          {0, 2, 3, 5, 100, 101, 124, 125, 203, 255}}},
        {"protogame",
         {"protogame", {"zanto16m.bmp", "level.da1"}, {0, 1, 2, 3, 5, 100, 101, 124, 125, 203}}},
        {"keyscan", {"keyscan", {}, {0, 101, 124, 125}}},
        {"levelbuild", {"levelbuild", {}, {0, 1, 2, 3, 5, 100, 101, 124, 125, 203}}},
    };
    // An unknown program name throws std::out_of_range here.
    return programs.at(program);
}

Stage::Stage(const std::string& program) : program_(program) {
    for (const std::string& name : info(program).data) dir_.copy_data(name);
}

// The key script is rewritten on each call, so one stage can serve many runs in turn, but not two
// at once. Other files stay as the last run left them.
test::RunResult Stage::run(const std::vector<std::string>& args, const std::string& keys,
                           test::RunOptions options) const {
    test::write_text(dir_ / "run.keys", keys);
    std::vector<std::string> all = {"--headless", "--keys", (dir_ / "run.keys").string()};
    all.insert(all.end(), args.begin(), args.end());
    // A caller's own directory wins; otherwise the program runs inside the stage, where its data
    // files were copied.
    if (options.cwd.empty()) options.cwd = dir_.path();
    return test::run(test::program(program_), all, options);
}

// Low byte first: 1900 (0x076C) becomes 6C 07, and -1 becomes FF FF. Bits above the sixteenth are
// dropped.
void put_word(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The counts are written as given, never checked against the vectors, so a test can craft a header
// that disagrees with its records. With 5 tiles and 1 enemy the file has 8 + 30 + 6 + 6 = 50
// bytes.
std::vector<std::uint8_t> level_file(int tile_count, int enemy_count,
                                     const std::vector<Record>& tiles,
                                     const std::vector<Record>& enemies, Record start) {
    std::vector<std::uint8_t> bytes;
    for (int word : {tile_count, enemy_count, 0, 0}) put_word(bytes, word);
    for (const std::vector<Record>* records : {&tiles, &enemies}) {
        for (const Record& r : *records)
            for (int word : {r.x, r.y, r.value}) put_word(bytes, word);
    }
    for (int word : {start.x, start.y, start.value}) put_word(bytes, word);
    return bytes;
}

std::string report_in(const test::RunResult& result) {
    const std::string both = result.out + result.err;
    // The match is case-sensitive, which keeps a program's own "Runtime error 100 at" from
    // counting as a report.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:",
                               "UndefinedBehaviorSanitizer", "terminate called"}) {
        if (both.find(report) != std::string::npos) return std::string("report: ") + report;
    }
    return "";
}

std::string fault_in(const std::string& program, const test::RunResult& result) {
    if (std::string report = report_in(result); !report.empty()) return report;
    // A signal shows as 128 + its number, which no program documents (255 and 203 lie past
    // every signal number).
    if (!info(program).exit_codes.contains(result.exit_code))
        return "exit code " + std::to_string(result.exit_code);
    static const std::set<int> dos_errors = {2, 3, 5, 100, 101, 203};
    if (dos_errors.contains(result.exit_code)) {
        // The last line: "Runtime error N at SSSS:OOOO." with four hex digits each.
        const std::string& out = result.out;
        // The search starts before the closing newline, so it finds the break ahead of the last
        // line; npos means the output is a single line.
        const std::size_t start = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
        const std::string last = out.substr(start == std::string::npos ? 0 : start + 1);
        const std::string head = "Runtime error " + std::to_string(result.exit_code) + " at ";
        auto hex4 = [&](std::size_t at) {
            return last.size() >= at + 4 &&
                   last.substr(at, 4).find_first_not_of("0123456789ABCDEF") == std::string::npos;
        };
        // For code 100, n is 21 and the line must be 32 long: digits at 21 and 26, the colon at
        // 25. The size test comes first to keep `last[n + 4]` in range.
        const std::size_t n = head.size();
        if (last.rfind(head, 0) != 0 || last.size() != n + 11 || !hex4(n) || last[n + 4] != ':' ||
            !hex4(n + 5) || last.substr(n + 9) != ".\n")
            return "no run-time error line for exit code " + std::to_string(result.exit_code);
    }
    return "";
}

}  // namespace hardening
