// Parsers of the art sources: lines, directives and pixel grids, each error with its line.
#include "art_source.h"

#include <algorithm>

#include "source_text.h"

namespace art {

namespace {

using sourcetext::is_blank;
using sourcetext::number;
using sourcetext::quoted;

// The source split into lines (without "\n" or a trailing "\r"), numbered from 1.
class Lines {
  public:
    // No characters are copied, so the text handed to a parser must stay alive until that parser
    // returns.
    explicit Lines(std::string_view text) : lines_(sourcetext::split_lines(text)) {}
    // Signed, so that it compares directly with line numbers such as n + 1 + y. at() does no range
    // check, so callers test a line number against this count first.
    int count() const { return static_cast<int>(lines_.size()); }
    // Line n, counted from 1.
    std::string_view at(int n) const { return lines_[static_cast<std::size_t>(n - 1)]; }

  private:
    std::vector<std::string_view> lines_;
};

// The words of a directive line, its comment ('#' to the end) left out.
std::vector<std::string_view> words(std::string_view line) {
    // Without a '#', find gives npos and substr keeps the whole line. Because the cut comes before
    // the split, '#' cannot be a legend character: "legend # 5" shrinks to the single word
    // "legend" and is refused.
    return sourcetext::split_words(line.substr(0, line.find('#')));
}

// The parsers can return this directly, since a SourceError converts implicitly to Parsed<T> for
// whatever T they produce.
SourceError error(int line, std::string reason) {
    return SourceError{line, std::move(reason)};
}

// A pixel row: the line without trailing blanks, which editors tend to leave behind.
std::string_view row_text(std::string_view line) {
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    // Leading and inner blanks stay and count as columns. Nothing is cut at '#', which is an
    // ordinary character in a pixel row.
    return line;
}

}  // namespace

// Stops at the first fault, so a partly filled palette never leaves this function. Nothing has to
// be listed: a text of blank lines and comments gives 256 black entries, none marked as listed.
Parsed<Palette> parse_palette(std::string_view text) {
    Lines lines(text);
    Palette palette;
    // Serves only the message about duplicates. It is read only where `listed` is set, so the
    // initial 0 is never shown as a line number.
    std::array<int, 256> first_line{};
    for (int n = 1; n <= lines.count(); ++n) {
        auto w = words(lines.at(n));
        if (w.empty()) continue;
        // Comments are already gone here, so "7 255 0 0 # red" still counts four words.
        if (w.size() != 4) return error(n, "expected 'index red green blue'");
        auto index = number(w[0], 0, 255);
        if (!index) return error(n, "palette index " + quoted(w[0]) + " is not a number 0..255");
        std::array<std::uint8_t, 3> rgb{};
        for (int k = 0; k < 3; ++k) {
            auto c = number(w[static_cast<std::size_t>(k + 1)], 0, 255);
            if (!c) {
                return error(n, "colour component " + quoted(w[static_cast<std::size_t>(k + 1)]) +
                                    " is not a number 0..255");
            }
            // The 0..255 check above makes this narrowing lossless.
            rgb[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(*c);
        }
        auto i = static_cast<std::size_t>(*index);
        if (palette.listed[i]) {
            return error(n, "palette index " + std::to_string(*index) +
                                " given twice (first on line " + std::to_string(first_line[i]) +
                                ")");
        }
        palette.listed[i] = true;
        first_line[i] = n;
        palette.entries[i] = Rgb{rgb[0], rgb[1], rgb[2]};
    }
    return palette;
}

// Reads directive by directive; a "tile" directive also consumes the pixel rows below it by moving
// n forward. Legend and reserve lines may stand between tiles, and a tile can use only the
// characters declared above it.
Parsed<Sheet> parse_sheet(std::string_view text) {
    Lines lines(text);
    Sheet sheet;
    // -1 stands for "not given yet"; accepted counts start at 1, so the two cannot be confused.
    int declared_tiles = -1;
    // A separate flag is needed because 0 is both a valid key and the default of sheet.key.
    bool have_key = false;
    std::array<int, 256> legend;  // palette index per character, -1 undeclared
    // Zero would not do as the empty mark, because 0 is a valid palette index: every undeclared
    // character would then draw with colour 0.
    legend.fill(-1);
    // Checked by "legend", while "reserve" checks drawn_with. Each directive looks at the other's
    // table, so a clash is found whichever of the two comes first.
    std::array<bool, 256> reserved{};
    std::array<bool, 256> drawn_with{};  // palette indices that have a legend character
    for (int n = 1; n <= lines.count(); ++n) {
        auto w = words(lines.at(n));
        if (w.empty()) continue;
        const std::string_view what = w[0];
        if (what == "tiles") {
            if (w.size() != 2) return error(n, "expected 'tiles COUNT'");
            if (declared_tiles >= 0) return error(n, "tile count given twice");
            auto count = number(w[1], 1, 4096);
            if (!count) return error(n, "tile count " + quoted(w[1]) + " is not a number 1..4096");
            declared_tiles = *count;
        } else if (what == "key") {
            if (w.size() != 2) return error(n, "expected 'key INDEX'");
            if (have_key) return error(n, "key colour given twice");
            auto key = number(w[1], 0, 255);
            if (!key) return error(n, "key colour " + quoted(w[1]) + " is not a number 0..255");
            sheet.key = *key;
            have_key = true;
        } else if (what == "reserve") {
            if (w.size() != 3) return error(n, "expected 'reserve FIRST LAST'");
            auto first = number(w[1], 0, 255);
            auto last = number(w[2], 0, 255);
            // The two empty results are ruled out before the values are compared. "reserve 5 5" is
            // valid and reserves one index; "reserve 9 5" is refused.
            if (!first || !last || *first > *last) {
                return error(n, "reserved range " + quoted(w[1]) + ".." + quoted(w[2]) +
                                    " is not FIRST <= LAST within 0..255");
            }
            // Ranges may overlap, as marking an index twice changes nothing. An error halfway
            // leaves some indices marked, but the whole sheet is dropped with it.
            for (int i = *first; i <= *last; ++i) {
                if (drawn_with[static_cast<std::size_t>(i)]) {
                    return error(
                        n, "palette index " + std::to_string(i) + " is already in the legend");
                }
                reserved[static_cast<std::size_t>(i)] = true;
            }
        } else if (what == "legend") {
            // The size is in bytes, so a character that takes several bytes in UTF-8 is refused;
            // the legend table has one slot per byte value.
            if (w.size() != 3 || w[1].size() != 1) {
                return error(n, "expected 'legend CHARACTER INDEX'");
            }
            // Plain char may be signed, and a byte from 0x80 up would then become a negative index
            // into the table.
            auto c = static_cast<unsigned char>(w[1][0]);
            if (legend[c] >= 0)
                return error(n, "legend character " + quoted(w[1]) + " given twice");
            auto index = number(w[2], 0, 255);
            if (!index)
                return error(n, "palette index " + quoted(w[2]) + " is not a number 0..255");
            if (reserved[static_cast<std::size_t>(*index)]) {
                return error(n, "palette index " + std::to_string(*index) +
                                    " is reserved and cannot be drawn with");
            }
            // The next check compares with sheet.key, which before the "key" line holds only its
            // default 0.
            if (!have_key) return error(n, "the key colour must be given before the legend");
            // Other colours may have several characters, the key only one. With key 0, "legend .
            // 0" followed by "legend _ 0" fails, while two characters for colour 5 pass.
            if (*index == sheet.key && drawn_with[static_cast<std::size_t>(*index)]) {
                return error(n, "the key colour already has a legend character");
            }
            legend[c] = *index;
            drawn_with[static_cast<std::size_t>(*index)] = true;
        } else if (what == "tile") {
            if (declared_tiles < 0)
                return error(n, "'tiles COUNT' must come before the first tile");
            if (!have_key) return error(n, "'key INDEX' must come before the first tile");
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "opaque")) {
                return error(n, "expected 'tile NUMBER' or 'tile NUMBER opaque'");
            }
            // Tiles must come in order without gaps, so the count stored so far is the next
            // number. This is what makes tile n end up at tiles[n].
            const int expected = static_cast<int>(sheet.tiles.size());
            auto number_given = number(w[1], 0, 4095);
            if (!number_given || *number_given != expected) {
                return error(
                    n, "expected tile " + std::to_string(expected) + ", found " + quoted(w[1]));
            }
            // Catches a surplus tile at its own line: after "tiles 2", tiles 0 and 1 pass and
            // "tile 2" stops here.
            if (expected >= declared_tiles) {
                return error(n, "tile " + std::to_string(expected) + " is beyond the " +
                                    std::to_string(declared_tiles) + " tiles of the sheet");
            }
            // A third word, if there is one, has already been checked to be "opaque".
            const bool opaque = w.size() == 3;
            TilePixels pixels{};
            for (int y = 0; y < kTileHeight; ++y) {
                const int row_line = n + 1 + y;
                if (row_line > lines.count()) {
                    return error(row_line - 1, "tile " + std::to_string(expected) + " has " +
                                                   std::to_string(y) + " rows, expected " +
                                                   std::to_string(kTileHeight));
                }
                std::string_view row = row_text(lines.at(row_line));
                if (static_cast<int>(row.size()) != kTileWidth) {
                    return error(row_line, "row of tile " + std::to_string(expected) + " is " +
                                               std::to_string(row.size()) +
                                               " characters long, expected " +
                                               std::to_string(kTileWidth));
                }
                for (int x = 0; x < kTileWidth; ++x) {
                    auto c = static_cast<unsigned char>(row[static_cast<std::size_t>(x)]);
                    const int index = legend[c];
                    if (index < 0) {
                        return error(
                            row_line,
                            "character " + quoted(row.substr(static_cast<std::size_t>(x), 1)) +
                                " at column " + std::to_string(x + 1) + " is not in the legend");
                    }
                    // Only the key colour is transparent, so one such pixel contradicts the word
                    // "opaque".
                    if (opaque && index == sheet.key) {
                        return error(row_line, "opaque tile " + std::to_string(expected) +
                                                   " has a transparent pixel at column " +
                                                   std::to_string(x + 1));
                    }
                    // Stored row by row: with rows of 20, the pixel at x = 3, y = 2 goes to 2 * 20
                    // + 3 = 43.
                    pixels[static_cast<std::size_t>(y * kTileWidth + x)] =
                        static_cast<std::uint8_t>(index);
                }
            }
            // Both vectors grow together, and only after every row has passed, so opaque[n] always
            // describes tiles[n].
            sheet.tiles.push_back(pixels);
            sheet.opaque.push_back(opaque);
            n += kTileHeight;
        } else {
            return error(n, "unknown directive " + quoted(what));
        }
    }
    if (declared_tiles < 0) return error(std::max(1, lines.count()), "no 'tiles COUNT' line");
    // Surplus tiles were refused in the loop, so a difference here means too few.
    if (static_cast<int>(sheet.tiles.size()) != declared_tiles) {
        return error(std::max(1, lines.count()),
                     "the sheet has " + std::to_string(sheet.tiles.size()) + " tiles, expected " +
                         std::to_string(declared_tiles));
    }
    return sheet;
}

