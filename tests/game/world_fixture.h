// The fixture of the unit tests that run the game's rules on a world map of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/world.h"

namespace game_test {

// An empty map of the test's own stands in for the game's while the test runs.
class WorldMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(map_, kEmptyCell, sizeof map_);
        worldMap = map_;
    }
    void TearDown() override { worldMap = nullptr; }
    // Columns first..last of row, a solid tile unless another is given.
    void floor(int row, int first, int last, std::uint8_t tile = 31) {
        for (int c = first; c <= last; ++c) WriteCell(c, row, tile);
    }
    std::uint8_t map_[kMapBytes];
};

}  // namespace game_test
