// The camera margins and the status line's texts.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kCameraMaxX = 2000 - 320;
inline constexpr int kCameraMaxY = 1400 - 200;

// One axis of the camera's dead zone: the camera after the hero moved to hero, with the
// hero kept between low and high pixels from the screen's edge and the camera in 0..max.
std::int16_t FollowAxis(std::int16_t camera, std::int16_t hero, int low, int high, int max);

std::string LivesText(std::int16_t lives);
std::string CoinsText(std::int16_t coins, std::int16_t coinTotal);
