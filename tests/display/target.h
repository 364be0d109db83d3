// A frame buffer set up as drawTarget for one test, guarded against writes outside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "display/video.h"

namespace test {

class TargetTest : public ::testing::Test {
  protected:
    static constexpr std::uint8_t kBackground = 251;  // a colour no test source uses
    static constexpr std::uint8_t kGuard = 0xA5;

    void SetUp() override {
        std::memset(&frame_, kGuard, sizeof(frame_));
        std::memset(frame_.buffer.pixels, kBackground, kFrameBytes);
        SetDrawTarget(&frame_.buffer);
    }

    void TearDown() override {
        for (std::uint8_t b : frame_.before)
            ASSERT_EQ(b, kGuard) << "write before the frame buffer";
        for (std::uint8_t b : frame_.after) ASSERT_EQ(b, kGuard) << "write after the frame buffer";
        SetDrawTarget(nullptr);
    }

    std::uint8_t at(int x, int y) const { return frame_.buffer.pixels[y * kScreenWidth + x]; }
    std::uint8_t* pixels() { return frame_.buffer.pixels; }

    // Pixels that no longer hold the background colour.
    int changed() const {
        int n = 0;
        for (std::uint8_t b : frame_.buffer.pixels) n += b != kBackground;
        return n;
    }

  private:
    struct Guarded {
        std::uint8_t before[256];
        FrameBuffer buffer;
        std::uint8_t after[kScreenWidth * 24];  // rows a line or block could run on into
    } frame_;
};

}  // namespace test
