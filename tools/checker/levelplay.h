// Playing a level with the game's own hero code: loading it as the game does, driving the
// hero frame by frame with key events, and searching the key inputs that collect every coin
// of the level in one life.
//
// The game reads one byte from the keyboard port per frame, the latest key event, and hands
// it to Player::HandleInput; so does this module. Enemies never touch the hero and the tile
// animation changes only passable cells, so the hero's moves depend on the level's map
// alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace levelplay {

enum Key : std::uint8_t { kLeft, kRight, kCtrl, kAlt, kKeyCount };

// The key-script name of a key: "Left", "Right", "Ctrl", "Alt".
std::string_view KeyName(Key key);

// A press or release seen by the game in the given frame of play (0 = the first frame).
struct KeyEvent {
    int frame = 0;
    bool down = true;
    Key key = kLeft;
};

struct Cell {
    int column = 0;
    int row = 0;
};

// A level as the game's loader leaves the world: the map, the start and the coins.
struct Level {
    std::vector<std::uint8_t> map;  // 10000 cells, (c, r) at c * 100 + r
    std::int16_t startX = 0;
    std::int16_t startY = 0;
    int coinTotal = 0;        // the game's count of coin records
    std::vector<Cell> coins;  // the cells holding a coin
};

// Reads a level file of the current directory through GameSession::ReadLevelFile. Runs
// inside host::run, as every user of the dos:: files does.
Level LoadLevel(const std::string& fileName);

// The hero after a frame of play.
struct Step {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t coins = 0;
};

// Plays the events from the level's start for the given number of frames; one Step per
// frame. Events must come in frame order.
std::vector<Step> Play(const Level& level, const std::vector<KeyEvent>& events, int frames);

struct SearchLimits {
    long nodesPerCoin = 4'000'000;  // states stored while looking for the next coin
    int backtracks = 8;             // times a coin taken may be undone to try another first
    // What a jump and a turn back cost, in frames: of the ways to the next coin the search
    // keeps the one a player would take, walking where walking works.
    int jumpCost = 40;
    int reversalCost = 30;
};

struct SearchResult {
    bool complete = false;  // every coin taken
    std::vector<KeyEvent> events;
    int frames = 0;            // frames of play up to and including the last coin's
    std::vector<Cell> missed;  // coins not reached when incomplete
    long nodes = 0;            // states stored over the whole search
};

// Finds key events that collect every coin in one life: from coin to coin, a best-first
// search over frames, guided by the distance through the open cells to the nearest coin
// still to be taken. When the coins taken leave the others out of reach, the latest one is
// undone and another coin is sought first.
SearchResult Search(const Level& level, const SearchLimits& limits = {});

// What a designer balances a level by, measured on a route through it.
struct Figures {
    int frames = 0;
    int jumps = 0;             // take-offs
    int runningJumps = 0;      // take-offs at running speed with an arrow held
    int longestJump = 0;       // the widest jump, take-off to landing, in pixels across
    int narrowestLanding = 0;  // the narrowest surface a jump lands on, in pixels; 0 for none
    int deadlyGaps = 0;        // jumps and falls that cross a drop with nothing below to the bottom
};

// Plays the events as Play does and measures the route they take.
Figures Measure(const Level& level, const std::vector<KeyEvent>& events, int frames);

// "frames=F jumps=J running-jumps=R longest-jump=L narrowest-landing=N deadly-gaps=D".
std::string FormatFigures(const Figures& figures);

// The key script of a level's events, frames as times; every held key released after the
// last frame, one per frame. Lines starting with '#' carry the comment lines given.
std::string FormatScript(const std::vector<KeyEvent>& events, int frames,
                         const std::vector<std::string>& comments);

// The events of the held keys' releases after the last frame, as FormatScript writes them.
std::vector<KeyEvent> ReleaseAll(const std::vector<KeyEvent>& events, int frames);

}  // namespace levelplay
