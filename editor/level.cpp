// Reading and writing the level file: header, tile records, enemy records, start record.
#include <algorithm>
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

using levelfile::kEnemyMarkers;
using levelfile::kRecordBytes;

// The map's index of the cell a record's world position names, or -1 when it lies outside
// the map.
int cell_index(const levelfile::Record& record) {
    const auto cell = levelfile::CellOf(record);
    return cell ? cell->column * kMapRows + cell->row : -1;
}

// 61..76 stand for enemies in the map. The images without a kind of their own (62..69,
// 74, 75) are saved as the kind they picture; 77 and 78 belong to no enemy and are tiles.
bool is_enemy_tile(std::uint8_t value) {
    return value >= levelfile::kFirstEnemyTile && value <= kEnemyMarkers.back();
}

// The kind of the last marker at or below an enemy's map value.
std::int16_t enemy_kind(std::uint8_t value) {
    std::size_t kind = 0;
    while (kind + 1 < kEnemyMarkers.size() && value >= kEnemyMarkers[kind + 1]) ++kind;
    return static_cast<std::int16_t>(kind);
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
    bytes.reserve(static_cast<std::size_t>(
        levelfile::kHeaderBytes +
        kRecordBytes * (header.tileRecordCount + header.enemyRecordCount + 1)));
    levelfile::AppendHeader(bytes, header);
    for (bool enemy_pass : {false, true}) {
        for (int column = 0; column < kMapColumns; ++column) {
            for (int row = 0; row < kMapRows; ++row) {
                const std::uint8_t value = editor.map[column * kMapRows + row];
                if (value == kEmptyCell || is_enemy_tile(value) != enemy_pass) continue;
                levelfile::AppendRecord(bytes, column * kCellWidth, row * kCellHeight,
                                        enemy_pass ? enemy_kind(value) : value);
            }
        }
    }
    levelfile::AppendRecord(bytes, editor.startColumn * kCellWidth, editor.startRow * kCellHeight,
                            levelfile::kStartMarker);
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

    std::uint8_t head[levelfile::kHeaderBytes];
    file.Read(head);
    editor.header = levelfile::DecodeHeader(head);

    // One record at a time: a count the file does not hold ends in the short-read stop
    // after at most 32767 reads, and nothing is allocated for it.
    std::uint8_t record[kRecordBytes];
    for (int i = 0; i < editor.header.tileRecordCount; ++i) {
        file.Read(record);
        const levelfile::Record tile = levelfile::DecodeRecord(record);
        const int cell = cell_index(tile);
        if (cell >= 0) editor.map[cell] = static_cast<std::uint8_t>(tile.value & 0xFF);
    }
    for (int i = 0; i < editor.header.enemyRecordCount; ++i) {
        file.Read(record);
        const levelfile::Record enemy = levelfile::DecodeRecord(record);
        const int cell = cell_index(enemy);
        if (cell >= 0 && enemy.value >= 0 && enemy.value < static_cast<int>(kEnemyMarkers.size())) {
            editor.map[cell] = kEnemyMarkers[static_cast<std::size_t>(enemy.value)];
        }
    }
    file.Read(record);
    const levelfile::Record start = levelfile::DecodeRecord(record);
    editor.startColumn = static_cast<std::int16_t>(start.x / kCellWidth);
    editor.startRow = static_cast<std::int16_t>(start.y / kCellHeight);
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
