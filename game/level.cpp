// Level loading: the level file into the world map, the enemy list and the hero's start.
#include "game/level.h"

#include <array>
#include <cstring>

#include "display/video.h"
#include "game/startup.h"
#include "game/world.h"
#include "platform/pc/dos.h"

namespace {
using levelfile::CellOf;
using levelfile::Record;

Record read_record(dos::File& file, dos::Site where = dos::Site::current()) {
    std::array<std::uint8_t, kLevelRecordBytes> bytes;
    file.Read(bytes, where);
    return levelfile::DecodeRecord(bytes.data());
}
}  // namespace

std::string LevelFileName(std::int16_t n) {
    std::string number = std::to_string(n);
    if (n >= 0 && n < 10) number = "0" + number;
    return "level" + number + ".dat";
}

void GameSession::ReadLevelFile(std::string_view fileName) {
    coinTotal = 0;
    EnemyList{enemyHead, enemyTail}.Clear();
    if (worldMap != nullptr) std::memset(worldMap, kEmptyCell, kMapBytes);

    auto opened = dos::File::Open(fileName, dos::Access::ReadOnly);
    if (!opened) FatalError("I/O error accessing level file");
    dos::File& file = *opened;

    std::array<std::uint8_t, kLevelHeaderBytes> header;
    file.Read(header);
    const levelfile::Header words = levelfile::DecodeHeader(header.data());
    tileRecordCount = words.tileRecordCount;
    enemyRecordCount = words.enemyRecordCount;
    extraRecordCount = words.extraRecordCount;
    spareWord = words.spareWord;

    // The counts are only loop bounds: a count beyond the file's records ends in the
    // read-error stop at the first record that is missing. Records naming no cell of the
    // map are skipped.
    for (int i = 0; i < tileRecordCount; ++i) {
        const Record record = read_record(file);
        const auto cell = CellOf(record);
        if (!cell) continue;
        if (record.value == kCoinTile) coinTotal = Wrap16(coinTotal + 1);
        WriteCell(cell->column, cell->row, static_cast<std::uint8_t>(record.value & 0xFF));
    }
    for (int i = 0; i < enemyRecordCount; ++i) {
        const Record record = read_record(file);
        if (!CellOf(record)) continue;
        EnemyList{enemyHead, enemyTail}.Append(dos::New<Enemy>(
            dos::Site::current(), record.x, record.y, record.value, std::int16_t{1}));
    }
    // extraRecordCount announces records that no file holds: nothing is read for it.
    const Record start = read_record(file);
    if (start.value == kStartMarker && CellOf(start)) {
        startX = start.x;
        startY = start.y;
        if (player != nullptr) player->Place(start.x, start.y);
    }
    file.Close();
}

void GameSession::LoadLevel(std::int16_t n) {
    ReadLevelFile(LevelFileName(n));
    UpdateCamera();
    ShowWorldIntro();
}
