// Fuzz target: the three tile sheet loaders (zanto's, leveledit's, protogame's) on the same
// bytes, each followed by every tile of the sheet drawn keyed.
#include <cstdint>

#include "display/blit.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "harness.h"

namespace {

// Feeds the same bytes to three sheet loaders in turn and draws the tiles of each sheet that
// loads, sixteen to a row, so tile 17 lands at (20, 14). The loaders share the global tileSheet,
// so each round releases it before the next begins.
void DrawEveryTile(int tiles) {
    for (int n = 0; n < tiles; ++n) {
        BlitKeyed(static_cast<std::int16_t>(n % 16 * 20), static_cast<std::int16_t>(n / 16 * 14),
                  kTileWidth, kTileHeight, 0, static_cast<std::uint16_t>(n * kTileHeight),
                  kTileWidth, tileSheet);
    }
}

template <class Loader>
void LoadAndDraw(Loader load, int sheetBytes) {
    const int stopped = fuzz::run_stopping(load);
    fuzz::require(stopped == -1 || stopped == 100, "a sheet is read or ends in error 100");
    if (stopped == -1) {
        // Checked before drawing, because the tile count comes from sheetBytes and not from the
        // sheet itself.
        fuzz::require(tileSheet.size() == static_cast<std::size_t>(sheetBytes),
                      "the sheet has its program's size");
        DrawEveryTile(sheetBytes / (kTileWidth * kTileHeight));
    }
    // Also reached after a stop, so a sheet left behind by a failed load does not carry over.
    if (!tileSheet.empty()) FreeTileSheet();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_workdir();
    static FrameBuffer* frame = AllocFrameBuffer();
    SetDrawTarget(frame);
    keyColour = 137;
    for (const char* name : {"zanto.dat", "sheet.dat", "zanto16m.bmp"})
        fuzz::write_file(name, {data, size});
    LoadAndDraw([] { LoadTileSheet(); }, kGameSheetBytes);
    LoadAndDraw([] { LoadTileSheet("sheet.dat"); }, kGameSheetBytes);
    // The key colour changes before the last round, so that sheet is drawn with 13 as transparent,
    // not 137.
    keyColour = 13;
    LoadAndDraw(LoadProtoTileSheet, kProtoSheetBytes);
    return 0;
}
