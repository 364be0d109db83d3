// The level editor's state and its reading and writing of level files.
//
// Saving from another program (the level builder does this for the shipped levels):
//
//     ClearEditorLevel();                     // every cell empty, start (0, 0), header 0
//     editor.map[column * edit::kMapRows + row] = tile;  // 0..254, or an enemy marker
//     editor.startColumn = ...;  editor.startRow = ...;
//     SaveEditorLevel("level03.dat");
//
// SaveEditorLevel touches neither the screen nor the keyboard; it uses the dos:: file
// services, so it runs inside host::run like every program, and a file it cannot write
// ends the program through the run-time error stop with the old file left as it was.
// The level builder passes platform::Backup::None: a built level needs no backup.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "format/level_file.h"
#include "platform/pc/replace.h"

// Geometry of the map, in a namespace of its own: the game's headers name theirs alike.
namespace edit {
inline constexpr int kMapColumns = levelfile::kMapColumns;
inline constexpr int kMapRows = levelfile::kMapRows;
inline constexpr int kMapCells = kMapColumns * kMapRows;
inline constexpr std::uint8_t kEmptyCell = levelfile::kEmptyCell;
inline constexpr int kCellWidth = levelfile::kCellWidth;
inline constexpr int kCellHeight = levelfile::kCellHeight;

// The map window's last origin: 16 columns and 10 rows stay inside the world.
inline constexpr int kMaxViewX = (kMapColumns - 16) * kCellWidth;  // 1680
inline constexpr int kMaxViewY = (kMapRows - 10) * kCellHeight;    // 1260
}  // namespace edit

// The level file's header words, as read from the file and as written back; the extra
// count is carried along unchanged.
using EditorHeader = levelfile::Header;

struct EditorState {
    std::uint8_t map[edit::kMapCells];  // cell (c, r) at c * kMapRows + r; 255 empty
    std::int16_t viewX;                 // world x of the window's left edge, multiple of 20
    std::int16_t viewY;                 // world y of the window's top edge, multiple of 14
    std::int16_t cursorColumn;          // 0..15 inside the window
    std::int16_t cursorRow;             // 0..9 inside the window
    std::int16_t selectedTile;          // what Enter and fill mode place
    std::int16_t panelColumn;           // 0..9
    std::int16_t panelRow;              // 0..2
    std::int16_t startColumn;           // the hero's start cell
    std::int16_t startRow;
    std::int16_t panelPage;  // first tile column shown in the panel, 0..23
    char lastKey;
    bool mapFocus;    // arrows and Enter act on the map, else on the panel
    bool fillMode;    // after every key the cursor's cell gets selectedTile
    bool deleteMode;  // after every key the cursor's cell is emptied
    EditorHeader header;
};

extern EditorState editor;

// Every cell empty, the start cell (0, 0) and all header words 0.
void ClearEditorLevel();

// Reads the level file into the map, the start cell and the header. The file must exist and
// be writable; failures are the run-time error stop (2 missing, 5 refused, 100 short).
// Records naming a cell outside the map are skipped.
void LoadEditorLevel(std::string_view name);

// Writes the map, the start cell and the header as the level file name. The header's fourth
// word is name read as a number (0 when it is not one). The file is written beside the old
// one under a temporary name of its own and then renamed over it (dos::Replacement), so a
// failed save keeps the old file and two editors saving at once leave one whole save. With
// Backup::Keep the file replaced stays as NAME.bak.
void SaveEditorLevel(std::string_view name, platform::Backup backup = platform::Backup::Keep);

// Whether a save as name would write other bytes than a save right after loading.
bool EditorLevelEdited(std::string_view name);

// The bytes a save as name would write now.
std::vector<std::uint8_t> EditorLevelBytes(std::string_view name);

// The header's fourth word for a file name: its text read as a signed integer, leading
// blanks allowed, low 16 bits kept; 0 when the text is not entirely a number.
std::int16_t SpareWordFromName(std::string_view name);
