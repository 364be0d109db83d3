// The level player and the coin-by-coin search over the hero's frames.
#include "levelplay.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <queue>
#include <unordered_map>

#include "game/enemy.h"
#include "game/player.h"
#include "game/startup.h"
#include "game/world.h"
#include "platform/pc/scan_codes.h"

namespace levelplay {
namespace {

constexpr std::uint8_t kMakeCodes[kKeyCount] = {scan::kLeft, scan::kRight, scan::kCtrl, scan::kAlt};
constexpr std::string_view kKeyNames[kKeyCount] = {"Left", "Right", "Ctrl", "Alt"};

// Below this the hero has left the map's last row: nothing can stop its fall any more.
constexpr int kLostY = kMapRows * kCellHeight;
// How far below a coin the hero may land afterwards: 8 rows, or anywhere in the world.
constexpr int kShortDrop = 8 * kCellHeight;
constexpr int kAnyDrop = kLostY;

std::uint8_t CodeOf(Key key, bool down) {
    return static_cast<std::uint8_t>(kMakeCodes[key] + (down ? 0 : scan::kReleased));
}

// Points the game's world map at a buffer for as long as the object lives.
class WorldOn {
  public:
    explicit WorldOn(std::vector<std::uint8_t>& cells) : saved_(worldMap) {
        worldMap = cells.data();
    }
    ~WorldOn() { worldMap = saved_; }
    WorldOn(const WorldOn&) = delete;
    WorldOn& operator=(const WorldOn&) = delete;

  private:
    std::uint8_t* saved_;
};

// The hero with its keyboard: the port's byte, the keys held down and the way the last
// arrow pressed points.
struct Pad {
    Player hero;
    std::uint8_t port = 0;
    std::uint8_t held = 0;       // bit k: Key k is down
    std::uint8_t lastArrow = 0;  // 1 + kLeft or 1 + kRight once an arrow was pressed
};

// Action 0 leaves the keys alone; action 1 + k presses key k, or releases it when held.
constexpr int kActions = 1 + kKeyCount;

// The inputs searched: one arrow at a time, and Ctrl, once pressed, held for good; walking
// slowly or with both arrows down reaches no place that running with one cannot.
bool Useful(const Pad& pad, int action) {
    if (action == 0) return true;
    const auto held = [&pad](Key key) { return (pad.held & (1u << key)) != 0; };
    switch (static_cast<Key>(action - 1)) {
        case kLeft:
            return held(kLeft) || !held(kRight);
        case kRight:
            return held(kRight) || !held(kLeft);
        case kCtrl:
            return !held(kCtrl);
        default:
            return true;
    }
}

KeyEvent Apply(Pad& pad, int action, int frame) {
    const Key key = static_cast<Key>(action - 1);
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << key);
    const bool down = (pad.held & bit) == 0;
    pad.held ^= bit;
    pad.port = CodeOf(key, down);
    if (down && (key == kLeft || key == kRight)) pad.lastArrow = static_cast<std::uint8_t>(action);
    return {frame, down, key};
}

// Whether the action presses the arrow opposite to the last one pressed.
bool Reverses(const Pad& pad, int action) {
    const bool arrow = action == 1 + kLeft || action == 1 + kRight;
    return arrow && pad.lastArrow != 0 && pad.lastArrow != action &&
           (pad.held & (1u << (action - 1))) == 0;
}

// Whether the frame's update took the hero off the ground into a jump.
bool TookOff(const Player& before, const Player& after) {
    return before.jumpTimer == 0 && before.airborne == 0 && after.jumpTimer > 0;
}

bool Blocking(std::uint8_t tile) {
    return tile != kEmptyCell && ClassOf(tile) != Passable;
}

// The hero's collision box at (x, y) reaches cell (c, r).
bool Touches(int x, int y, int c, int r) {
    return BoxTouchesCell(kHeroReach, x, y, c, r);
}

// What decides the hero's future: its motion state and the keys. The port matters only
// when it holds Alt's press: every other code does nothing more when read again.
std::uint64_t StateKey(const Pad& pad) {
    const Player& p = pad.hero;
    std::uint64_t k = static_cast<std::uint64_t>(p.x);
    k = k << 10 | static_cast<std::uint64_t>(p.y / 2);
    k = k << 6 | static_cast<std::uint64_t>(p.jumpTimer);
    k = k << 1 | p.airborne;
    k = k << 1 | p.jumpHeld;
    k = k << 1 | (p.speed == 2 ? 1u : 0u);
    k = k << 1 | p.movingLeft;
    k = k << 1 | p.movingRight;
    k = k << 1 | (pad.port == scan::kAlt ? 1u : 0u);
    k = k << 4 | pad.held;
    k = k << 2 | pad.lastArrow;
    return k;
}

// Open addressing over 64-bit keys; the key 0 never occurs because keys are stored + 1.
class StateSet {
  public:
    void Clear(std::size_t slots = 1u << 16) {
        slots_.assign(slots, 0);
        count_ = 0;
    }
    // True when the key was new.
    bool Insert(std::uint64_t key) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        if (!Place(slots_, key + 1)) return false;
        ++count_;
        return true;
    }

