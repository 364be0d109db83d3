// The title, the "World " intro, "Game Over" and the ending with its scrolling text.
#include "game/screens.h"

#include <string>

#include "display/background.h"
#include "display/blit.h"
#include "display/font.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "game/startup.h"
#include "game/world.h"
#include "platform/pc/dos.h"
#include "platform/pc/keyboard.h"

namespace {
// Shows the title, the level intro, the game over picture and the scrolling ending. They are
// composed in the back buffer, copied to the screen and faded in, then held for a number of
// refreshes or until a key, and faded out. The background has to be drawn first, since text and
// tiles go on top of it. The ending composes its whole picture anew for every step of the scroll.
constexpr int kTitleHoldRefreshes = 255;
constexpr int kIntroHoldRefreshes = 100;
constexpr std::int16_t kEndingFirstOffset = 200;  // the text starts just below the screen
constexpr std::int16_t kEndingLastOffset = -200;
constexpr unsigned kEndingPause_ms = 1000;

constexpr int kLogoRows = 6;
constexpr int kLogoColumns = 10;
// Tile numbers by row and column; DrawLogo leaves out the zeros, so the background shows through
// there.
constexpr std::uint8_t logoTable[kLogoRows][kLogoColumns] = {
    {0, 0, 0, 0, 0, 8, 0, 0, 0, 0},      {0, 8, 0, 0, 10, 9, 11, 8, 0, 0},
    {10, 9, 11, 8, 0, 22, 10, 9, 11, 0}, {0, 22, 10, 9, 11, 22, 0, 23, 0, 0},
    {0, 22, 0, 23, 0, 22, 0, 23, 0, 0},  {12, 13, 13, 13, 13, 13, 13, 13, 13, 14},
};

constexpr int kCreditLineLength = 33;
constexpr std::string_view creditLines[16] = {
    "  Congratulations! YOU won ZANTO!", "This original game was written   ",
    "in C++ with a text editor, CMake ", "and the GNU compiler collection. ",
    "  During writing this game there ", "were used following technologies:",
    "  - dynamic memory allocation    ", "  - dynamic object linking       ",
    "  - dynamic data linking         ", "  - the GNU C++ compiler         ",
    "All graphical effects and drawing", "functions were written by hand,  ",
    "pixel by pixel, from the ground. ", "   (c) The Zanto Team            ",
    "                                 ", "         *** THE END ***         ",
};
// Evaluated during compilation: a credit line that is not exactly 33 characters long stops the
// build.
constexpr bool all_credit_lines_full() {
    for (std::string_view line : creditLines)
        if (line.size() != kCreditLineLength) return false;
    return true;
}
static_assert(all_credit_lines_full());

// The game's name in capitals and the maker's credit, 20 characters so that it stands
// centred.
constexpr std::string_view kTitleLine = "ZANTO (c) Zanto Team";
static_assert(kTitleLine.size() == 20);

// Counting from 1, the table's first cell lands at (60, 119) and its last at (240, 189).
void DrawLogo() {
    for (int r = 1; r <= kLogoRows; ++r)
        for (int c = 1; c <= kLogoColumns; ++c)
            if (logoTable[r - 1][c - 1] != 0)
                DrawTile(Wrap16(40 + 20 * c), Wrap16(105 + 14 * r), logoTable[r - 1][c - 1]);
}

// Entries first..first + 16 rise in steps of 15 and the 16 after them fall back; colour
// writes one entry at a level of 0..255.
void SetRamp(int first, auto colour) {
    // The entry at first + 16 is written twice, and the later write wins. For first = 202, entry
    // 218 gets 255 at k = 0 and ends at 240 at k = 16; the ramp closes with 15 at entry 234.
    for (int i = first; i <= first + 16; ++i) {
        const int k = i - first;
        colour(Wrap16(i), 15 * k);
        colour(Wrap16(i + 16), 255 - 15 * k);
    }
}
}  // namespace

void DrawShadowText(std::int16_t x, std::int16_t y, std::string_view text) {
    // The shadow goes first so that the text covers it where they overlap.
    DrawText(Wrap16(x + 1), Wrap16(y + 1), text, kShadowColour);
    DrawText(x, y, text, kTextColour);
}

