// The scrolling backgrounds: colour bars, one tile repeated, tiles under a layer of blocks.
#include "display/background.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/blit.h"
#include "display/tilesheet.h"
#include "display/video.h"

namespace {

constexpr int kTiledSheetRow = 1316;               // tile 94
constexpr int kLayerSheetRow = 1218;               // tile 87
constexpr int kBlockSheetRow = 1232;               // the 20 x 28 block of tiles 88 and 89
constexpr int kBlockStepX = 80, kBlockStepY = 56;  // the grid of blocks over tile 87

// 320 columns cycling through the 33 ramp entries first..last, moving at half the camera's speed.
void DrawBars(int cameraX, int first, int last) {
    int c = (cameraX % 66) / 2 + first;
    for (int x = 0; x < kScreenWidth; ++x) {
        VerticalLine(static_cast<std::int16_t>(x), 0, kScreenHeight, static_cast<std::uint8_t>(c));
        c = c + 1;
        if (c > last) c = first;
    }
}

// Screen row d as the Length bytes from byte `from` of `twice` (a period of the row stored
// twice over) repeated: copies of a constant size, which the compiler turns into a few
// vector moves each.
template <int Length>
void RepeatRow(std::uint8_t* d, const std::uint8_t* twice, int from) {
    static_assert(kScreenWidth % Length == 0);
    for (int x = 0; x < kScreenWidth; x += Length) std::memcpy(d + x, twice + from, Length);
}

// The screen's first rows repeated down it, doubling: copies of whole periods never overlap
// their source.
void RepeatRows(int rows) {
    std::uint8_t* screen = drawTarget->pixels;
    for (int n = rows; n < kScreenHeight; n *= 2) {
        std::memcpy(screen + n * kScreenWidth, screen,
                    static_cast<std::size_t>(std::min(n, kScreenHeight - n) * kScreenWidth));
    }
}

bool SheetHolds(int sheetRows) {
    return tileSheet.size() >= static_cast<std::size_t>(sheetRows * kTileWidth);
}

// A grid of whole tiles side by side that covers the screen, drawn from the sheet row
// given, is one tile repeated: screen row y is tile row (y + oy) % 14 from column ox % 20
// on. Draws it as 14 repeated rows repeated down the screen: the grid's pixels at the cost
// of a screen-sized copy instead of hundreds of blits. False, drawing nothing, for a grid
// that leaves part of the screen uncovered or a sheet without the tile's last row.
bool FillWithTile(int rows, int columns, int ox, int oy, int sheetRow) {
    const bool covers = ox >= 0 && oy >= 0 && columns * kTileWidth - ox >= kScreenWidth &&
                        rows * kTileHeight - oy >= kScreenHeight;
    if (!covers || !SheetHolds(sheetRow + kTileHeight)) return false;
    const std::uint8_t* tile = tileSheet.data() + sheetRow * kTileWidth;
    std::uint8_t twice[2 * kTileWidth];
    for (int y = 0; y < kTileHeight; ++y) {
        const std::uint8_t* row = tile + (y + oy) % kTileHeight * kTileWidth;
        std::memcpy(twice, row, kTileWidth);
        std::memcpy(twice + kTileWidth, row, kTileWidth);
        RepeatRow<kTileWidth>(drawTarget->pixels + y * kScreenWidth, twice, ox % kTileWidth);
    }
    RepeatRows(kTileHeight);
    return true;
}

// The layered background when neither grid leaves part of the screen uncovered (the camera
// is not negative) and the sheet holds the whole block. Tile and blocks together repeat
// every 80 columns and 56 rows, so each of the first 56 screen rows is one 80-pixel period,
// tile 87 four times with the block's row over the first, and those rows repeat down the
// screen: the pixels of the 441 tiles and the 25 blocks over them. False, drawing
// nothing, otherwise.
bool ComposeLayers(int ox, int oy) {
    if (ox < 0 || oy < 0 || !SheetHolds(kBlockSheetRow + 2 * kTileHeight)) return false;
    const std::uint8_t* tile = tileSheet.data() + kLayerSheetRow * kTileWidth;
    const std::uint8_t* block = tileSheet.data() + kBlockSheetRow * kTileWidth;
    std::uint8_t period[2 * kBlockStepX];
    for (int y = 0; y < kBlockStepY; ++y) {
        const int gy = y + oy;
        for (int x = 0; x < kBlockStepX; x += kTileWidth) {
            std::memcpy(period + x, tile + gy % kTileHeight * kTileWidth, kTileWidth);
        }
        if (gy % kBlockStepY < 2 * kTileHeight) {
            std::memcpy(period, block + gy % kBlockStepY * kTileWidth, kTileWidth);
        }
        std::memcpy(period + kBlockStepX, period, kBlockStepX);
        RepeatRow<kBlockStepX>(drawTarget->pixels + y * kScreenWidth, period, ox);
    }
    RepeatRows(kBlockStepY);
    return true;
}

// rows x columns blits of the block height rows tall from sheetRow, stepX and stepY apart,
// the first at (-ox, -oy).
void DrawGrid(int rows, int columns, int stepX, int stepY, int ox, int oy, int height,
              int sheetRow) {
    const bool wholeTiles = stepX == kTileWidth && stepY == kTileHeight && height == kTileHeight;
    if (wholeTiles && FillWithTile(rows, columns, ox, oy, sheetRow)) return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            BlitOpaque(static_cast<std::int16_t>(c * stepX - ox),
                       static_cast<std::int16_t>(r * stepY - oy), kTileWidth,
                       static_cast<std::int16_t>(height), 0, static_cast<std::uint16_t>(sheetRow),
                       kTileWidth, tileSheet);
        }
    }
}

}  // namespace

void DrawBackground(std::int16_t cameraX, std::int16_t cameraY, std::int16_t kind) {
    switch (kind) {
        case 0:
            DrawBarsBackground(cameraX, cameraY);
            break;
        case 1:
            DrawTiledBackground(cameraX, cameraY);
            break;
        case 2:
            DrawLayeredBackground(cameraX, cameraY);
            break;
        default:
            break;
    }
}

void DrawBarsBackground(std::int16_t cameraX, std::int16_t) {
    DrawBars(cameraX, 202, 234);
}

void DrawTiledBackground(std::int16_t cameraX, std::int16_t cameraY) {
    const int ox = (cameraX % 40) / 2;
    const int oy = (cameraY % 28) / 2;
    ClearTarget(0);
    DrawGrid(18, 17, kTileWidth, kTileHeight, ox, oy, kTileHeight, kTiledSheetRow);
}

void DrawLayeredBackground(std::int16_t cameraX, std::int16_t cameraY) {
    const int ox = (cameraX % 160) / 2;
    const int oy = (cameraY % 112) / 2;
    if (ComposeLayers(ox, oy)) return;
    DrawGrid(21, 21, kTileWidth, kTileHeight, ox, oy, kTileHeight, kLayerSheetRow);
    DrawGrid(5, 5, kBlockStepX, kBlockStepY, ox, oy, 2 * kTileHeight, kBlockSheetRow);
}

void DrawProtoBackground(std::int16_t cameraX, std::int16_t, std::uint8_t kind) {
    if (kind == 0 || kind == 1) DrawBars(cameraX, 102, 134);
}
