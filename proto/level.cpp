// Loading "level.da1": the tile list, the start record, the start camera and the first frame.
#include <array>
#include <cstdint>

#include "display/palette.h"
#include "display/video.h"
#include "format/proto_level_file.h"
#include "platform/pc/dos.h"
#include "proto/protogame.h"

namespace {

std::int16_t Clamp(int value, int low, int high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return static_cast<std::int16_t>(value);
}

void AppendTile(ProtoGame& game, std::uint8_t column, std::uint8_t row, std::uint8_t tile) {
    TileNode* node = dos::New<TileNode>(dos::Site::current(), TileNode{column, row, tile, nullptr});
    if (game.tileHead == nullptr) {
        game.tileHead = node;
    } else {
        game.tileTail->next = node;
    }
    game.tileTail = node;
}

}  // namespace

void FreeTileList(ProtoGame& game) {
    while (game.tileHead != nullptr) {
        TileNode* node = game.tileHead;
        game.tileHead = node->next;
        dos::Dispose(node);
    }
    game.tileTail = nullptr;
}

void LoadProtoLevel() {
    ProtoGame& game = protoGame;
    // Opened for reading only, so a level file marked read-only still plays.
    auto opened = dos::File::Open("level.da1", dos::Access::ReadOnly);
    if (!opened) dos::Halt(1);
    dos::File file = std::move(*opened);

    std::array<std::uint8_t, protofile::kHeaderBytes> header{};
    file.Read(header);
    const protofile::Header words = protofile::DecodeHeader(header.data());
    game.recordCount = words.recordCount;
    game.backgroundKind = words.backgroundKind;

    // One record at a time: a count larger than the file stops at the first short read (100),
    // having taken no more than the records that were there.
    for (int i = 0; i < game.recordCount; ++i) {
        std::array<std::uint8_t, protofile::kRecordBytes> bytes{};
        file.Read(bytes);
        const auto [column, row, tile] = protofile::DecodeRecord(bytes.data());
        if (tile == protofile::kStartTile) {
            game.startX = static_cast<std::int16_t>(20 * column);
            game.startY = static_cast<std::int16_t>(14 * row);
            game.cameraX = Clamp(20 * column - 150, 0, kMaxCameraX);
            game.cameraY = Clamp(14 * row - 90, 0, kMaxCameraY);
        } else {
            AppendTile(game, column, row, tile);
        }
    }

    PlaceHeroAtStart(game);
    BlackOutPalette();
    SetProtoGreyRamps();
    DrawProtoFrame(game);
    FadeIn();
    // The fade stops one step short of some colours; the table's own values end it.
    for (int index = 1; index <= 255; ++index) {
        const PaletteEntry& entry = paletteTable[index];
        SetDacEntry(static_cast<std::uint8_t>(index), entry.red, entry.green, entry.blue);
    }
    file.Close();
}
