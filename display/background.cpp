// The scrolling backgrounds: colour bars, one tile repeated, tiles under a layer of blocks.
#include "display/background.h"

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

void DrawGrid(int rows, int columns, int stepX, int stepY, int ox, int oy, int height,
              int sheetRow) {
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
