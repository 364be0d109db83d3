// What the hardening tests share: a directory holding a program's data files, crafted level
// files, and the checks that a run ended as documented, without a signal or a sanitizer report.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace hardening {

// The four programs and levelbuild (which saves levels through the editor's code), the data
// files each reads, and the exit codes it may end with.
struct ProgramInfo {
    std::string name;
    std::vector<std::string> data;
    std::set<int> exit_codes;
};
const ProgramInfo& info(const std::string& program);

// A temporary directory holding the program's data files (copied from the build).
class Stage {
  public:
    explicit Stage(const std::string& program);
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    // Runs the program headless in the directory with the key script text and options.
    test::RunResult run(const std::vector<std::string>& args, const std::string& keys,
                        test::RunOptions options = {}) const;

  private:
    std::string program_;
    test::TempDir dir_;
};

// A 16-bit word, low byte first, as the level files hold them.
void put_word(std::vector<std::uint8_t>& out, int value);

// A record of a level file of the game and the editor: a position and a tile, an enemy kind
// or the start's 255.
struct Record {
    int x, y, value;
};

// A level file of the game and the editor: the header's counts (as given, so a test may make
// them lie), the tile records, the enemy records and the start record.
std::vector<std::uint8_t> level_file(int tile_count, int enemy_count,
                                     const std::vector<Record>& tiles,
                                     const std::vector<Record>& enemies,
                                     Record start = {40, 56, 255});

// The sanitizer report or crash message in a run's output, or "" when there is none.
std::string report_in(const test::RunResult& result);

// "" when the run ended cleanly: no signal, no sanitizer report, an exit code the program
// documents and, for a DOS error, the run-time error line as the last line of output.
std::string fault_in(const std::string& program, const test::RunResult& result);

}  // namespace hardening
