// Video mode, frame buffer, pixels, screen copy, DAC, retrace wait: the lowest display layer.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBytes = kScreenWidth * kScreenHeight;

// 320 x 200 palette indices, pixel (x, y) at byte y * 320 + x: the layout of mode 13h.
struct FrameBuffer {
    std::uint8_t pixels[kFrameBytes];
};

// The buffer every drawing operation writes into.
extern FrameBuffer* drawTarget;

void SetVideoMode(std::int16_t mode);
FrameBuffer* AllocFrameBuffer();  // 64000 bytes from the heap, not initialised
void FreeFrameBuffer(FrameBuffer* buffer);
void SetDrawTarget(FrameBuffer* buffer);
void ClearTarget(std::uint8_t colour);
// The library's only per-pixel bounds check: x > 319 or y > 199, as unsigned, is dropped.
void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
void CopyToScreen(const FrameBuffer* buffer);
// Components on the 8-bit scale; the DAC receives them shifted right by two.
void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void WaitRetrace();

// The stop of zanto and leveledit on a data file that cannot be opened: text mode, the
// message and a line end on the text screen, exit code 255.
[[noreturn]] void FatalError(std::string_view message);
