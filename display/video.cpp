// Video mode, frame buffer, pixels, the copy to the screen, the DAC and the retrace wait.
#include "display/video.h"

#include <cstring>
#include <string>

#include "platform/pc/dos.h"
#include "platform/pc/vga.h"

FrameBuffer* drawTarget = nullptr;

void SetVideoMode(std::int16_t mode) {
    vga::set_mode(mode);
}

FrameBuffer* AllocFrameBuffer() {
    return static_cast<FrameBuffer*>(dos::GetMem(sizeof(FrameBuffer)));
}

void FreeFrameBuffer(FrameBuffer* buffer) {
    dos::FreeMem(buffer);
}

void SetDrawTarget(FrameBuffer* buffer) {
    drawTarget = buffer;
}

void ClearTarget(std::uint8_t colour) {
    std::memset(drawTarget->pixels, colour, kFrameBytes);
}

void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
    // Compared as unsigned, so negative coordinates fall out with the rest.
    const auto ux = static_cast<std::uint16_t>(x);
    const auto uy = static_cast<std::uint16_t>(y);
    if (ux > kScreenWidth - 1 || uy > kScreenHeight - 1) return;
    drawTarget->pixels[uy * kScreenWidth + ux] = colour;
}

void CopyToScreen(const FrameBuffer* buffer) {
    std::memcpy(vga::memory().data(), buffer->pixels, kFrameBytes);
}

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The DAC takes 6 bits per component: the two low bits of the 8-bit value are dropped.
    vga::write_dac(index, red >> 2, green >> 2, blue >> 2);
}

void WaitRetrace() {
    vga::wait_retrace();
}

void FatalError(std::string_view message) {
    SetVideoMode(vga::kTextMode);
    dos::ConsoleWrite(std::string(message) + "\n");
    dos::Halt(255);
}
