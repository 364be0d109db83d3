// Builds level files for the game's tests from a few records, and reads the game's traces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/level_file.h"
#include "support.h"

namespace game_test {

using levelfile::Record;

// Records in cell coordinates: x = column * kCellWidth, y = row * kCellHeight.
Record tile(int column, int row, int number);
Record enemy(int column, int row, int kind);
Record start(int column, int row);

struct Level {
    std::vector<Record> tiles;
    std::vector<Record> enemies;
    std::optional<Record> start_record;
    // Header words; the counts default to the number of records given.
    std::optional<std::int16_t> tile_count, enemy_count;
    std::int16_t extra_count = 0;
    std::int16_t spare = 0;

    Level& add(Record tile_record);
    Level& add_enemy(Record enemy_record);
    Level& floor(int row, int first_column, int last_column, int number);
    Level& at(int column, int row);  // the start record
    std::vector<std::uint8_t> bytes() const;
};

// One line of the game's --trace.
struct Pass {
    long retrace = 0;
    int level = 0, x = 0, y = 0, coins = 0, total = 0, lives = 0, fell = 0, cam_x = 0, cam_y = 0;
    std::vector<std::pair<int, int>> enemies;
};
Pass parse_pass(const std::string& line);

// A temporary directory holding the data files and the levels of one game.
class GameDir {
  public:
    GameDir();
    const test::TempDir& dir() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    void level(int number, const Level& level) const;
    // Runs zanto headless here with a trace and, when keys is not empty, that key script.
    test::RunResult play(std::vector<std::string> args, const std::string& keys = "",
                         const test::RunOptions& options = {}) const;
    std::vector<Pass> trace() const;
    std::vector<std::string> trace_lines() const;

  private:
    test::TempDir dir_;
};

// The retrace count of the first pass of the main loop in a game started with -S.
long first_pass_retrace();
// A key script line for an event that pass k (0 for the first) of such a game reads.
std::string key_for_pass(int k, const std::string& up_down, const std::string& key);
// A key script line at an absolute retrace count.
std::string key_at(long when, const std::string& up_down, const std::string& key);

// A level to walk in: a solid floor in row 20, the hero at (5, 19), so x 100 and y 266,
// and one coin out of reach so that the level is not complete.
Level plain_level();

// The console lines a normal end leaves: the banner.
inline constexpr const char* kBannerLine1 = "Zanto v3.50";

}  // namespace game_test
