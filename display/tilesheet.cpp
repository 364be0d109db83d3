// The three tile sheet loaders: colour table into paletteTable, pixel rows into tileSheet.
#include "display/tilesheet.h"

#include <cstddef>

#include "display/palette.h"
#include "display/video.h"
#include "platform/pc/dos.h"

TileSheet tileSheet;

namespace {

constexpr std::uint32_t kColourTableOffset =
    54;  // past the 14-byte file and 40-byte bitmap headers

std::span<std::uint8_t> PaletteBytes() {
    static_assert(sizeof(paletteTable) == 1024, "the colour table is 256 entries of 4 bytes");
    return {reinterpret_cast<std::uint8_t*>(paletteTable), sizeof(paletteTable)};
}

std::span<std::uint8_t> TakeSheet(std::size_t bytes) {
    return {static_cast<std::uint8_t*>(dos::GetMem(bytes)), bytes};
}

// Steps 2 to 6 of the loaders of zanto and protogame: palette, then the sheet from the heap.
void ReadSheet(dos::File& file, std::size_t bytes) {
    file.Seek(kColourTableOffset);
    file.Read(PaletteBytes());
    tileSheet = TakeSheet(bytes);
    file.Read(tileSheet);
    file.Close();
}

}  // namespace

void LoadTileSheet() {
    auto file = dos::File::Open("zanto.dat", dos::Access::ReadOnly);
    if (!file) FatalError("I/O error accessing data file");
    ReadSheet(*file, kGameSheetBytes);
}

void LoadTileSheet(std::string_view fileName) {
    // The editor takes the sheet from the heap before it moves to the colour table.
    auto file = dos::File::Open(fileName, dos::Access::ReadOnly).take();
    tileSheet = TakeSheet(kGameSheetBytes);
    file.Seek(kColourTableOffset);
    file.Read(PaletteBytes());
    file.Read(tileSheet);
    file.Close();
}

void LoadProtoTileSheet() {
    auto file = dos::File::Open("zanto16m.bmp", dos::Access::ReadOnly);
    if (!file) dos::Halt(1);
    ReadSheet(*file, kProtoSheetBytes);
}

void FreeTileSheet() {
    dos::FreeMem(tileSheet.data());
    tileSheet = {};
}