  private:
    static std::size_t Slot(std::uint64_t key, std::size_t mask) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & mask;
    }
    // True when the stored key was not in the slots yet.
    static bool Place(std::vector<std::uint64_t>& slots, std::uint64_t stored) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = Slot(stored, mask);; i = (i + 1) & mask) {
            if (slots[i] == stored) return false;
            if (slots[i] == 0) {
                slots[i] = stored;
                return true;
            }
        }
    }
    void Grow() {
        std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
        for (std::uint64_t stored : slots_)
            if (stored != 0) Place(bigger, stored);
        slots_.swap(bigger);
    }
    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
};

struct Node {
    Pad pad;
    std::int32_t parent;
    std::int32_t frames;  // frames since the search started
    std::int32_t cost;    // the frames, with each jump and each turn back at its cost
    std::uint8_t action;
};

// Where the search stands between two coins.
struct Checkpoint {
    Pad pad;
    int frame = 0;
    std::size_t left = 0;           // coins still to take
    std::size_t events = 0;         // key events so far
    std::vector<bool> taken;        // coins taken
    std::vector<std::uint8_t> map;  // the map with those coins taken
    std::vector<bool> banned;       // coins that may not be the next one
};

class Searcher {
  public:
    Searcher(const Level& level, const SearchLimits& limits)
        : level_(level), limits_(limits), map_(level.map), world_(map_) {
        coinAt_.assign(map_.size(), -1);
        for (std::size_t i = 0; i < level.coins.size(); ++i)
            coinAt_[static_cast<std::size_t>(level.coins[i].column * kMapRows +
                                             level.coins[i].row)] = static_cast<int>(i);
        taken_.assign(level.coins.size(), false);
    }

    SearchResult Run() {
        SearchResult result;
        Checkpoint now;
        now.pad.hero.Place(level_.startX, level_.startY);
        now.left = level_.coins.size();
        now.banned.assign(level_.coins.size(), false);
        // The state before each coin taken so far, to go back to when the coins taken
        // leave another out of reach.
        std::vector<Checkpoint> before;
        int backtracks = 0;
        Checkpoint best;
        best.frame = -1;
        std::vector<KeyEvent> bestEvents;
        while (now.left > 0) {
            banned_ = now.banned;
            std::vector<std::uint8_t> actions;
            // A coin is first sought where the hero can land close below it afterwards; a
            // drop to a lower floor of the level is the last resort.
            if (NextCoin(now.pad, actions, result.nodes, kShortDrop) ||
                NextCoin(now.pad, actions, result.nodes, kAnyDrop)) {
                now.events = result.events.size();
                now.taken = taken_;
                now.map = map_;
                before.push_back(now);
                for (std::uint8_t action : actions) {
                    if (action != 0) result.events.push_back(Apply(now.pad, action, now.frame));
                    now.pad.hero.HandleInput(now.pad.port);
                    for (int coin : TakenNear(now.pad.hero, false)) {
                        taken_[static_cast<std::size_t>(coin)] = true;
                        --now.left;
                    }
                    ++now.frame;
                }
                now.banned.assign(level_.coins.size(), false);
                continue;
            }
            // The furthest the search got is what it reports if it gets no further.
            if (best.frame < 0 || now.left < best.left) {
                best = now;
                best.taken = taken_;
                bestEvents = result.events;
            }
            if (before.empty() || backtracks == limits_.backtracks) break;
            // Back to before the latest coin, which may then not be the first one taken.
            ++backtracks;
            Checkpoint back = std::move(before.back());
            before.pop_back();
            for (std::size_t i = 0; i < taken_.size(); ++i)
                if (taken_[i] && !back.taken[i]) back.banned[i] = true;
            taken_ = back.taken;
            map_ = back.map;
            result.events.resize(back.events);
            now = std::move(back);
        }
        if (now.left > 0) {
            now = std::move(best);
            taken_ = now.taken;
            result.events = std::move(bestEvents);
        }
        const int frame = now.frame;
        const std::size_t left = now.left;
        // A level without coins is complete in its first frame.
        result.frames = level_.coins.empty() ? 1 : frame;
        result.complete = left == 0;
        for (std::size_t i = 0; i < taken_.size(); ++i)
            if (!taken_[i]) result.missed.push_back(level_.coins[i]);
        return result;
    }

