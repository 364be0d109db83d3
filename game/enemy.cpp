// Enemy movement, drawing and the enemy list.
#include "game/enemy.h"

#include "display/blit.h"
#include "display/tilesheet.h"
#include "game/world.h"
#include "platform/pc/dos.h"

const std::uint8_t enemySpriteOffsets[6] = {0, 8, 10, 14, 15, 16};

namespace {
constexpr int kMaxX = kWorldWidth - kCellWidth;  // 1980: an enemy is a cell wide
constexpr std::int16_t kWalkFrames = 30;
constexpr std::int16_t kRiserWait = 150;
constexpr std::int16_t kNoImage = 255;  // a tile number beyond the sheet: nothing is drawn
}  // namespace

Enemy::Enemy(std::int16_t startX, std::int16_t startY, std::int16_t enemyKind,
             std::int16_t startDirection) {
    x = startX;
    turns = enemyKind == 1 ? 0 : 1;
    heightTiles = enemyKind == 0 ? 2 : 1;
    frameStep = enemyKind > 2 ? 0 : 1;
    kind = enemyKind;
    // A kind beyond the offset table has no images of its own.
    spriteBase =
        enemyKind >= 0 && enemyKind < 6 ? Wrap16(62 + enemySpriteOffsets[enemyKind]) : kNoImage;
    timer = kWalkFrames;
    frame = 0;
    direction = startDirection;
    lastDirection = startDirection;
    facing = startDirection != -1 && turns == 1 ? 1 : 0;
    if (enemyKind == kRiserKind) {
        lastDirection = startY;
        y = kRiserStartY;
        direction = -1;
        timer = kRiserWait;
    } else {
        y = startY;
    }
    next = nullptr;
}

void Enemy::Update() {
    // A loop rather than a call per list entry, so that a long list cannot exhaust the stack.
    for (Enemy* enemy = this; enemy != nullptr; enemy = enemy->next) enemy->UpdateOne();
}

void Enemy::UpdateOne() {
    if (kind != kRiserKind) {
        Move(direction, 0);
        if (direction != lastDirection && turns == 1) facing = Wrap16(1 - facing);
        lastDirection = direction;
        Move(0, 2);
        timer = Wrap16(timer - 1);
        if (timer == 0) {
            frame = frame == 0 ? frameStep : 0;
            timer = kWalkFrames;
        }
        return;
    }
    Move(0, Wrap16(2 * direction));
    if (y <= lastDirection) direction = 1;
    if (y > kRiserStartY) {
        direction = 0;
        timer = Wrap16(timer - 1);
        if (timer == 0) {
            direction = -1;
            timer = kRiserWait;
        }
    }
}

void Enemy::Move(std::int16_t dx, std::int16_t dy) {
    const int nx = x + dx;
    const int ny = y + dy;
    bool free = true;
    const CellReach reach{kCellWidth, kCellWidth, kCellHeight, kCellHeight * heightTiles};
    ForEachTouchedCell(x / kCellWidth, y / kCellHeight, reach, nx, ny, [&](int c, int r) {
        const std::uint8_t tile = ReadCell(c, r);
        if (tile != kEmptyCell && ClassOf(tile) != Passable) free = false;
    });
    if (nx < 0 || nx > kMaxX) free = false;
    if (free) {
        // A walker that fell out of the world keeps falling; its y wraps around at the
        // 16-bit limit instead of overflowing.
        x = Wrap16(nx);
        y = Wrap16(ny);
    } else if (dx != 0 && kind != kRiserKind) {
        direction = direction == 1 ? -1 : 1;
    }
}

int Enemy::ImageTile() const {
    return spriteBase + frame * heightTiles + facing * heightTiles * frameStep * 2;
}

void Enemy::Draw(std::int16_t cameraX, std::int16_t cameraY) {
    for (const Enemy* enemy = this; enemy != nullptr; enemy = enemy->next) {
        const int tile = enemy->ImageTile();
        if (tile < 0 || tile + enemy->heightTiles > kTileCount) continue;
        BlitKeyed(Wrap16(enemy->x - cameraX),
                  Wrap16(enemy->y - cameraY - 14 * (enemy->heightTiles - 1)), 20,
                  Wrap16(14 * enemy->heightTiles), 0, static_cast<std::uint16_t>(14 * tile), 20,
                  tileSheet);
    }
}

void EnemyList::Append(Enemy* enemy) {
    enemy->next = nullptr;
    if (head == nullptr)
        head = enemy;
    else
        tail->next = enemy;
    tail = enemy;
}

void EnemyList::Clear() {
    Enemy* enemy = head;
    while (enemy != nullptr) {
        Enemy* following = enemy->next;
        dos::Dispose(enemy);
        enemy = following;
    }
    head = nullptr;
    tail = nullptr;
}
