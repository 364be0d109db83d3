// The tile sheet file: colour table into the palette table, pixel rows into the tile sheet.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "format/level_file.h"

// A tile covers one cell of the world.
inline constexpr int kTileWidth = levelfile::kCellWidth;
inline constexpr int kTileHeight = levelfile::kCellHeight;
inline constexpr int kGameSheetBytes = 28000;   // "zanto.dat": 1400 rows, tiles 0..99
inline constexpr int kProtoSheetBytes = 10640;  // "zanto16m.bmp": 532 rows, tiles 0..37

// Rows of 20 palette indices; tile n is rows 14n .. 14n + 13.
using TileSheet = std::span<std::uint8_t>;
extern TileSheet tileSheet;

// The TileSheetFile: a 54-byte header that is never read, the 1024-byte colour table at byte
// 54 and the pixel rows at byte 1078, the layout of an 8-bit BMP 20 pixels wide. Each loader
// fills paletteTable and tileSheet; a file too short for them is the read error stop (100).
//
// zanto: "zanto.dat"; a file that cannot be opened is FatalError "I/O error accessing data file".
void LoadTileSheet();
// leveledit: fileName, unchecked (a missing file ends the program with exit code 2).
void LoadTileSheet(std::string_view fileName);
// protogame: "zanto16m.bmp"; a file that cannot be opened ends the program with exit code 1.
void LoadProtoTileSheet();
// Gives the sheet's bytes back to the heap.
void FreeTileSheet();
