// Drawing the editor's screen: background bars, map window, start marker, panel, cursor and
// mode message, built in the frame buffer and shown in one copy.
#include "editor/screen.h"

#include <cstdint>

#include "display/blit.h"
#include "display/font.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "editor/editor.h"

using namespace edit;

namespace {

// Builds each frame in the draw target from back to front, reading the shared editor state, and
// copies it to the screen once it is complete. The order of the layers matters: tiles and the
// start marker may spill below the map window, so the panel is drawn after them, and the cursor
// comes after the panel because it may stand inside it. Map positions lose the view offset on
// their way to the screen. The palette has to be set up beforehand, since the bars and the panel
// use its grey ramp.
constexpr int kWindowHeight = 140;  // map window rows; the panel takes the 60 below
constexpr int kSheetTiles = kGameSheetBytes / (kTileWidth * kTileHeight);  // 100

constexpr std::uint8_t kMessageColour = 5;
constexpr std::uint8_t kLegendColour = 47;
constexpr std::uint8_t kFirstBarColour = 200;
constexpr int kBarColours = 33;
constexpr std::uint8_t kPanelDark = 206;
constexpr std::uint8_t kPanelFill = 210;
constexpr std::uint8_t kPanelLight = 216;
constexpr std::uint8_t kWhite = 255;
constexpr std::uint8_t kMarkerChar = 'M';

// A 16-bit screen coordinate; values computed in int wrap as the 16-bit original's did.
std::int16_t coord(int value) {
    return static_cast<std::int16_t>(value);
}

// Tiles 100..254 have no picture in the sheet and are left undrawn, like 200 and 255.
void DrawTile(int x, int y, int tile) {
    if (tile < 0 || tile >= kSheetTiles) return;
    // The sheet is one tile wide with the pictures stacked, so tile n starts n * kTileHeight rows
    // down.
    BlitKeyed(coord(x), coord(y), kTileWidth, kTileHeight, 0,
              static_cast<std::uint16_t>(tile * kTileHeight), kTileWidth, tileSheet);
}

void DrawShadowedText(int x, int y, const char* text, std::uint8_t colour) {
    // The shadow goes first, so that the coloured text covers it where they overlap.
    DrawText(coord(x + 1), coord(y + 1), text, 0);
    DrawText(coord(x), coord(y), text, colour);
}

void DrawBars() {
    // The bars move one pixel for every two of the view. 66 is twice kBarColours, so the pattern
    // wraps without a jump: viewX 65 gives shift 32, viewX 66 gives 0.
    const int shift = (editor.viewX % 66) / 2;
    for (int x = 0; x < kScreenWidth; ++x) {
        VerticalLine(coord(x), 0, kWindowHeight,
                     static_cast<std::uint8_t>(kFirstBarColour + (shift + x) % kBarColours));
    }
}

void DrawMap() {
    const int view_x = editor.viewX;
    const int view_y = editor.viewY;
    for (int column = 0; column < kMapColumns; ++column) {
        const int x = column * kCellWidth;
        // A column partly off the left edge is kept: with view_x 30, column 1 (x 20) is drawn at
        // -10.
        if (x < view_x - kCellWidth || x >= view_x + kScreenWidth) continue;
        for (int row = 0; row < kMapRows; ++row) {
            const int y = row * kCellHeight;
            if (y < view_y - kCellHeight || y >= view_y + kWindowHeight) continue;
            // Cells are stored column by column: column 2, row 5 is at index 205. An empty cell,
            // 255, draws nothing, so the bars show through.
            DrawTile(x - view_x, y - view_y, editor.map[column * kMapRows + row]);
        }
    }
}

void DrawStartMarker() {
    DrawChar(coord(kCellWidth * editor.startColumn - editor.viewX + 6),
             coord(kCellHeight * editor.startRow - editor.viewY + 3), kMarkerChar, kWhite);
}

void DrawCursor() {
    if (editor.mapFocus) {
        // The map cursor counts cells from the window's corner, not the map's, so no view offset
        // is subtracted.
        const int x = kCellWidth * editor.cursorColumn;
        const int y = kCellHeight * editor.cursorRow;
        DrawTile(x, y, editor.selectedTile);
        FrameRect(coord(x), coord(y), kCellWidth - 1, kCellHeight - 1, kWhite);
    } else {
        // 110 and 150 are the corner of the tile strip in DrawTilePanel and must change together
        // with it. Panel column 2, row 1 gives (150, 164).
        FrameRect(coord(110 + kCellWidth * editor.panelColumn),
                  coord(150 + kCellHeight * editor.panelRow), kCellWidth - 1, kCellHeight - 1,
                  kWhite);
    }
}

void DrawModeMessage() {
    if (editor.fillMode) DrawShadowedText(10, 120, "Fill mode on", kMessageColour);
    if (editor.deleteMode) DrawShadowedText(10, 120, "Delete mode on", kMessageColour);
}

}  // namespace

void SetupEditorPalette() {
    for (int index = 1; index <= 255; ++index) {
        const PaletteEntry& entry = paletteTable[index];
        SetDacEntry(static_cast<std::uint8_t>(index), entry.red, entry.green, entry.blue);
    }
    // Runs after the table is loaded, since it replaces entries 200..232. At k = 4 entry 204 gets
    // 16 and entry 220 gets 48; both ramps write entry 216, with the same 64.
    for (int k = 0; k <= 16; ++k) {
        const auto rising = static_cast<std::uint8_t>(4 * k);
        const auto falling = static_cast<std::uint8_t>(64 - 4 * k);
        SetDacEntry(static_cast<std::uint8_t>(200 + k), rising, rising, rising);
        SetDacEntry(static_cast<std::uint8_t>(216 + k), falling, falling, falling);
    }
    SetDacEntry(kWhite, 255, 255, 255);
}

void DrawTilePanel() {
    FillRect(2, 142, 316, 56, kPanelFill);

    // Light lines at the top and left, dark ones at the bottom and right, make the panel look
    // raised.
    HorizontalLine(0, 140, 319, kPanelLight);
    HorizontalLine(1, 141, 317, kPanelLight);
    VerticalLine(0, 140, 60, kPanelLight);
    VerticalLine(1, 141, 59, kPanelLight);

    HorizontalLine(2, 198, 317, kPanelDark);
    HorizontalLine(1, 199, 319, kPanelDark);
    VerticalLine(318, 141, 59, kPanelDark);
    VerticalLine(319, 140, 58, kPanelDark);

    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Tiles run down each column of three, and panelPage counts columns, not whole strips:
            // with panelPage 2, i = 1 and j = 2 show tile 11.
            DrawTile(110 + kCellWidth * i, 150 + kCellHeight * j, (i + editor.panelPage) * 3 + j);
        }
    }

    DrawChar(6, 146, kMarkerChar, 0);
    DrawChar(5, 145, kMarkerChar, kWhite);
    DrawShadowedText(15, 145, "-Zanto", kLegendColour);

    FrameRect(107, 147, 205, 47, kLegendColour);
}

void DrawEditorFrame() {
    ClearTarget(0);
    DrawBars();
    DrawMap();
    DrawStartMarker();
    DrawTilePanel();
    DrawCursor();
    DrawModeMessage();
    // Waiting right before the copy, with the frame already built, keeps the drawing time out of
    // the retrace.
    WaitRetrace();
    CopyToScreen(drawTarget);
}
