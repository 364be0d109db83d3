// The editor's commands and edges, applied to the state without screen or files.
#include "editor/commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "editor/editor.h"

using namespace edit;

namespace {

// A fresh editor: empty map, cursors reset, the view at the start cell.
void Start(int start_column = 0, int start_row = 0) {
    // PlaceEditorView derives the view from the start cell, so the cell has to be set first.
    ClearEditorLevel();
    editor.startColumn = static_cast<std::int16_t>(start_column);
    editor.startRow = static_cast<std::int16_t>(start_row);
    ResetEditorCursors();
    PlaceEditorView();
}

void Keys(const std::vector<std::uint8_t>& codes) {
    for (std::uint8_t code : codes) HandleEditorKey(code);
}

std::uint8_t Cell(int column, int row) {
    // The map is stored column by column: cell (3, 4) is at 3 * kMapRows + 4.
    return editor.map[column * kMapRows + row];
}

// Counts over the whole map, each comparison adding 0 or 1, so a test can show that no unexpected
// cell was painted.
int FilledCells() {
    int count = 0;
    for (std::uint8_t value : editor.map) count += value != kEmptyCell;
    return count;
}

TEST(EditorView, StartsAtTheStartCellInsideTheWorld) {
    struct Case {
        int column, row, view_x, view_y;
    };
    // The window shows 16 by 10 cells of 20 by 14 pixels, so in a map of 100 by 100 the view stops
    // at cell (84, 90), which is 84 * 20 = 1680 and 90 * 14 = 1260. Negative cells are held at 0.
    // 1638 * 20 and 2340 * 14 both give 32760, the last multiples of the cell size that fit a
    // signed 16-bit word.
    const Case cases[] = {
        {0, 0, 0, 0},         {10, 5, 200, 70}, {84, 90, 1680, 1260},
        {99, 99, 1680, 1260}, {-3, -1, 0, 0},   {1638, 2340, 1680, 1260},
    };
    for (const Case& c : cases) {
        Start(c.column, c.row);
        EXPECT_EQ(editor.viewX, c.view_x) << c.column;
        EXPECT_EQ(editor.viewY, c.view_y) << c.row;
        EXPECT_EQ(editor.cursorColumn, 0);
        EXPECT_EQ(editor.cursorRow, 0);
    }
}

TEST(EditorKeys, ArrowCodesMoveTheMapCursor) {
    struct Case {
        std::vector<std::uint8_t> codes;
        int cursor_column, cursor_row;
    };
    // M is Right's code, K Left's, P Down's and H Up's, so the last case goes 2 right, 1 left, 1
    // down and 1 up, ending at (1, 0).
    const Case cases[] = {
        {{key::kRight}, 1, 0},
        {{key::kDown, key::kDown}, 0, 2},
        {{key::kRight, key::kRight, key::kLeft}, 1, 0},
        {{key::kDown, key::kUp}, 0, 0},
        {{0, key::kRight}, 1, 0},  // the 0 of an extended key does nothing
        {{'M', 'P'}, 1, 1},        // capital letters share the arrows' codes
        {{'M', 'M', 'K', 'P', 'H'}, 1, 0},
    };
    for (const Case& c : cases) {
        Start(10, 10);
        Keys(c.codes);
        EXPECT_EQ(editor.cursorColumn, c.cursor_column);
        EXPECT_EQ(editor.cursorRow, c.cursor_row);
        EXPECT_EQ(editor.viewX, 200);
        EXPECT_EQ(editor.viewY, 140);
    }
}

// Of 16 moves right, 15 take the cursor to column 15 and the last scrolls the view from 200 to
// 220. Of 10 moves down, 9 reach row 9 and the last adds 14. On the way back the view scrolls only
// once the cursor is at the opposite edge.
TEST(EditorKeys, PushingTheWindowEdgeScrollsOneCell) {
    Start(10, 10);
    Keys(std::vector<std::uint8_t>(16, key::kRight));
    EXPECT_EQ(editor.cursorColumn, 15);
    EXPECT_EQ(editor.viewX, 220);
    Keys(std::vector<std::uint8_t>(10, key::kDown));
    EXPECT_EQ(editor.cursorRow, 9);
    EXPECT_EQ(editor.viewY, 154);
    Keys(std::vector<std::uint8_t>(16, key::kLeft));
    EXPECT_EQ(editor.cursorColumn, 0);
    EXPECT_EQ(editor.viewX, 200);
    Keys(std::vector<std::uint8_t>(10, key::kUp));
    EXPECT_EQ(editor.cursorRow, 0);
    EXPECT_EQ(editor.viewY, 140);
}

TEST(EditorKeys, WorldEdgesHoldTheView) {
    Start(0, 0);
    Keys({key::kLeft, key::kUp});
    EXPECT_EQ(editor.viewX, 0);
    EXPECT_EQ(editor.viewY, 0);
    EXPECT_EQ(editor.cursorColumn, 0);
    EXPECT_EQ(editor.cursorRow, 0);

    // The view is held at cell (84, 90), but the cursor can still cross the window; the keys left
    // over after 15 columns and 9 rows change nothing.
    Start(99, 99);
    Keys(std::vector<std::uint8_t>(20, key::kRight));
    Keys(std::vector<std::uint8_t>(20, key::kDown));
    EXPECT_EQ(editor.viewX, 1680);
    EXPECT_EQ(editor.viewY, 1260);
    EXPECT_EQ(editor.cursorColumn, 15);
    EXPECT_EQ(editor.cursorRow, 9);
}

// Switching the mode on paints column 84, 15 moves paint 85 to 99, and the 5 keys left over paint
// column 99 again: 16 cells.
TEST(EditorKeys, FillModeAtTheRightEdgePaintsOnlyColumn99) {
    Start(84, 0);
    editor.selectedTile = 5;
    Keys({key::kFillMode});
    Keys(std::vector<std::uint8_t>(20, key::kRight));
    for (int column = 84; column < kMapColumns; ++column) EXPECT_EQ(Cell(column, 0), 5);
    EXPECT_EQ(FilledCells(), 16);
}

TEST(EditorKeys, EnterPlacesTheLowByteOfTheSelectedTile) {
    Start(3, 4);
    editor.selectedTile = 42;
    Keys({key::kEnter});
    EXPECT_EQ(Cell(3, 4), 42);
    // 263 is 0x107 and a map cell is one byte, so 7 is stored.
    editor.selectedTile = 256 + 7;
    Keys({key::kRight, key::kEnter});
    EXPECT_EQ(Cell(4, 4), 7);
    EXPECT_EQ(FilledCells(), 2);
}

TEST(EditorKeys, PanelSelectsTilesAndKeepsItsFocus) {
    Start();
    Keys({key::kTab, key::kRight, key::kRight, key::kDown, key::kEnter});
    EXPECT_FALSE(editor.mapFocus);
    // Tiles run down the panel's columns, three to a column: column 2, row 1 is tile 7.
    EXPECT_EQ(editor.selectedTile, 2 * 3 + 1);
    EXPECT_EQ(editor.cursorColumn, 0);  // the map cursor stays put
    Keys({key::kEnter});
    EXPECT_EQ(FilledCells(), 0);  // Enter on the panel never touches the map
    Keys({key::kTab, key::kEnter});
    EXPECT_TRUE(editor.mapFocus);
    EXPECT_EQ(Cell(0, 0), 7);
}

// The tile is (page + column) * 3 + row. Of 40 moves right, 9 reach column 9, 23 turn pages and 8
// do nothing; with row 2 that gives (23 + 9) * 3 + 2 = 98. Going left, 9 moves reach column 0 and
// the tenth turns back one page.
TEST(EditorKeys, PanelPagesAtItsEdgesUpToTile98) {
    Start();
    Keys({key::kTab});
    Keys(std::vector<std::uint8_t>(40, key::kRight));
    EXPECT_EQ(editor.panelColumn, 9);
    EXPECT_EQ(editor.panelPage, 23);
    Keys(std::vector<std::uint8_t>(5, key::kDown));
    EXPECT_EQ(editor.panelRow, 2);
    Keys({key::kEnter});
    EXPECT_EQ(editor.selectedTile, 98);
    Keys(std::vector<std::uint8_t>(10, key::kLeft));
    EXPECT_EQ(editor.panelColumn, 0);
    EXPECT_EQ(editor.panelPage, 22);
    Keys(std::vector<std::uint8_t>(30, key::kLeft));
    EXPECT_EQ(editor.panelPage, 0);
    Keys(std::vector<std::uint8_t>(5, key::kUp));
    EXPECT_EQ(editor.panelRow, 0);
    EXPECT_EQ(editor.viewX, 0);  // panel moves never scroll the map
}

TEST(EditorKeys, DeleteEmptiesTheMapCursorsCellInEitherFocus) {
    struct Case {
        std::vector<std::uint8_t> codes;
    };
    const Case cases[] = {
        {{key::kDelete}}, {{'S'}}, {{key::kTab, key::kDelete}}, {{key::kTab, 'S'}}};
    for (const Case& c : cases) {
        Start(2, 2);
        editor.map[2 * kMapRows + 2] = 30;
        editor.map[3 * kMapRows + 2] = 31;
        Keys(c.codes);
        EXPECT_EQ(Cell(2, 2), kEmptyCell);
        EXPECT_EQ(Cell(3, 2), 31);
    }
}

TEST(EditorKeys, FillAndDeleteModesExcludeEachOther) {
    Start(5, 5);
    editor.selectedTile = 9;
    Keys({key::kFillMode});
    EXPECT_TRUE(editor.fillMode);
    EXPECT_EQ(Cell(5, 5), 9);  // painted at once
    Keys({key::kDown});
    EXPECT_EQ(Cell(5, 6), 9);
    Keys({key::kDeleteMode});
    EXPECT_TRUE(editor.deleteMode);
    EXPECT_FALSE(editor.fillMode);
    EXPECT_EQ(Cell(5, 6), kEmptyCell);  // cleared at once
    // Delete mode is still on, so going back to (5, 5) clears the tile painted there first.
    Keys({key::kUp});
    EXPECT_EQ(FilledCells(), 0);
    Keys({key::kDeleteMode, key::kRight});
    EXPECT_FALSE(editor.deleteMode);
    Keys({key::kFillMode, key::kFillMode, key::kRight});
    EXPECT_FALSE(editor.fillMode);
    EXPECT_EQ(Cell(6, 5), 9);  // painted when fill mode went on
    EXPECT_EQ(Cell(7, 5), kEmptyCell);
    EXPECT_EQ(FilledCells(), 1);
}

TEST(EditorKeys, ModesActAfterEveryKeyInEitherFocus) {
    Start(5, 5);
    editor.selectedTile = 9;
    // The mode paints the map cursor's cell, so while the panel has the focus Right only paints
    // (5, 5) again.
    Keys({key::kTab, key::kFillMode, key::kRight});
    EXPECT_EQ(Cell(5, 5), 9);
    EXPECT_EQ(FilledCells(), 1);  // the panel moved, not the map cursor
    Keys({'x', key::kTab, key::kRight});
    EXPECT_EQ(Cell(6, 5), 9);
}

TEST(EditorKeys, MMovesTheStartAndKeepsTheCellsTile) {
    Start(1, 1);
    editor.map[4 * kMapRows + 3] = 12;
    Keys({key::kRight, key::kRight, key::kRight, key::kDown, key::kDown, key::kMoveStart});
    EXPECT_EQ(editor.startColumn, 4);
    EXPECT_EQ(editor.startRow, 3);
    EXPECT_EQ(Cell(4, 3), 12);
    // The second M gives (4, 3) again, so the view did not follow the new start: with the cursor 3
    // columns and 2 rows in, the start would have become (7, 5).
    Keys({key::kTab, key::kRight, key::kMoveStart});  // acts on the map cursor, not the panel
    EXPECT_EQ(editor.startColumn, 4);
    EXPECT_EQ(editor.startRow, 3);
}

TEST(EditorKeys, OtherCodesChangeNothing) {
    Start(7, 7);
    editor.map[7 * kMapRows + 7] = 3;
    // The editor is not reset between codes, so a stray effect would still show in the checks
    // after the loop. Codes are skipped by value, which also leaves out capitals that share a
    // command's code, such as S.
    for (int code = 0; code < 256; ++code) {
        switch (code) {
            case key::kTab:
            case key::kEnter:
            case key::kEsc:
            case key::kUp:
            case key::kLeft:
            case key::kRight:
            case key::kDown:
            case key::kDelete:
            case key::kDeleteMode:
            case key::kFillMode:
            case key::kMoveStart:
                continue;
        }
        HandleEditorKey(static_cast<std::uint8_t>(code));
        EXPECT_EQ(editor.lastKey, static_cast<char>(code));
    }
    EXPECT_EQ(Cell(7, 7), 3);
    EXPECT_EQ(FilledCells(), 1);
    EXPECT_EQ(editor.cursorColumn, 0);
    EXPECT_EQ(editor.viewX, 140);
    EXPECT_TRUE(editor.mapFocus);
    EXPECT_FALSE(editor.fillMode);
    EXPECT_FALSE(editor.deleteMode);
    EXPECT_EQ(editor.startColumn, 7);
}

TEST(EditorKeys, EscOnlyRecordsTheKey) {
    Start(7, 7);
    Keys({key::kEsc});
    EXPECT_EQ(editor.lastKey, 27);
    EXPECT_EQ(FilledCells(), 0);
}

TEST(SpareWord, IsTheNameReadAsANumber) {
    struct Case {
        const char* name;
        int word;
    };
    // The low 16 bits are read as signed: 70000 - 65536 = 4464, and 32768 turns into -32768.
    // Blanks and a sign may lead, but anything after the digits makes the result 0. Twenty nines
    // give -1 whether the number is cut or held at a signed maximum, as the low 16 bits are ones
    // in both.
    const Case cases[] = {
        {"7", 7},          {"level03.dat", 0}, {"  12", 12},    {"\t5", 5},
        {"-3", -3},        {"+40", 40},        {"007", 7},      {"32767", 32767},
        {"32768", -32768}, {"65536", 0},       {"70000", 4464}, {"-32768", -32768},
        {"", 0},           {"   ", 0},         {"-", 0},        {"12 ", 0},
        {"1e3", 0},        {"0x10", 0},        {"dir/7", 0},    {"99999999999999999999", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(SpareWordFromName(c.name), c.word) << c.name;
}

}  // namespace
