// The hardening tests' shared stage and the check of how a run ended.
#include "hardening.h"

#include <map>
#include <regex>

namespace hardening {

const ProgramInfo& info(const std::string& program) {
    // 124: the host's frame limit or the end of a key script; 125: the host refused.
    static const std::map<std::string, ProgramInfo> programs = {
        {"zanto",
         {"zanto", {"zanto.dat", "zanto.fnt", "level00.dat", "level01.dat"},
          {0, 2, 3, 5, 100, 101, 124, 125, 203, 255}}},
        {"leveledit",
         {"leveledit", {"zanto.dat", "zanto.fnt", "level00.dat"},
          {0, 2, 3, 5, 100, 101, 124, 125, 203, 255}}},
        {"protogame",
         {"protogame", {"zanto16m.bmp", "level.da1"}, {0, 1, 2, 3, 5, 100, 101, 124, 125, 203}}},
        {"keyscan", {"keyscan", {}, {0, 101, 124, 125}}},
    };
    return programs.at(program);
}

Stage::Stage(const std::string& program) : program_(program) {
    for (const std::string& name : info(program).data) dir_.copy_data(name);
}

test::RunResult Stage::run(const std::vector<std::string>& args, const std::string& keys,
                           test::RunOptions options) const {
    test::write_text(dir_ / "run.keys", keys);
    std::vector<std::string> all = {"--headless", "--keys", (dir_ / "run.keys").string()};
    all.insert(all.end(), args.begin(), args.end());
    if (options.cwd.empty()) options.cwd = dir_.path();
    return test::run(test::program(program_), all, options);
}

std::string report_in(const test::RunResult& result) {
    const std::string both = result.out + result.err;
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
        static const std::regex line("(^|\n)Runtime error ([0-9]+) at [0-9A-F]{4}:[0-9A-F]{4}\\.\n$");
        std::smatch match;
        if (!std::regex_search(result.out, match, line) ||
            match[2] != std::to_string(result.exit_code))
            return "no run-time error line for exit code " + std::to_string(result.exit_code);
    }
    return "";
}

}  // namespace hardening
