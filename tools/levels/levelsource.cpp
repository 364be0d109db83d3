// Reads the text form of a level into the editor's map, refusing anything malformed.
#include "levelsource.h"

#include <optional>
#include <vector>

#include "source_text.h"

namespace levelsource {
namespace {

using levelfile::kEnemyMarkers;
using levelfile::kFirstEnemyTile;
using levelfile::kLastEnemyTile;
constexpr int kTiles = 100;
// Taken from the size of the marker table, so the range check in Legend, its message and
// EnemyMarker all follow the table when its length changes.
constexpr int kEnemyKinds = static_cast<int>(kEnemyMarkers.size());

// What a legend character stands for.
struct Meaning {
    enum Kind { None, Tile, Enemy, Start } kind = None;
    int value = 0;
};

// A character as a message shows it: printable ones quoted, others as \xNN.
std::string Quote(char c) {
    const auto u = static_cast<unsigned char>(c);
    // The range starts at 0x21, so a space comes out as '\x20' and not as a seemingly empty pair
    // of quotes. A tab, 0x09, gives '\x09' from its high digit 0 and its low digit 9.
    if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("'\\x") + kHex[u >> 4] + kHex[u & 15] + "'";
}

std::string QuoteText(std::string_view text) {
    constexpr std::size_t kShown = 24;
    std::string out = "\"";
    // The limit of 24 counts source characters before escaping, so a text with unprintable bytes
    // can come out longer. A space is shown as itself here, since the double quotes frame the
    // whole text.
    for (char c : text.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7F) ? std::string(1, c) : Quote(c);
    }
    if (text.size() > kShown) out += "...";
    return out + "\"";
}

using sourcetext::split_lines;
using sourcetext::split_words;

bool IsBlank(std::string_view line) {
    return split_words(line).empty();
}

// One to three digits: number() alone would take a minus sign, and numbers here are never
// negative.
std::optional<int> ParseNumber(std::string_view word) {
    // The length is checked apart from the value: "007" gives 7, while "0007" is refused. Legend
    // narrows the 0..999 range further.
    if (word.size() > 3 || word.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return sourcetext::number(word, 0, 999);
}

bool UsableCharacter(std::string_view word) {
    if (word.size() != 1) return false;
    const auto u = static_cast<unsigned char>(word[0]);
    // '.' is kept out because Grid skips it as an empty cell before looking at the legend. The
    // lower bound also excludes code 0, which startChar_ uses for "none yet".
    return u > 0x20 && u < 0x7F && word[0] != '.';
}

std::string Describe(const Meaning& m) {
    switch (m.kind) {
        case Meaning::Tile:
            return "tile " + std::to_string(m.value);
        case Meaning::Enemy:
            return "enemy kind " + std::to_string(m.value);
        case Meaning::Start:
            return "the start";
        case Meaning::None:
            break;
    }
    return "nothing";
}

// Works in two stages: Run reads the legend up to the "map" line, then Grid reads the rows with
// the finished legend. Both stop at the first fault and return its message in place of a map. The
// lines and the file name are views, so the caller's text must outlive the parser; the result
// holds no views.
class Parser {
  public:
    Parser(std::string_view text, std::string_view fileName)
        : lines_(split_lines(text)), file_(fileName) {}

    std::variant<LevelMap, std::string> Run() {
        std::size_t i = 0;
        for (; i < lines_.size(); ++i) {
            const auto words = split_words(lines_[i]);
            // Only lines before the grid can be comments. Inside the grid '#' is a cell like any
            // other, and the legend may define it.
            if (words.empty() || words[0].front() == '#') continue;
            if (words[0] == "map") {
                if (words.size() != 1) return Fail(i, "nothing may follow \"map\"");
                break;
            }
            if (auto error = Legend(i, words)) return *error;
        }
        if (i == lines_.size()) return Fail(i, "no grid: the line \"map\" is missing");
        if (startChar_ == 0) return Fail(i, "the legend names no start character");
        return Grid(i + 1);
    }

  private:
    std::string Fail(std::size_t index, const std::string& reason) const {
        return std::string(file_) + ":" + std::to_string(index + 1) + ": " + reason;
    }

    std::optional<std::string> Legend(std::size_t i, const std::vector<std::string_view>& words) {
        const std::string_view word = words[0];
        Meaning meaning;
        if (word == "tile" || word == "enemy") {
            if (words.size() < 3)
                return Fail(i, std::string(word) + " needs a character and a number");
            const auto number = ParseNumber(words[2]);
            if (word == "tile") {
                if (!number || *number >= kTiles)
                    return Fail(i, "tile number must be 0..99, not " + QuoteText(words[2]));
                // Marker tiles are refused, both bounds included, so that an enemy gets into the
                // map only through an enemy line.
                if (*number >= kFirstEnemyTile && *number <= kLastEnemyTile)
                    return Fail(i, "tile " + std::to_string(*number) +
                                       " is an enemy marker: use an enemy line");
                meaning = {Meaning::Tile, *number};
            } else {
                if (!number || *number >= kEnemyKinds)
                    return Fail(i, "enemy kind must be 0.." + std::to_string(kEnemyKinds - 1) +
                                       ", not " + QuoteText(words[2]));
                meaning = {Meaning::Enemy, *number};
            }
        } else if (word == "start") {
            if (words.size() < 2) return Fail(i, "start needs a character");
            if (startChar_ != 0) return Fail(i, "a second start character");
            meaning = {Meaning::Start, 0};
        } else {
            return Fail(i, "expected tile, enemy, start or map, found " + QuoteText(word));
        }
        const std::string_view symbol = words[1];
        if (!UsableCharacter(symbol))
            return Fail(i, QuoteText(symbol) +
                               " cannot stand for a cell: use one printable "
                               "character other than '.'");
        const auto index = static_cast<unsigned char>(symbol[0]);
        // A character keeps its first meaning: a repeated line is refused even when it says the
        // same thing again.
        if (legend_[index].kind != Meaning::None)
            return Fail(i, Quote(symbol[0]) + " already stands for " + Describe(legend_[index]));
        legend_[index] = meaning;
        if (meaning.kind == Meaning::Start) startChar_ = symbol[0];
        return std::nullopt;
    }

    std::variant<LevelMap, std::string> Grid(std::size_t first) {
        LevelMap map;
        // The array has no initialiser of its own, and the loop below writes nothing for '.' or
        // for the start cell, so both depend on this fill.
        map.cells.fill(kEmpty);
        bool startSeen = false;
        for (int row = 0; row < kRows; ++row) {
            const std::size_t i = first + static_cast<std::size_t>(row);
            if (i >= lines_.size())
                return Fail(i, "the grid ends after " + std::to_string(row) + " rows, expected " +
                                   std::to_string(kRows));
            const std::string_view line = lines_[i];
            // The exact length keeps the indexing below in range. Trailing spaces count as cells
            // and make a row too long; a '\r' at the end is already gone.
            if (line.size() != kColumns)
                return Fail(i, "row " + std::to_string(row) + " has " +
                                   std::to_string(line.size()) + " cells, expected " +
                                   std::to_string(kColumns));
            for (int column = 0; column < kColumns; ++column) {
                const char c = line[static_cast<std::size_t>(column)];
                if (c == '.') continue;
                const Meaning& m = legend_[static_cast<unsigned char>(c)];
                const std::string where =
                    " at column " + std::to_string(column) + ", row " + std::to_string(row);
                // Columns lie one after another: column 2, row 5 is cell 2 * 100 + 5 = 205.
                auto& cell = map.cells[static_cast<std::size_t>(column * kRows + row)];
                switch (m.kind) {
                    case Meaning::None:
                        return Fail(i, "character " + Quote(c) + where + " is not in the legend");
                    case Meaning::Tile:
                        cell = static_cast<std::uint8_t>(m.value);
                        break;
                    case Meaning::Enemy:
                        cell = EnemyMarker(m.value);
                        break;
                    case Meaning::Start:
                        if (startSeen) return Fail(i, "a second start" + where);
                        startSeen = true;
                        // The start is kept only as a position; its cell in the map stays empty.
                        map.startColumn = column;
                        map.startRow = row;
                        break;
                }
            }
        }
        const std::size_t end = first + kRows;
        if (!startSeen) return Fail(end - 1, "the grid has no start " + Quote(startChar_));
        for (std::size_t i = end; i < lines_.size(); ++i)
            if (!IsBlank(lines_[i]))
                return Fail(i, "text after the grid's " + std::to_string(kRows) + " rows");
        return map;
    }

    std::vector<std::string_view> lines_;
    std::string_view file_;
    // Indexed by the character as unsigned char, so the 256 entries cover whatever byte a grid
    // line holds, including those that are negative as a plain char.
    std::array<Meaning, 256> legend_{};
    char startChar_ = 0;
};

}  // namespace

std::uint8_t EnemyMarker(int kind) {
    // The range check keeps the index inside the table. Grid passes only kinds that Legend has
    // accepted, so the empty cell is for other callers.
    return kind >= 0 && kind < kEnemyKinds ? kEnemyMarkers[static_cast<std::size_t>(kind)] : kEmpty;
}

std::variant<LevelMap, std::string> ParseLevelSource(std::string_view text,
                                                     std::string_view fileName) {
    return Parser(text, fileName).Run();
}

}  // namespace levelsource