// Glyphs may come in any order and need not be complete; those left out keep zero bytes and
// defined = false. The height alone already makes a valid font.
Parsed<Font> parse_font(std::string_view text) {
    Lines lines(text);
    Font font;
    std::array<int, 256> first_line{};
    for (int n = 1; n <= lines.count(); ++n) {
        auto w = words(lines.at(n));
        if (w.empty()) continue;
        if (w[0] == "height") {
            if (w.size() != 2) return error(n, "expected 'height ROWS'");
            // Height 0 doubles as "not given", which works because accepted heights start at 1.
            if (font.height > 0) return error(n, "glyph height given twice");
            auto height = number(w[1], 1, 32);
            if (!height) return error(n, "glyph height " + quoted(w[1]) + " is not a number 1..32");
            font.height = *height;
            // Room for all 256 glyphs is made at once, so each can be written at its place in any
            // order. A height of 16 gives 4096 zero bytes, and a zero byte is a row of clear
            // pixels.
            font.bytes.assign(static_cast<std::size_t>(256 * font.height), 0);
        } else if (w[0] == "glyph") {
            if (font.height == 0) return error(n, "'height ROWS' must come before the first glyph");
            if (w.size() != 2) return error(n, "expected 'glyph CODE'");
            auto code = number(w[1], 0, 255);
            if (!code)
                return error(n, "character code " + quoted(w[1]) + " is not a number 0..255");
            auto c = static_cast<std::size_t>(*code);
            if (font.defined[c]) {
                return error(n, "glyph " + std::to_string(*code) + " given twice (first on line " +
                                    std::to_string(first_line[c]) + ")");
            }
            // Marked before its rows are read; a bad row then fails the whole parse, so a returned
            // font has the pixels of every defined glyph.
            font.defined[c] = true;
            first_line[c] = n;
            for (int y = 0; y < font.height; ++y) {
                const int row_line = n + 1 + y;
                if (row_line > lines.count()) {
                    return error(row_line - 1, "glyph " + std::to_string(*code) + " has " +
                                                   std::to_string(y) + " rows, expected " +
                                                   std::to_string(font.height));
                }
                std::string_view row = row_text(lines.at(row_line));
                // Each row fills exactly one byte, hence exactly 8 characters.
                if (row.size() != 8) {
                    return error(row_line, "glyph row is " + std::to_string(row.size()) +
                                               " characters long, expected 8");
                }
                std::uint8_t bits = 0;
                for (int x = 0; x < 8; ++x) {
                    const char p = row[static_cast<std::size_t>(x)];
                    if (p == '#') {
                        // The leftmost character sets the highest bit: "#......#" gives 0x80 |
                        // 0x01 = 0x81.
                        bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
                    } else if (p != '.') {
                        return error(
                            row_line,
                            "glyph pixel " + quoted(row.substr(static_cast<std::size_t>(x), 1)) +
                                " at column " + std::to_string(x + 1) + " is neither '#' nor '.'");
                    }
                }
                // Glyph 65 at height 16 starts at byte 65 * 16 = 1040, so its row 3 is byte 1043.
                font.bytes[c * static_cast<std::size_t>(font.height) +
                           static_cast<std::size_t>(y)] = bits;
            }
            n += font.height;
        } else {
            return error(n, "unknown directive " + quoted(w[0]));
        }
    }
    if (font.height == 0) return error(std::max(1, lines.count()), "no 'height ROWS' line");
    return font;
}