  private:
    // Coins the latest frame collected: coin cells around the hero that now hold the
    // sparkle. With restore they become coins again, for the search's other branches.
    std::vector<int> TakenNear(const Player& hero, bool restore) {
        std::vector<int> found;
        const int column = hero.x / kCellWidth;
        const int row = hero.y / kCellHeight;
        for (int c = column - 2; c <= column + 2; ++c) {
            for (int r = row - 2; r <= row + 2; ++r) {
                if (c < 0 || c >= kMapColumns || r < 0 || r >= kMapRows) continue;
                const auto index = static_cast<std::size_t>(c * kMapRows + r);
                const int coin = coinAt_[index];
                if (coin < 0 || taken_[static_cast<std::size_t>(coin)] ||
                    map_[index] != kFirstSparkleTile)
                    continue;
                found.push_back(coin);
                if (restore) map_[index] = kCoinTile;
            }
        }
        return found;
    }

    // Distance in pixels from every open cell to the nearest coin still to be taken,
    // going round solid cells.
    void BuildField() {
        constexpr int kFar = std::numeric_limits<int>::max();
        field_.assign(map_.size(), kFar);
        using Item = std::pair<int, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        for (std::size_t i = 0; i < level_.coins.size(); ++i) {
            if (taken_[i] || banned_[i]) continue;
            const int index = level_.coins[i].column * kMapRows + level_.coins[i].row;
            field_[static_cast<std::size_t>(index)] = 0;
            open.push({0, index});
        }
        while (!open.empty()) {
            const auto [distance, index] = open.top();
            open.pop();
            if (distance > field_[static_cast<std::size_t>(index)]) continue;
            const int c = index / kMapRows, r = index % kMapRows;
            const int steps[4][3] = {
                {1, 0, kCellWidth}, {-1, 0, kCellWidth}, {0, 1, kCellHeight}, {0, -1, kCellHeight}};
            for (const auto& step : steps) {
                const int nc = c + step[0], nr = r + step[1];
                if (nc < 0 || nc >= kMapColumns || nr < 0 || nr >= kMapRows) continue;
                const int next = nc * kMapRows + nr;
                const std::uint8_t tile = map_[static_cast<std::size_t>(next)];
                if (tile != kEmptyCell && ClassOf(tile) == Solid) continue;
                const int d = distance + step[2];
                if (d < field_[static_cast<std::size_t>(next)]) {
                    field_[static_cast<std::size_t>(next)] = d;
                    open.push({d, next});
                }
            }
        }
    }

    // The guide's estimate for a hero position; -1 where no coin can be reached.
    long Estimate(const Player& hero) const {
        const int column = std::min((hero.x + kCellWidth / 2) / kCellWidth, kMapColumns - 1);
        const int row = std::min((hero.y + 4) / kCellHeight, kMapRows - 1);
        const int d = field_[static_cast<std::size_t>(column * kMapRows + row)];
        return d == std::numeric_limits<int>::max() ? -1 : d;
    }

