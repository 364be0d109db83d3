// Level files for the game's tests, the game's trace lines and a headless game directory.
#include "levels.h"

#include <sstream>
#include <stdexcept>

namespace game_test {

namespace {
// Records are built from cell coordinates, gathered in a Level and laid out by bytes() in the
// order the loader reads them. GameDir puts such levels beside the data files, runs the game there
// without a screen and turns its trace lines into Pass values. Key scripts are timed by retrace
// counts, so first_pass_retrace() first plays a probe game to learn when the main loop begins.
std::int16_t to16(int value) {
    return static_cast<std::int16_t>(value);
}

void put_record(std::vector<std::uint8_t>& bytes, const Record& r) {
    levelfile::AppendRecord(bytes, r.x, r.y, r.value);
}
}  // namespace

// tile(3, 4, 31) gives x 60, y 56, value 31. Enemies and the start share this layout and differ
// only in what the value means. Nothing is checked against the map's size, so tests can also make
// records outside it.
Record tile(int column, int row, int number) {
    return {to16(column * levelfile::kCellWidth), to16(row * levelfile::kCellHeight), to16(number)};
}
Record enemy(int column, int row, int kind) {
    return tile(column, row, kind);
}
Record start(int column, int row) {
    return tile(column, row, levelfile::kStartMarker);
}

Level& Level::add(Record tile_record) {
    tiles.push_back(tile_record);
    return *this;
}

Level& Level::add_enemy(Record enemy_record) {
    enemies.push_back(enemy_record);
    return *this;
}

// Both end columns are included: 0 to 99 adds 100 records. Records already there for the same
// cells stay in the list.
Level& Level::floor(int row, int first_column, int last_column, int number) {
    for (int c = first_column; c <= last_column; ++c) tiles.push_back(tile(c, row, number));
    return *this;
}

// A level has one start record, so a later call replaces the earlier one.
Level& Level::at(int column, int row) {
    start_record = start(column, row);
    return *this;
}

// The order is fixed: header, tiles, enemies, start. A count set by a test changes only the header
// word, and every record given is still written; that is how a header can be made to disagree with
// its file. Without a start record the file ends after the enemies.
std::vector<std::uint8_t> Level::bytes() const {
    std::vector<std::uint8_t> out;
    levelfile::AppendHeader(
        out, {tile_count.value_or(to16(static_cast<int>(tiles.size()))),
              enemy_count.value_or(to16(static_cast<int>(enemies.size()))), extra_count, spare});
    for (const Record& r : tiles) put_record(out, r);
    for (const Record& r : enemies) put_record(out, r);
    if (start_record) put_record(out, *start_record);
    return out;
}

// Fields are name=value, parted by white space, in any order; those missing keep their 0. An
// unknown name throws, so a field added to the game's trace must be added here too.
Pass parse_pass(const std::string& line) {
    Pass pass;
    std::istringstream in(line);
    std::string field;
    while (in >> field) {
        const auto eq = field.find('=');
        if (eq == std::string::npos) throw std::runtime_error("bad trace field: " + field);
        const std::string name = field.substr(0, eq);
        const std::string value = field.substr(eq + 1);
        if (name == "retrace")
            pass.retrace = std::stol(value);
        else if (name == "level")
            pass.level = std::stoi(value);
        else if (name == "x")
            pass.x = std::stoi(value);
        else if (name == "y")
            pass.y = std::stoi(value);
        else if (name == "coins")
            pass.coins = std::stoi(value);
        else if (name == "total")
            pass.total = std::stoi(value);
        else if (name == "lives")
            pass.lives = std::stoi(value);
        else if (name == "fell")
            pass.fell = std::stoi(value);
        else if (name == "cam") {
            const auto comma = value.find(',');
            pass.cam_x = std::stoi(value.substr(0, comma));
            pass.cam_y = std::stoi(value.substr(comma + 1));
        } else if (name == "enemies") {
            std::istringstream list(value);
            std::string item;
            // "200,140;400,140" gives two pairs, and an empty value gives none.
            while (std::getline(list, item, ';')) {
                const auto comma = item.find(',');
                pass.enemies.emplace_back(std::stoi(item.substr(0, comma)),
                                          std::stoi(item.substr(comma + 1)));
            }
        } else {
            throw std::runtime_error("unknown trace field: " + name);
        }
    }
    return pass;
}

namespace {
// Stand-ins while the build has not made the data files yet: every tile has some
// transparent pixels, every glyph some set bits.
std::vector<std::uint8_t> made_sheet() {
    // The layout is 54 bytes, 256 entries of 4 bytes, then 1400 rows of 20 pixels, which is 100
    // tiles of 14 rows each.
    std::vector<std::uint8_t> bytes(54, 0);
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
        bytes.push_back(static_cast<std::uint8_t>(255 - i));
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
        bytes.push_back(0);
    }
    // Every fifth pixel along a row is 137, the transparent one. The others lie between 1 and 130
    // and so never equal it by chance.
    for (int row = 0; row < 1400; ++row)
        for (int column = 0; column < 20; ++column)
            bytes.push_back((row + column) % 5 == 0 ? std::uint8_t{137}
                                                    : static_cast<std::uint8_t>(
                                                          1 + (row / 14 * 3 + column + row) % 130));
    return bytes;
}

std::vector<std::uint8_t> made_font() {
    std::vector<std::uint8_t> bytes;
    for (int code = 0; code < 256; ++code)
        for (int i = 0; i < 14; ++i)
            bytes.push_back(static_cast<std::uint8_t>(((code * 31 + i * 17) & 0xEF) | 0x10));
    return bytes;
}

// The built data file is preferred; make() runs only when there is none.
void provide(const test::TempDir& dir, const std::string& name,
             std::vector<std::uint8_t> (*make)()) {
    if (std::filesystem::exists(test::data_dir() / name))
        dir.copy_data(name);
    else
        test::write_bytes(dir / name, make());
}
}  // namespace

