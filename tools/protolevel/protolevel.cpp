// Parsing the prototype's level source into the bytes of "level.da1".
#include "protolevel.h"

#include <array>
#include <optional>

#include "format/level_file.h"
#include "format/proto_level_file.h"
#include "source_text.h"

namespace protolevel {
namespace {

// The prototype's world is the game's, 100 x 100 cells.
constexpr int kWorldCells = levelfile::kMapColumns;
// A single constant bounds both columns and rows in Origin and MapRow, which is right only while
// the world is square.
static_assert(levelfile::kMapRows == kWorldCells);
constexpr int kMaxTile = 29;  // 30..37 are the hero's frames, the sheet ends at 37

using protofile::kStartTile;
using protofile::Record;

using sourcetext::number;
using sourcetext::quoted;
using sourcetext::split_words;

// Fed line by line by ParseProtoLevel: Header takes the lines up to and including "map", MapRow
// takes those after it, and Finish comes last. Faults are collected and do not stop the parse, so
// one run can report several; Finish returns bytes only when there are none. The file name is a
// view and must outlive the parser.
class Parser {
  public:
    explicit Parser(std::string_view fileName) : fileName_(fileName) {}

    void Header(int lineNumber, std::string_view line) {
        const auto words = split_words(line);
        if (words.empty() || words[0].front() == '#') return;
        const std::string_view word = words[0];
        if (word == "map" && words.size() == 1) {
            inMap_ = true;
        } else if (word == "background" && words.size() == 2) {
            Background(lineNumber, words[1]);
        } else if (word == "origin" && words.size() == 3) {
            Origin(lineNumber, words[1], words[2]);
        } else if (word == "tile" && words.size() == 3) {
            const auto tile = number(words[2], 0, kMaxTile);
            if (!tile) {
                Fail(lineNumber, "tile number " + quoted(words[2]) +
                                     " is not 0..29 (30..37 are the hero's frames)");
            }
            // A bad number still enters the character, as tile 0, so that its cells in the map are
            // not reported as unknown too. That 0 never reaches the output, because the recorded
            // error makes Finish withhold the bytes.
            Legend(lineNumber, words[1], static_cast<std::uint8_t>(tile.value_or(0)));
        } else if (word == "start" && words.size() == 2) {
            Legend(lineNumber, words[1], kStartTile);
        } else if (word == "map" || word == "background" || word == "origin" || word == "tile" ||
                   word == "start") {
            // A known word that matched no branch above has the wrong count. Descriptions are not
            // allowed here, so "tile a 5 wall" is refused.
            Fail(lineNumber, "wrong number of values for " + quoted(word));
        } else {
            Fail(lineNumber, "unknown word " + quoted(word));
        }
    }

