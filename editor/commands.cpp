// The editor's start-up, its commands, the edges of window, panel and world, and the loop.
#include "editor/commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "display/font.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "editor/editor.h"
#include "editor/screen.h"
#include "platform/pc/dos.h"
#include "platform/pc/keyboard.h"

using namespace edit;

const char kEditorUsage[] =
    "Arguments: FILE\n"
    "  FILE       the level file to edit, such as level03.dat; it must exist. zanto.dat\n"
    "             and zanto.fnt are read from the current directory. Esc writes FILE back.\n"
    "Keys:\n"
    "  arrows     move the map cursor (scrolls at the window's edge) or the panel cursor\n"
    "  Tab        switch between the map and the tile panel\n"
    "  Enter      map: put the selected tile; panel: select the tile under the cursor\n"
    "  Delete     empty the cell under the map cursor\n"
    "  f          fill mode on or off: every key puts the selected tile under the cursor\n"
    "  d          delete mode on or off: every key empties the cell under the cursor\n"
    "  m          the hero starts in the cell under the map cursor\n"
    "  Esc        save and quit\n"
    "  Ctrl-Break quit without saving (exit code 255)\n";

namespace {

// The level file named on the command line.
std::string levelName;

constexpr int kWindowColumns = 16;
constexpr int kWindowRows = 10;
constexpr int kPanelColumns = 10;
constexpr int kPanelRows = 3;
constexpr int kLastPanelPage = 23;

std::int16_t word(int value) {
    return static_cast<std::int16_t>(value);
}

// The map column and row under the map cursor. The view is kept inside the world, so they
// always name a cell of the map.
int CursorMapColumn() {
    return editor.viewX / kCellWidth + editor.cursorColumn;
}

int CursorMapRow() {
    return editor.viewY / kCellHeight + editor.cursorRow;
}

std::uint8_t& CursorCell() {
    return editor.map[CursorMapColumn() * kMapRows + CursorMapRow()];
}

void MoveCursor(int columns, int rows) {
    if (editor.mapFocus) {
        editor.cursorColumn = word(editor.cursorColumn + columns);
        editor.cursorRow = word(editor.cursorRow + rows);
    } else {
        editor.panelColumn = word(editor.panelColumn + columns);
        editor.panelRow = word(editor.panelRow + rows);
    }
}

void Command(std::uint8_t code) {
    switch (code) {
        case key::kTab:
            editor.mapFocus = !editor.mapFocus;
            break;
        case key::kEnter:
            if (editor.mapFocus) {
                CursorCell() = static_cast<std::uint8_t>(editor.selectedTile);
            } else {
                editor.selectedTile =
                    word((editor.panelColumn + editor.panelPage) * kPanelRows + editor.panelRow);
            }
            break;
        case key::kRight:
            MoveCursor(1, 0);
            break;
        case key::kLeft:
            MoveCursor(-1, 0);
            break;
        case key::kDown:
            MoveCursor(0, 1);
            break;
        case key::kUp:
            MoveCursor(0, -1);
            break;
        case key::kDelete:
            CursorCell() = kEmptyCell;
            break;
        case key::kFillMode:
            editor.fillMode = !editor.fillMode;
            editor.deleteMode = false;
            break;
        case key::kDeleteMode:
            editor.deleteMode = !editor.deleteMode;
            editor.fillMode = false;
            break;
        case key::kMoveStart:
            editor.startColumn = word(CursorMapColumn());
            editor.startRow = word(CursorMapRow());
            break;
        default:
            break;
    }
}

// A cursor pushed past the window's edge stays on the edge, and the view moves one cell.
void ScrollAtEdge(std::int16_t& cursor, std::int16_t& view, int cells, int cellSize) {
    if (cursor > cells - 1) {
        cursor = word(cells - 1);
        view = word(view + cellSize);
    }
    if (cursor < 0) {
        cursor = 0;
        view = word(view - cellSize);
    }
}

void WindowEdge() {
    ScrollAtEdge(editor.cursorColumn, editor.viewX, kWindowColumns, kCellWidth);
    ScrollAtEdge(editor.cursorRow, editor.viewY, kWindowRows, kCellHeight);
}

void PanelEdge() {
    if (editor.panelColumn < 0) {
        editor.panelColumn = 0;
        editor.panelPage = word(std::max(editor.panelPage - 1, 0));
    }
    if (editor.panelColumn > kPanelColumns - 1) {
        editor.panelColumn = kPanelColumns - 1;
        editor.panelPage = word(std::min(editor.panelPage + 1, kLastPanelPage));
    }
    editor.panelRow = word(std::clamp<int>(editor.panelRow, 0, kPanelRows - 1));
}

void WorldEdge() {
    editor.viewX = word(std::clamp<int>(editor.viewX, 0, kMaxViewX));
    editor.viewY = word(std::clamp<int>(editor.viewY, 0, kMaxViewY));
}

void Modes() {
    if (editor.fillMode) CursorCell() = static_cast<std::uint8_t>(editor.selectedTile);
    if (editor.deleteMode) CursorCell() = kEmptyCell;
}

}  // namespace

void ResetEditorCursors() {
    editor.cursorColumn = 0;
    editor.cursorRow = 0;
    editor.panelColumn = 0;
    editor.panelRow = 0;
    editor.panelPage = 0;
    editor.selectedTile = 0;
    editor.mapFocus = true;
    editor.fillMode = false;
    editor.deleteMode = false;
}

void PlaceEditorView() {
    // A start cell left of or above the world (only in a file the editor did not write)
    // would put the cursor outside the map: the view is raised to the world's edge too.
    editor.viewX = word(std::clamp(editor.startColumn * kCellWidth, 0, kMaxViewX));
    editor.viewY = word(std::clamp(editor.startRow * kCellHeight, 0, kMaxViewY));
}

void HandleEditorKey(std::uint8_t code) {
    editor.lastKey = static_cast<char>(code);
    Command(code);
    WindowEdge();
    PanelEdge();
    WorldEdge();
    Modes();
}

std::optional<host::UnsavedWork> UnsavedEditorLevel() {
    if (!EditorLevelEdited(levelName)) return std::nullopt;
    return host::UnsavedWork{"level", levelName + ".save", EditorLevelBytes(levelName)};
}

void RunEditor() {
    if (dos::ParamCount() < 1) return;
    levelName = dos::ParamStr(1);
    const std::string& name = levelName;
    ResetEditorCursors();
    SetVideoMode(0x13);
    SetDrawTarget(AllocFrameBuffer());
    LoadTileSheet("zanto.dat");
    LoadFont(14, "zanto.fnt");
    SetupEditorPalette();
    LoadEditorLevel(name);
    // A save that cannot be made is found now, before anything is edited.
    dos::RequireReplaceable(name, platform::Backup::Keep);
    PlaceEditorView();
    DrawEditorFrame();

    checkBreak = true;  // Ctrl-Break while waiting for a key ends the editor unsaved (255)
    std::uint8_t code = 0;
    do {
        code = TakeKey();
        HandleEditorKey(code);
        DrawEditorFrame();
        FlushTypeAhead();
    } while (code != key::kEsc);

    SetVideoMode(3);
    SaveEditorLevel(name);
}