GameDir::GameDir() {
    provide(dir_, "zanto.dat", made_sheet);
    provide(dir_, "zanto.fnt", made_font);
}

void GameDir::level(int number, const Level& level) const {
    // The number is padded to two digits: 7 becomes level07.dat, 12 becomes level12.dat.
    const std::string name = (number < 10 ? "level0" : "level") + std::to_string(number) + ".dat";
    test::write_bytes(dir_ / name, level.bytes());
}

test::RunResult GameDir::play(std::vector<std::string> args, const std::string& keys,
                              const test::RunOptions& options) const {
    std::vector<std::string> all = {"--headless", "--trace", (dir_ / "trace.txt").string()};
    if (!keys.empty()) {
        test::write_text(dir_ / "keys.txt", keys);
        all.push_back("--keys");
        all.push_back((dir_ / "keys.txt").string());
    }
    all.insert(all.end(), args.begin(), args.end());
    test::RunOptions run_options = options;
    // Only an empty cwd is filled in. A caller may run the game elsewhere, and the trace and key
    // script still land here because their paths are passed in full.
    if (run_options.cwd.empty()) run_options.cwd = dir_.path();
    return test::run(test::program("zanto"), all, run_options);
}

std::vector<std::string> GameDir::trace_lines() const {
    if (!std::filesystem::exists(dir_ / "trace.txt")) return {};
    return test::lines(test::read_text(dir_ / "trace.txt"));
}

std::vector<Pass> GameDir::trace() const {
    std::vector<Pass> passes;
    for (const std::string& line : trace_lines())
        if (!line.empty()) passes.push_back(parse_pass(line));
    return passes;
}

Level plain_level() {
    return Level{}.floor(20, 0, 99, 31).add(tile(60, 2, 29)).at(5, 19);
}

// The line ends with a newline, so scripts are made by joining the results.
std::string key_at(long when, const std::string& up_down, const std::string& key) {
    return std::to_string(when) + " " + up_down + " " + key + "\n";
}

std::string key_for_pass(int k, const std::string& up_down, const std::string& key) {
    // The event is stamped one retrace before its pass, which then finds it waiting. If the first
    // pass is at 500, pass 0 gets 499 and pass 3 gets 502; this counts on one pass per retrace.
    return key_at(first_pass_retrace() + k - 1, up_down, key);
}

long first_pass_retrace() {
    // The probe is played once per test program and its result kept. If it throws, nothing is kept
    // and the next call plays it again.
    static const long retrace = [] {
        GameDir game;
        game.level(0, plain_level());
        game.play({"-S", "--frames", "2000"});
        const auto passes = game.trace();
        if (passes.empty()) throw std::runtime_error("the probe game wrote no trace");
        return passes.front().retrace;
    }();
    return retrace;
}

}  // namespace game_test
