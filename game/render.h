// The camera margins and the status line's texts.
#pragma once

#include <cstdint>
#include <string>

#include "display/video.h"
#include "game/world.h"

inline constexpr int kCameraMaxX = kWorldWidth - kScreenWidth;
inline constexpr int kCameraMaxY = kWorldHeight - kScreenHeight;

// One axis of the camera's dead zone: the camera after the hero moved to hero, with the
// hero kept between low and high pixels from the screen's edge and the camera in 0..max.
std::int16_t FollowAxis(std::int16_t camera, std::int16_t hero, int low, int high, int max);

std::string LivesText(std::int16_t lives);
std::string CoinsText(std::int16_t coins, std::int16_t coinTotal);