void DrawTile(std::int16_t x, std::int16_t y, int n) {
    if (n < 0 || n >= kTileCount) return;
    BlitKeyed(x, y, kTileWidth, kTileHeight, 0, static_cast<std::uint16_t>(n * kTileHeight),
              kTileWidth, tileSheet);
}

void SetBlueRamps() {
    // The grey ramps come first because the blue one then replaces entries 202 to 234.
    SetGreyRamps();
    SetRamp(202, [](std::int16_t i, int level) {
        SetPaletteEntry(i, 0, 0, static_cast<std::uint8_t>(level));
    });
    DrawBackground(0, 0, 0);
}

// Init calls this before the hero and the map exist, so nothing here may use player or worldMap.
void GameSession::ShowTitle() {
    SetGreyRamps();
    SetRamp(202, [](std::int16_t i, int level) {
        // Blue stays full while red and green follow the level, so the ramp runs from pure blue
        // towards white.
        SetPaletteEntry(i, static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level), 255);
    });
    DrawBackground(0, 0, 0);
    DrawShadowText(70, 90, kTitleLine);
    DrawTile(140, 60, kEmblemTile);
    DrawLogo();
    CopyToScreen(backBuffer);
    FadeIn();
    // One key test per refresh: the hold lasts 255 refreshes when no key comes.
    bool keyWaiting = false;
    for (int i = 0; i < kTitleHoldRefreshes && !keyWaiting; ++i) {
        WaitRetrace();
        keyWaiting = KeyWaiting();
    }
    // Takes the key that ended the hold, so it is not left waiting for a later TakeKey.
    if (keyWaiting) TakeKey();
    FadeOut();
}

void GameSession::ShowWorldIntro() {
    // Levels count from 0 but are shown from 1: level 0 reads "World 1".
    const std::string text = "World " + std::to_string(levelNumber + 1);
    SetBlueRamps();
    DrawShadowText(130, 90, text);
    DrawTile(150, 60, kEmblemTile);
    CopyToScreen(backBuffer);
    FadeIn();
    for (int i = 0; i < kIntroHoldRefreshes; ++i) WaitRetrace();
    FadeOut();
    // Puts back the palette entries that SetBlueRamps changed. The screen is left faded out, so
    // whoever loads a level has to render a frame and fade in.
    SetGreyRamps();
}

void GameSession::ShowGameOver() {
    SetBlueRamps();
    DrawShadowText(120, 90, "Game Over");
    DrawTile(150, 60, kEmblemTile);
    CopyToScreen(backBuffer);
    FadeIn();
    TakeKey();
    FadeOut();
}

// offset is the y of the first credit line, with the others 14 pixels apart. The text is drawn
// after the logo and so passes in front of it.
void GameSession::DrawEndingFrame(std::int16_t offset) {
    DrawLogo();
    for (int i = 1; i <= 16; ++i)
        DrawShadowText(10, Wrap16(offset + 14 * (i - 1)), creditLines[i - 1]);
    // The left emblem is the right one turned around; the second mirror restores the sheet.
    constexpr std::uint16_t emblemOffset = kEmblemTile * kTileWidth * kTileHeight;
    MirrorBlock(kTileWidth, kTileHeight, emblemOffset, tileSheet);
    DrawTile(20, 10, kEmblemTile);
    MirrorBlock(kTileWidth, kTileHeight, emblemOffset, tileSheet);
    DrawTile(280, 10, kEmblemTile);
}

void GameSession::ShowEnding() {
    DrawBackground(0, 0, 1);
    DrawEndingFrame(kEndingFirstOffset);
    CopyToScreen(backBuffer);
    FadeIn();
    // Runs through 401 offsets. At -200 the sixteenth line stands at -200 + 14 * 15 = 10, so the
    // closing line is still on screen when the scroll stops.
    for (int offset = kEndingFirstOffset; offset >= kEndingLastOffset; --offset) {
        WaitRetrace();
        DrawBackground(0, 0, 1);
        DrawEndingFrame(Wrap16(offset));
        // The second wait makes a step take two refreshes and puts the copy right after a retrace.
        WaitRetrace();
        CopyToScreen(backBuffer);
    }
    dos::Delay(kEndingPause_ms);
    TakeKey();
    FadeOut();
}