    // Best-first search from pad to the first frame that takes a coin; the actions found.
    bool NextCoin(const Pad& start, std::vector<std::uint8_t>& actions, long& nodes, int maxDrop) {
        BuildField();
        landing_.clear();
        nodes_.clear();
        seen_.Clear();
        using Item = std::pair<long, std::int32_t>;  // priority, node
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        nodes_.push_back({start, -1, 0, 0, 0});
        seen_.Insert(StateKey(start));
        open.push({0, 0});
        while (!open.empty() && static_cast<long>(nodes_.size()) < limits_.nodesPerCoin) {
            const std::int32_t current = open.top().second;
            open.pop();
            for (int action = 0; action < kActions; ++action) {
                if (!Useful(nodes_[static_cast<std::size_t>(current)].pad, action)) continue;
                Node child = nodes_[static_cast<std::size_t>(current)];
                child.parent = current;
                child.action = static_cast<std::uint8_t>(action);
                child.frames += 1;
                child.cost += 1;
                if (Reverses(child.pad, action)) child.cost += limits_.reversalCost;
                if (action != 0) Apply(child.pad, action, 0);
                const Player before = child.pad.hero;
                child.pad.hero.HandleInput(child.pad.port);
                if (TookOff(before, child.pad.hero)) child.cost += limits_.jumpCost;
                const auto coins = TakenNear(child.pad.hero, true);
                const bool took = std::any_of(coins.begin(), coins.end(), [this](int coin) {
                    return !banned_[static_cast<std::size_t>(coin)];
                });
                if (child.pad.hero.y >= kLostY || Doomed(child.pad.hero)) continue;
                if (took && CanLand(child.pad, maxDrop)) {
                    nodes_.push_back(child);
                    nodes += static_cast<long>(nodes_.size());
                    Trace(static_cast<std::int32_t>(nodes_.size() - 1), actions);
                    return true;
                }
                if (!seen_.Insert(StateKey(child.pad))) continue;
                const long estimate = Estimate(child.pad.hero);
                if (estimate < 0) continue;
                nodes_.push_back(child);
                // Frames count twice because the hero covers 2 pixels a frame at best; the
                // guide weighs six times as much, which favours progress over short paths.
                open.push({2L * child.cost + 6L * estimate,
                           static_cast<std::int32_t>(nodes_.size() - 1)});
            }
        }
        nodes += static_cast<long>(nodes_.size());
        return false;
    }

    // Whether the hero, from pad, can still come to stand on something no more than maxDrop
    // pixels lower, instead of falling out of the world: a coin taken on the way to death
    // is no step forward.
    bool CanLand(const Pad& pad, int maxDrop) {
        constexpr std::size_t kTries = 5000;
        const std::uint64_t key = StateKey(pad);
        if (const auto known = landing_.find(key); known != landing_.end()) return known->second;
        const int lowest = std::min(pad.hero.y + maxDrop, kLostY);
        const bool lands = LandsLettingGo(pad, lowest) || Lands(pad, kTries, lowest);
        landing_.emplace(key, lands);
        return lands;
    }

    // A falling hero drifts at most one pixel sideways for each pixel it sinks (2 and 2 a
    // frame): with nothing to stand on in that cone down to the last row, it is lost.
    bool Doomed(const Player& hero) const {
        if (hero.jumpTimer != 0 || hero.airborne == 0) return false;
        for (int r = hero.y / kCellHeight; r < kMapRows; ++r) {
            const int reach = (r * kCellHeight - hero.y) / kCellWidth + 2;
            for (int c = hero.x / kCellWidth - reach; c <= hero.x / kCellWidth + reach; ++c) {
                if (c < 0 || c >= kMapColumns) continue;
                const std::uint8_t tile = map_[static_cast<std::size_t>(c * kMapRows + r)];
                if (tile != kEmptyCell && ClassOf(tile) != Passable) return false;
            }
        }
        return true;
    }

    // Lands when the arrows and Alt are let go, one key a frame, and the hero just falls.
    bool LandsLettingGo(Pad pad, int lowest) {
        for (int frame = 0; frame < kMapRows * kCellHeight; ++frame) {
            if (Standing(pad.hero)) return true;
            for (int k : {kLeft, kRight, kAlt}) {
                if (pad.held & (1u << k)) {
                    Apply(pad, 1 + k, 0);
                    break;
                }
            }
            pad.hero.HandleInput(pad.port);
            TakenNear(pad.hero, true);
            if (pad.hero.y >= lowest) return false;
        }
        return false;
    }

