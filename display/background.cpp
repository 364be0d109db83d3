// The scrolling backgrounds: colour bars, one tile repeated, tiles under a layer of blocks.
#include "display/background.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/blit.h"
#include "display/tilesheet.h"
#include "display/video.h"

namespace {

constexpr int kTiledSheetRow = 1316;  // tile 94
constexpr int kLayerSheetRow = 1218;  // tile 87
constexpr int kBlockSheetRow = 1232;  // the 20 x 28 block of tiles 88 and 89

// 320 columns cycling through the 33 ramp entries first..last, moving at half the camera's speed.
void DrawBars(int cameraX, int first, int last) {
    int c = (cameraX % 66) / 2 + first;
    for (int x = 0; x < kScreenWidth; ++x) {
        VerticalLine(static_cast<std::int16_t>(x), 0, kScreenHeight, static_cast<std::uint8_t>(c));
        c = c + 1;
        if (c > last) c = first;
    }
}

// A grid of whole tiles side by side that covers the screen, drawn from the sheet row
// given, is one tile repeated: screen row y is tile row (y + oy) % 14 from column ox % 20
// on. Draws it as the first 14 screen rows, each a turned tile row doubled until it fills
// the row, then doubles those rows down the screen: the grid's pixels at the cost of a
// screen-sized copy instead of hundreds of blits. False, drawing nothing, for a grid that
// leaves part of the screen uncovered or a sheet without the tile's last row.
bool FillWithTile(int rows, int columns, int ox, int oy, int sheetRow) {
    const bool covers = ox >= 0 && oy >= 0 && columns * kTileWidth - ox >= kScreenWidth &&
                        rows * kTileHeight - oy >= kScreenHeight;
    if (!covers || tileSheet.size() < static_cast<std::size_t>((sheetRow + kTileHeight) * kTileWidth)) {
        return false;
    }
    const std::uint8_t* tile = tileSheet.data() + sheetRow * kTileWidth;
    std::uint8_t* screen = drawTarget->pixels;
    const int turn = ox % kTileWidth;
    for (int y = 0; y < kTileHeight; ++y) {
        std::uint8_t* d = screen + y * kScreenWidth;
        const std::uint8_t* t = tile + (y + oy) % kTileHeight * kTileWidth;
        std::memcpy(d, t + turn, static_cast<std::size_t>(kTileWidth - turn));
        std::memcpy(d + kTileWidth - turn, t, static_cast<std::size_t>(turn));
        // Copies of whole periods never overlap their source.
        for (int n = kTileWidth; n < kScreenWidth; n *= 2) {
            std::memcpy(d + n, d, static_cast<std::size_t>(std::min(n, kScreenWidth - n)));
        }
    }
    for (int n = kTileHeight; n < kScreenHeight; n *= 2) {
        std::memcpy(screen + n * kScreenWidth, screen,
                    static_cast<std::size_t>(std::min(n, kScreenHeight - n) * kScreenWidth));
    }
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
    DrawGrid(21, 21, kTileWidth, kTileHeight, ox, oy, kTileHeight, kLayerSheetRow);
    DrawGrid(5, 5, 80, 56, ox, oy, 2 * kTileHeight, kBlockSheetRow);
}

void DrawProtoBackground(std::int16_t cameraX, std::int16_t, std::uint8_t kind) {
    if (kind == 0 || kind == 1) DrawBars(cameraX, 102, 134);
}