    void MapRow(int lineNumber, std::string_view line) {
        // Blank lines advance the row too, as nothing is skipped in the map. With "origin 10 5",
        // the third character of the second map line is column 12, row 6, though a message calls
        // it map column 3.
        const int row = originRow_ + mapRows_;
        ++mapRows_;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == '.') continue;
            const int column = originColumn_ + static_cast<int>(i);
            const std::string where =
                quoted(line.substr(i, 1)) + " at map column " + std::to_string(i + 1);
            if (!legend_[c]) {
                Fail(lineNumber, where + " is not in the legend");
                continue;
            }
            // Checked for each character after '.' is skipped, so empty cells may run past the
            // world's edge. Passing it also means that both values fit the record's bytes.
            if (column >= kWorldCells || row >= kWorldCells) {
                Fail(lineNumber, where + " lies outside the world's " +
                                     std::to_string(kWorldCells) + " x " +
                                     std::to_string(kWorldCells) + " cells");
                continue;
            }
            const std::uint8_t tile = *legend_[c];
            if (tile == kStartTile) {
                // The line number doubles as the flag: lines count from 1, so 0 means that no
                // start cell has been seen.
                if (startLine_ != 0) {
                    Fail(lineNumber, "a second start cell (the first is on line " +
                                         std::to_string(startLine_) + ")");
                    continue;
                }
                startLine_ = lineNumber;
            }
            // Each position is visited once, so the records run row by row, left to right, without
            // duplicates.
            records_.push_back(
                {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), tile});
        }
    }

    bool InMap() const { return inMap_; }

    ParseResult Finish(int lastLine) {
        // This has to be recorded before the check below; otherwise a faultless header without a
        // map would produce a file with no records.
        if (!inMap_) Fail(lastLine, "no 'map' line");
        if (!errors_.empty()) return errors_;
        std::vector<std::uint8_t> bytes;
        // At most 100 x 100 cells: the count always fits the signed 16-bit field.
        protofile::AppendHeader(bytes, {static_cast<std::int16_t>(records_.size()), background_});
        for (const Record& r : records_) protofile::AppendRecord(bytes, r);
        return bytes;
    }

  private:
    void Background(int lineNumber, std::string_view word) {
        // A repeated line is reported but still read, so a bad value in it shows up in the same
        // run.
        if (backgroundLine_ != 0) Fail(lineNumber, "'background' given twice");
        backgroundLine_ = lineNumber;
        const auto kind = number(word, 0, 255);
        if (!kind) Fail(lineNumber, "background kind " + quoted(word) + " is not 0..255");
        background_ = static_cast<std::uint8_t>(kind.value_or(0));
    }

    void Origin(int lineNumber, std::string_view columnWord, std::string_view rowWord) {
        if (originLine_ != 0) Fail(lineNumber, "'origin' given twice");
        originLine_ = lineNumber;
        const auto column = number(columnWord, 0, kWorldCells - 1);
        const auto row = number(rowWord, 0, kWorldCells - 1);
        if (!column || !row) Fail(lineNumber, "origin is not a cell of 0..99, 0..99");
        // A bad word falls back to 0, which lets the map be read and its own faults be found.
        originColumn_ = column.value_or(0);
        originRow_ = row.value_or(0);
    }

    void Legend(int lineNumber, std::string_view key, std::uint8_t tile) {
        if (key.size() != 1 || key[0] == '.') {
            Fail(lineNumber, quoted(key) + " is not a single map character other than '.'");
            return;
        }
        const unsigned char c = static_cast<unsigned char>(key[0]);
        if (legend_[c]) {
            Fail(lineNumber, quoted(key) + " is already in the legend");
            return;
        }
        // A refused second start character stays out of the legend, so map cells that use it are
        // reported as well.
        if (tile == kStartTile && startKey_) {
            Fail(lineNumber, "a second start character");
            return;
        }
        if (tile == kStartTile) startKey_ = true;
        legend_[c] = tile;
    }

    std::string Message(int lineNumber, const std::string& reason) const {
        return std::string(fileName_) + ":" + std::to_string(lineNumber) + ": " + reason;
    }
    void Fail(int lineNumber, const std::string& reason) {
        errors_.push_back(Message(lineNumber, reason));
    }

    std::string_view fileName_;
    // An entry without a value means an undefined character, which must stay distinct from tile 0,
    // a valid number.
    std::array<std::optional<std::uint8_t>, 256> legend_{};
    bool startKey_ = false;
    bool inMap_ = false;
    int backgroundLine_ = 0, originLine_ = 0, startLine_ = 0;
    std::uint8_t background_ = 0;
    int originColumn_ = 0, originRow_ = 0;
    int mapRows_ = 0;
    std::vector<Record> records_;
    std::vector<std::string> errors_;
};

}  // namespace

ParseResult ParseProtoLevel(std::string_view text, std::string_view fileName) {
    Parser parser(fileName);
    const auto lines = sourcetext::split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        if (parser.InMap()) {
            parser.MapRow(lineNumber, lines[i]);
        } else {
            parser.Header(lineNumber, lines[i]);
        }
    }
    return parser.Finish(lines.empty() ? 1 : static_cast<int>(lines.size()));
}

}  // namespace protolevel
