// levelpreview: a picture of a whole level, drawn as the game draws it and scaled down,
// with the hero's path from the level checker drawn over it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "display/background.h"
#include "display/blit.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "game/enemy.h"
#include "game/player.h"
#include "game/screens.h"
#include "game/startup.h"
#include "game/world.h"
#include "platform/host/host.h"
#include "platform/host/picture.h"
#include "platform/host/png.h"
#include "platform/pc/dos.h"

namespace {

constexpr std::string_view kUsage =
    "levelpreview LEVELFILE OUTPUT.png [PATHFILE]\n"
    "  Draws the level file of the current directory (with zanto.dat beside it) as the\n"
    "  game draws it, the whole 2000 x 1400 world at half size, enemies and hero at their\n"
    "  starts, and over it the hero's path from levelcheck's PATHFILE (lines \"x y coins\").\n";

constexpr int kWorldWidth = kMapColumns * kCellWidth;  // 2000
constexpr int kWorldHeight = kMapRows * kCellHeight;   // 1400
constexpr int kScale = 2;
constexpr std::array<std::uint8_t, 3> kPathColour = {255, 0, 255};

// The place of world pixel (x, y), both inside the world, in a row-major picture of it.
std::size_t WorldIndex(int x, int y) {
    return static_cast<std::size_t>(y) * kWorldWidth + static_cast<std::size_t>(x);
}

void Fail(const std::string& message) {
    std::fprintf(stderr, "levelpreview: %s\n", message.c_str());
    dos::Halt(1);
}

// One screen of the world with its top-left corner at (left, top). The background is
// drawn as if the camera stood at a position that lines its pattern up with the world's,
// so the screens join without seams.
void DrawScreen(GameSession& session, Player& hero, int left, int top) {
    DrawBackground(static_cast<std::int16_t>(2 * (left % 80)),
                   static_cast<std::int16_t>(2 * (top % 56)), 2);
    const auto cameraX = static_cast<std::int16_t>(left);
    const auto cameraY = static_cast<std::int16_t>(top);
    for (int c = left / kCellWidth; c <= (left + kScreenWidth) / kCellWidth; ++c) {
        for (int r = top / kCellHeight; r <= (top + kScreenHeight) / kCellHeight; ++r) {
            const std::uint8_t tile = ReadCell(c, r);
            if (tile == kEmptyCell) continue;
            DrawTile(static_cast<std::int16_t>(c * kCellWidth - left),
                     static_cast<std::int16_t>(r * kCellHeight - top), tile);
        }
    }
    if (session.enemyHead != nullptr) session.enemyHead->Draw(cameraX, cameraY);
    hero.Draw(cameraX, cameraY);
}

std::vector<std::pair<int, int>> ReadPath(const std::string& name) {
    std::ifstream in(name);
    if (!in) Fail(name + ": cannot be read");
    std::vector<std::pair<int, int>> points;
    int x = 0, y = 0, coins = 0;
    while (in >> x >> y >> coins) points.emplace_back(x, y);
    return points;
}

void DrawPreview() {
    if (dos::ParamCount() < 2 || dos::ParamCount() > 3)
        Fail("usage: levelpreview LEVELFILE OUTPUT.png [PATHFILE]");
    LoadTileSheet();
    keyColour = 137;
    SetGreyRamps();

    std::vector<std::uint8_t> map(kMapBytes, kEmptyCell);
    worldMap = map.data();
    GameSession session;
    Player hero;
    session.player = &hero;
    session.ReadLevelFile(dos::ParamStr(1));
    // The leaping fish start below the world; show them at the top of their leap.
    for (Enemy* e = session.enemyHead; e != nullptr; e = e->next)
        if (e->kind == kRiserKind) e->y = e->lastDirection;

    FrameBuffer screen;
    SetDrawTarget(&screen);
    std::vector<std::uint8_t> world(static_cast<std::size_t>(kWorldWidth) * kWorldHeight);
    for (int top = 0; top < kWorldHeight; top += kScreenHeight) {
        for (int left = 0; left < kWorldWidth; left += kScreenWidth) {
            const int x0 = std::min(left, kWorldWidth - kScreenWidth);
            const int y0 = std::min(top, kWorldHeight - kScreenHeight);
            DrawScreen(session, hero, x0, y0);
            for (int y = 0; y < kScreenHeight; ++y)
                std::copy_n(&screen.pixels[y * kScreenWidth], kScreenWidth,
                            &world[WorldIndex(x0, y0 + y)]);
        }
    }
    EnemyList{session.enemyHead, session.enemyTail}.Clear();

    // The palette as the screen shows it: the DAC's 6 bits widened again.
    std::vector<std::array<std::uint8_t, 3>> palette(256);
    std::array<bool, 256> used{};
    for (std::uint8_t pixel : world) used[pixel] = true;
    for (int i = 0; i < 256; ++i) {
        const auto widen = [](std::uint8_t v) {
            return platform::expand_component(static_cast<std::uint8_t>(v >> 2));
        };
        palette[static_cast<std::size_t>(i)] = {
            widen(paletteTable[i].red), widen(paletteTable[i].green), widen(paletteTable[i].blue)};
    }
    const auto spare = std::find(used.begin(), used.end(), false);
    const std::uint8_t pathIndex = static_cast<std::uint8_t>(spare - used.begin());
    if (spare == used.end()) Fail("no palette entry left for the path");
    palette[pathIndex] = kPathColour;

    // The path follows the middle of the hero's collision box, two pixels thick.
    if (dos::ParamCount() == 3) {
        for (const auto& [x, y] : ReadPath(dos::ParamStr(3))) {
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx) {
                    const int px = x + 9 + dx, py = y + 4 + dy;
                    if (px >= 0 && px < kWorldWidth && py >= 0 && py < kWorldHeight)
                        world[WorldIndex(px, py)] = pathIndex;
                }
        }
    }

    const int width = kWorldWidth / kScale, height = kWorldHeight / kScale;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t pixel = world[WorldIndex(x * kScale, y * kScale)];
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx)
                    if (world[WorldIndex(x * kScale + dx, y * kScale + dy)] == pathIndex)
                        pixel = pathIndex;
            picture[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = pixel;
        }
    }
    if (!write_indexed_png(dos::ParamStr(2), width, height, picture, palette))
        Fail(dos::ParamStr(2) + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    const host::Program program{
        .name = "levelpreview", .usage = kUsage, .windowless = true, .main = DrawPreview};
    return host::run(program, argc, argv);
}
