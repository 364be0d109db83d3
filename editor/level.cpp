// Reading and writing the level file: header, tile records, enemy records, start record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/pc/dos.h"

using namespace edit;

EditorState editor;

namespace {

constexpr int kRecordBytes = 6;
constexpr std::int16_t kStartMarker = 255;

// Enemy kinds of the file and the map values that stand for them in the editor.
constexpr std::array<std::uint8_t, 4> kEnemyTiles = {61, 70, 72, 76};

std::int16_t word_at(const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void put_word(std::vector<std::uint8_t>& out, int value) {
    const auto word = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

// The cell a record's world position names, or -1 when it lies outside the map.
int cell_index(std::int16_t x, std::int16_t y) {
    const int column = x / kCellWidth;  // truncates toward zero, as the file's readers do
    const int row = y / kCellHeight;
    if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) return -1;
    return column * kMapRows + row;
}

// 61..78 stand for enemies in the map. The images without a kind of their own (62..69,
// 74, 75) are saved as the kind they picture; 77 and 78 belong to no enemy and are tiles.
bool is_enemy_tile(std::uint8_t value) {
    return value >= 61 && value <= 76;
}

std::int16_t enemy_kind(std::uint8_t value) {
    if (value <= 69) return 0;
    if (value <= 71) return 1;
    if (value <= 75) return 2;
    return 3;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// What a save would have written right after the level was loaded: the level is edited
// when a save would write something else.
std::optional<std::vector<std::uint8_t>> loadedBytes;

// The header a save writes: the counts of the map, the extra count as read, the name.
EditorHeader SavedHeader(std::string_view name) {
    int tiles = 0;
    int enemies = 0;
    for (std::uint8_t value : editor.map) {
        if (value == kEmptyCell) continue;
        ++(is_enemy_tile(value) ? enemies : tiles);
    }
    return EditorHeader{static_cast<std::int16_t>(tiles), static_cast<std::int16_t>(enemies),
                        editor.header.extraRecordCount, SpareWordFromName(name)};
}

// The level file of the map and the start cell under header.
std::vector<std::uint8_t> LevelBytes(const EditorHeader& header) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(8 + kRecordBytes * (header.tileRecordCount + header.enemyRecordCount + 1));
    put_word(bytes, header.tileRecordCount);
    put_word(bytes, header.enemyRecordCount);
    put_word(bytes, header.extraRecordCount);
    put_word(bytes, header.spareWord);
    for (bool enemy_pass : {false, true}) {
        for (int column = 0; column < kMapColumns; ++column) {
            for (int row = 0; row < kMapRows; ++row) {
                const std::uint8_t value = editor.map[column * kMapRows + row];
                if (value == kEmptyCell || is_enemy_tile(value) != enemy_pass) continue;
                put_word(bytes, column * kCellWidth);
                put_word(bytes, row * kCellHeight);
                put_word(bytes, enemy_pass ? enemy_kind(value) : value);
            }
        }
    }
    put_word(bytes, editor.startColumn * kCellWidth);
    put_word(bytes, editor.startRow * kCellHeight);
    put_word(bytes, kStartMarker);
    return bytes;
}

}  // namespace

void ClearEditorLevel() {
    std::fill(std::begin(editor.map), std::end(editor.map), kEmptyCell);
    editor.startColumn = 0;
    editor.startRow = 0;
    editor.header = EditorHeader{0, 0, 0, 0};
}

void LoadEditorLevel(std::string_view name) {
    ClearEditorLevel();
    dos::File file = dos::File::Open(name, dos::Access::ReadWrite).take();

    std::uint8_t head[8];
    file.Read(head);
    editor.header =
        EditorHeader{word_at(head), word_at(head + 2), word_at(head + 4), word_at(head + 6)};

    // One record at a time: a count the file does not hold ends in the short-read stop
    // after at most 32767 reads, and nothing is allocated for it.
    std::uint8_t record[kRecordBytes];
    for (int i = 0; i < editor.header.tileRecordCount; ++i) {
        file.Read(record);
        const int cell = cell_index(word_at(record), word_at(record + 2));
        if (cell >= 0) editor.map[cell] = record[4];
    }
    for (int i = 0; i < editor.header.enemyRecordCount; ++i) {
        file.Read(record);
        const int cell = cell_index(word_at(record), word_at(record + 2));
        const std::int16_t kind = word_at(record + 4);
        if (cell >= 0 && kind >= 0 && kind < static_cast<int>(kEnemyTiles.size())) {
            editor.map[cell] = kEnemyTiles[kind];
        }
    }
    file.Read(record);
    editor.startColumn = static_cast<std::int16_t>(word_at(record) / kCellWidth);
    editor.startRow = static_cast<std::int16_t>(word_at(record + 2) / kCellHeight);
    file.Close();
    loadedBytes = LevelBytes(SavedHeader(name));
}

std::int16_t SpareWordFromName(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size() && is_blank(name[i])) ++i;
    bool negative = false;
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) {
        negative = name[i] == '-';
        ++i;
    }
    if (i == name.size()) return 0;
    std::uint16_t value = 0;  // only the low 16 bits are kept, so wrapping is the intent
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        value = static_cast<std::uint16_t>(value * 10 + (name[i] - '0'));
    }
    if (negative) value = static_cast<std::uint16_t>(-value);
    return static_cast<std::int16_t>(value);
}

void SaveEditorLevel(std::string_view name, platform::Backup backup) {
    editor.header = SavedHeader(name);
    const std::vector<std::uint8_t> bytes = LevelBytes(editor.header);
    dos::Replacement file = dos::Replacement::Begin(name).take();
    file.Write(bytes);
    file.Commit(backup);
}

bool EditorLevelEdited(std::string_view name) {
    return loadedBytes && LevelBytes(SavedHeader(name)) != *loadedBytes;
}

std::vector<std::uint8_t> EditorLevelBytes(std::string_view name) {
    return LevelBytes(SavedHeader(name));
}