    // Lands by some inputs: a breadth-first search over at most tries states.
    bool Lands(const Pad& pad, std::size_t tries, int lowest) {
        StateSet& seen = landingSeen_;
        seen.Clear(1u << 12);
        std::vector<Pad> queue{pad};
        seen.Insert(StateKey(pad));
        for (std::size_t next = 0; next < queue.size() && queue.size() < tries; ++next) {
            if (Standing(queue[next].hero)) return true;
            for (int action = 0; action < kActions; ++action) {
                if (!Useful(queue[next], action)) continue;
                Pad child = queue[next];
                if (action != 0) Apply(child, action, 0);
                child.hero.HandleInput(child.port);
                TakenNear(child.hero, true);
                if (child.hero.y >= lowest || !seen.Insert(StateKey(child))) continue;
                queue.push_back(child);
            }
        }
        return false;
    }

    // On the ground: a step down would be blocked.
    bool Standing(const Player& hero) {
        Player probe = hero;
        const bool fell = probe.Move(0, 2);
        TakenNear(probe, true);
        return !fell;
    }

    void Trace(std::int32_t node, std::vector<std::uint8_t>& actions) const {
        actions.clear();
        for (; node > 0; node = nodes_[static_cast<std::size_t>(node)].parent)
            actions.push_back(nodes_[static_cast<std::size_t>(node)].action);
        std::reverse(actions.begin(), actions.end());
    }

    const Level& level_;
    SearchLimits limits_;
    std::vector<std::uint8_t> map_;
    WorldOn world_;
    std::vector<int> coinAt_;
    std::vector<bool> taken_;
    std::vector<bool> banned_;  // coins the current search may not end on
    std::vector<int> field_;
    std::vector<Node> nodes_;
    StateSet seen_;
    std::unordered_map<std::uint64_t, bool> landing_;  // CanLand's answers, by state
    StateSet landingSeen_;
};

}  // namespace

std::string_view KeyName(Key key) {
    return kKeyNames[key];
}

Level LoadLevel(const std::string& fileName) {
    Level level;
    level.map.assign(kMapBytes, kEmptyCell);
    GameSession session;
    Player hero;
    session.player = &hero;
    {
        WorldOn world(level.map);
        session.ReadLevelFile(fileName);
    }
    EnemyList{session.enemyHead, session.enemyTail}.Clear();
    level.startX = session.startX;
    level.startY = session.startY;
    level.coinTotal = session.coinTotal;
    for (int c = 0; c < kMapColumns; ++c)
        for (int r = 0; r < kMapRows; ++r)
            if (level.map[static_cast<std::size_t>(c * kMapRows + r)] == kCoinTile)
                level.coins.push_back({c, r});
    return level;
}

namespace {

// Plays the events from the level's start for the given number of frames, calling
// visit(before, after) with the hero before and after each frame.
template <class Visit>
void Replay(const Level& level, const std::vector<KeyEvent>& events, int frames, Visit&& visit) {
    std::vector<std::uint8_t> map = level.map;
    WorldOn world(map);
    Player hero;
    hero.Place(level.startX, level.startY);
    std::uint8_t port = 0;
    std::size_t next = 0;
    for (int frame = 0; frame < frames; ++frame) {
        for (; next < events.size() && events[next].frame <= frame; ++next)
            port = CodeOf(events[next].key, events[next].down);
        const Player before = hero;
        hero.HandleInput(port);
        visit(before, hero);
    }
}

}  // namespace

std::vector<Step> Play(const Level& level, const std::vector<KeyEvent>& events, int frames) {
    std::vector<Step> steps;
    Replay(level, events, frames, [&](const Player&, const Player& hero) {
        steps.push_back({hero.x, hero.y, hero.coins});
    });
    return steps;
}

SearchResult Search(const Level& level, const SearchLimits& limits) {
    return Searcher(level, limits).Run();
}