// A line is either a setting or a row of cells. Rows may differ in length, as no width is compared
// here.
Parsed<Scene> parse_scene(std::string_view text) {
    Lines lines(text);
    Scene scene;
    for (int n = 1; n <= lines.count(); ++n) {
        auto w = words(lines.at(n));
        if (w.empty()) continue;
        if (w[0] == "background" || w[0] == "block") {
            // The first stored row closes the part for settings.
            if (!scene.cells.empty()) return error(n, quoted(w[0]) + " must come before the rows");
            if (w.size() != 2) return error(n, "expected " + quoted(w[0]) + " TILE");
            // 4095 is the highest number a sheet can contain. The scene is parsed without its
            // sheet, so whether the tile exists there is not checked here.
            auto tile = number(w[1], 0, 4095);
            if (!tile) return error(n, "tile " + quoted(w[1]) + " is not a number");
            (w[0] == "background" ? scene.background : scene.block) = *tile;
            continue;
        }
        // Blank lines never reach this point, so an empty row of the picture has to be written
        // with at least one '.'.
        std::vector<int> row;
        for (auto word : w) {
            if (word == ".") {
                // Tile numbers start at 0, so -1 cannot be mistaken for one.
                row.push_back(-1);
                continue;
            }
            auto tile = number(word, 0, 4095);
            if (!tile)
                return error(n, "cell " + quoted(word) + " is neither a tile number nor '.'");
            row.push_back(*tile);
        }
        scene.cells.push_back(std::move(row));
    }
    if (scene.cells.empty()) return error(std::max(1, lines.count()), "the scene has no rows");
    return scene;
}

}  // namespace art