namespace {

// The width of the surface the standing hero stands on: the run of blocking cells, with
// nothing blocking above them, that holds the cells under its feet.
int SurfaceWidth(const Player& hero) {
    const int column = hero.x / kCellWidth, row = hero.y / kCellHeight;
    int surface = -1, left = kMapColumns, right = -1;
    for (int c = column - 1; c <= column + 1; ++c) {
        for (int r = row - 1; r <= row + 2; ++r) {
            if (Touches(hero.x, hero.y + 2, c, r) && !Touches(hero.x, hero.y, c, r) &&
                Blocking(ReadCell(c, r))) {
                surface = r;
                left = std::min(left, c);
                right = std::max(right, c);
            }
        }
    }
    if (surface < 0) return 0;
    const auto open_top = [surface](int c) {
        return Blocking(ReadCell(c, surface)) && !Blocking(ReadCell(c, surface - 1));
    };
    while (left > 0 && open_top(left - 1)) --left;
    while (right < kMapColumns - 1 && open_top(right + 1)) ++right;
    return (right - left + 1) * kCellWidth;
}

// Nothing to stand on below any column the hero spans, down to the world's bottom.
bool OverTheAbyss(const Player& hero) {
    const int column = hero.x / kCellWidth;
    for (int c = column - 1; c <= column + 1; ++c) {
        if (!Touches(hero.x, hero.y, c, hero.y / kCellHeight)) continue;
        for (int r = std::max(hero.y / kCellHeight, 0); r < kMapRows; ++r) {
            if (Blocking(ReadCell(c, r))) return false;
        }
    }
    return true;
}

}  // namespace

Figures Measure(const Level& level, const std::vector<KeyEvent>& events, int frames) {
    Figures figures;
    figures.frames = frames;
    // A flight runs from leaving the ground, by a jump or off an edge, to standing again.
    bool flying = false, jumped = false, overAbyss = false;
    int takeOffX = 0;
    Replay(level, events, frames, [&](const Player& before, const Player& hero) {
        if (TookOff(before, hero)) {
            ++figures.jumps;
            if (hero.speed == 2 && (hero.movingLeft || hero.movingRight)) ++figures.runningJumps;
        }
        const bool standing = hero.airborne == 0 && hero.jumpTimer == 0;
        if (!flying && !standing) {
            flying = true;
            jumped = TookOff(before, hero);
            overAbyss = false;
            takeOffX = before.x;
        }
        if (!flying) return;
        overAbyss = overAbyss || OverTheAbyss(hero);
        if (!standing) return;
        flying = false;
        if (overAbyss) ++figures.deadlyGaps;
        if (!jumped) return;
        figures.longestJump = std::max(figures.longestJump, std::abs(hero.x - takeOffX));
        const int width = SurfaceWidth(hero);
        if (width > 0 && (figures.narrowestLanding == 0 || width < figures.narrowestLanding))
            figures.narrowestLanding = width;
    });
    return figures;
}

std::string FormatFigures(const Figures& f) {
    return "frames=" + std::to_string(f.frames) + " jumps=" + std::to_string(f.jumps) +
           " running-jumps=" + std::to_string(f.runningJumps) +
           " longest-jump=" + std::to_string(f.longestJump) +
           " narrowest-landing=" + std::to_string(f.narrowestLanding) +
           " deadly-gaps=" + std::to_string(f.deadlyGaps);
}

std::vector<KeyEvent> ReleaseAll(const std::vector<KeyEvent>& events, int frames) {
    std::array<bool, kKeyCount> held{};
    for (const KeyEvent& event : events) held[event.key] = event.down;
    std::vector<KeyEvent> releases;
    int frame = frames;
    for (int k = 0; k < kKeyCount; ++k)
        if (held[static_cast<std::size_t>(k)])
            releases.push_back({frame++, false, static_cast<Key>(k)});
    return releases;
}

std::string FormatScript(const std::vector<KeyEvent>& events, int frames,
                         const std::vector<std::string>& comments) {
    std::string text;
    for (const std::string& comment : comments) text += "# " + comment + "\n";
    std::vector<KeyEvent> all = events;
    const auto releases = ReleaseAll(events, frames);
    all.insert(all.end(), releases.begin(), releases.end());
    for (const KeyEvent& event : all)
        text += std::to_string(event.frame) + (event.down ? " down " : " up ") +
                std::string(KeyName(event.key)) + "\n";
    return text;
}

}  // namespace levelplay
